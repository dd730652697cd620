// The version information of the XVekK4 module, as its version resource gives it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace resources {

struct VersionInfo {
    std::array<std::uint16_t, 4> fileVersion;
    std::array<std::uint16_t, 4> productVersion;
    std::string_view fileDescription;
    std::string_view productName;
    bool selfRegistering;    // "OLESelfRegister": the module registers itself
    std::uint16_t language;  // 0x0409, U.S. English
    std::uint16_t codePage;  // 0x04B0, Unicode
};

inline constexpr VersionInfo kModuleVersion{
    .fileVersion = {1, 0, 1, 3},
    .productVersion = {1, 0, 1, 3},
    .fileDescription = "XVekCam ActiveX Control Module",
    .productName = "XVekK4 ActiveX Control Module",
    .selfRegistering = true,
    .language = 0x0409,
    .codePage = 0x04B0,
};

}  // namespace resources
