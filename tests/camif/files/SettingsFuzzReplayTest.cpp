// Replays the seeds of the settings-file fuzz harness and every input it found
// breaking a rule, so that a fixed finding stays fixed.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/camif/files/FilesTestSupport.h"
#include "tests/camif/files/SettingsFileInvariants.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {
namespace {

TEST(SettingsFuzzInputsTest, HoldEveryInvariant) {
    const IsolatedEnvironment env;
    int replayed = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(DataFile("fuzz/fuzz_settings_file"))) {
        SCOPED_TRACE(entry.path().filename());
        EXPECT_EQ(CheckSettingsFileReading(ReadBytes(entry.path()), env.root() / "input.cam"), "");
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace k4test
