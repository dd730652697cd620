// libFuzzer harness of ReadSettingsFile: every input is written to a temporary file
// and read by an offline CCamIf, whose result, members and hooks are checked against
// SettingsFileInvariants. Seeds and findings live in tests/data/fuzz/fuzz_settings_file/,
// where camif_files_tests replays them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/camif/files/SettingsFileInvariants.h"
#include "tests/support/TestEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const k4test::TempDir directory;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string broken =
        k4test::CheckSettingsFileReading(bytes, directory.path() / "input.cam");
    if (!broken.empty()) {
        std::fprintf(stderr, "settings file reading broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
