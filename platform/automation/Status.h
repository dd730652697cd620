// Status codes and reserved DISPIDs of the automation binding, with the values that
// hosts of the control know from the platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

// A 32-bit status in the layout of the platform's HRESULT: bit 31 set means failure;
// the low 16 bits are the code that the stock Error event reports as its number.
using HResult = std::uint32_t;

// The identifier of a property, method or event of a dispatch interface.
using DispId = std::int32_t;

inline constexpr HResult kSOk = 0x00000000;
inline constexpr HResult kSFalse = 0x00000001;
inline constexpr HResult kENotImpl = 0x80004001;
inline constexpr HResult kENoInterface = 0x80004002;
inline constexpr HResult kEPointer = 0x80004003;
inline constexpr HResult kEFail = 0x80004005;
inline constexpr HResult kEOutOfMemory = 0x8007000E;
inline constexpr HResult kClassEClassNotAvailable = 0x80040111;
inline constexpr HResult kSelfRegETypeLib = 0x80040200;
inline constexpr HResult kSelfRegEClass = 0x80040201;
inline constexpr HResult kDispEUnknownName = 0x80020006;
inline constexpr HResult kDispEMemberNotFound = 0x80020003;
inline constexpr HResult kDispEParamNotFound = 0x80020004;
inline constexpr HResult kDispETypeMismatch = 0x80020005;
inline constexpr HResult kDispEOverflow = 0x8002000A;
inline constexpr HResult kDispEBadParamCount = 0x8002000E;
inline constexpr HResult kDispEException = 0x80020009;
inline constexpr HResult kCtlEInvalidPropertyValue = 0x800A017C;
inline constexpr HResult kCtlEDeviceIoError = 0x800A0039;
inline constexpr HResult kCtlEPathFileAccessError = 0x800A004B;

inline constexpr DispId kDispidAboutBox = -552;
inline constexpr DispId kDispidErrorEvent = -608;

constexpr bool Failed(HResult status) noexcept {
    return (status & 0x80000000u) != 0;
}

// The low 16 bits: what the stock Error event passes as its number (380 for 0x800A017C).
constexpr std::uint16_t StatusCode(HResult status) noexcept {
    return static_cast<std::uint16_t>(status & 0xFFFFu);
}

// The platform's name of a status above ("DISP_E_OVERFLOW"), empty for any other.
std::string_view StatusName(HResult status) noexcept;

// The status as eight upper-case hexadecimal digits: "0x800A017C".
std::string FormatStatus(HResult status);
// The same with the platform's name when it has one: "0x80040200 (SELFREG_E_TYPELIB)".
std::string FormatStatusWithName(HResult status);

}  // namespace automation
