// The module's identifiers as the system's GUIDs; both have the same layout.
#pragma once

#include <windows.h>

#include <cstring>

#include "platform/automation/Guid.h"

namespace xvekk4::com {

inline GUID ToGuid(const automation::Guid& guid) noexcept {
    GUID result;
    result.Data1 = guid.data1;
    result.Data2 = guid.data2;
    result.Data3 = guid.data3;
    std::memcpy(result.Data4, guid.data4.data(), sizeof result.Data4);
    return result;
}

inline automation::Guid FromGuid(const GUID& guid) noexcept {
    automation::Guid result;
    result.data1 = guid.Data1;
    result.data2 = guid.Data2;
    result.data3 = guid.Data3;
    std::memcpy(result.data4.data(), guid.Data4, sizeof guid.Data4);
    return result;
}

}  // namespace xvekk4::com
