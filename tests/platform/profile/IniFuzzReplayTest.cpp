// Replays the fuzz harness's seed inputs and every input it ever found breaking a
// rule (fuzz_inputs/), so that a fixed finding stays fixed.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/profile/IniInvariants.h"

namespace {

TEST(IniFuzzInputsTest, HoldEveryInvariant) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(K4_INI_FUZZ_INPUTS)) {
        SCOPED_TRACE(entry.path().filename());
        std::ifstream stream(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(stream),
                                std::istreambuf_iterator<char>()};
        EXPECT_EQ(k4test::CheckIniInvariants(input), "");
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
