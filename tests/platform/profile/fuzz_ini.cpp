// libFuzzer harness of the INI reader and editor. Every finding belongs in
// fuzz_findings/, where the unit tests replay it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/platform/profile/IniInvariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken =
        k4test::CheckIniInvariants(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!broken.empty()) {
        std::fprintf(stderr, "INI invariant broken: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
