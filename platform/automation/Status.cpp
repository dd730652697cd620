/*
 * Translates status codes into text for messages and reports. FormatStatus gives the number,
 * StatusName searches a fixed table for the name, and FormatStatusWithName joins the two.
 */
#include "platform/automation/Status.h"

#include <array>
#include <cstdio>

namespace automation {
namespace {

struct StatusEntry {
    HResult status;
    std::string_view name;
};

// A status absent from this table is still printed, but as its number alone. The names are
// literals, so the views that StatusName hands out stay valid for the whole run.
constexpr std::array kStatusNames{
    StatusEntry{kSOk, "S_OK"},
    StatusEntry{kSFalse, "S_FALSE"},
    StatusEntry{kENotImpl, "E_NOTIMPL"},
    StatusEntry{kENoInterface, "E_NOINTERFACE"},
    StatusEntry{kEPointer, "E_POINTER"},
    StatusEntry{kEFail, "E_FAIL"},
    StatusEntry{kEOutOfMemory, "E_OUTOFMEMORY"},
    StatusEntry{kClassEClassNotAvailable, "CLASS_E_CLASSNOTAVAILABLE"},
    StatusEntry{kSelfRegETypeLib, "SELFREG_E_TYPELIB"},
    StatusEntry{kSelfRegEClass, "SELFREG_E_CLASS"},
    StatusEntry{kDispEUnknownName, "DISP_E_UNKNOWNNAME"},
    StatusEntry{kDispEMemberNotFound, "DISP_E_MEMBERNOTFOUND"},
    StatusEntry{kDispEParamNotFound, "DISP_E_PARAMNOTFOUND"},
    StatusEntry{kDispETypeMismatch, "DISP_E_TYPEMISMATCH"},
    StatusEntry{kDispEOverflow, "DISP_E_OVERFLOW"},
    StatusEntry{kDispEBadParamCount, "DISP_E_BADPARAMCOUNT"},
    StatusEntry{kDispEException, "DISP_E_EXCEPTION"},
    StatusEntry{kCtlEInvalidPropertyValue, "CTL_E_INVALIDPROPERTYVALUE"},
    StatusEntry{kCtlEDeviceIoError, "CTL_E_DEVICEIOERROR"},
    StatusEntry{kCtlEPathFileAccessError, "CTL_E_PATHFILEACCESSERROR"},
};

}  // namespace

std::string_view StatusName(HResult status) noexcept {
    for (const StatusEntry& entry : kStatusNames) {
        if (entry.status == status) return entry.name;
    }
    // An empty result cannot be confused with a hit, because each entry has a name;
    // FormatStatusWithName relies on this.
    return {};
}

std::string FormatStatus(HResult status) {
    // Room for the prefix 0x, eight digits and the terminating null: 2 + 8 + 1 = 11.
    std::array<char, 11> text{};
    std::snprintf(text.data(), text.size(), "0x%08X", static_cast<unsigned>(status));
    return text.data();
}

std::string FormatStatusWithName(HResult status) {
    std::string text = FormatStatus(status);
    if (const std::string_view name = StatusName(status); !name.empty())
        text.append(" (").append(name).append(")");
    return text;
}

}  // namespace automation
