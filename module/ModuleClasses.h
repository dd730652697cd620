// The classes of the XVekK4 module with their factories' ProgIDs and type names, as
// both the Linux module and the Windows server serve and register them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/automation/Guid.h"
#include "resources/StringTable.h"

namespace xvekk4 {

enum class ClassKind : std::uint8_t { kControl, kPropertyPage };

// One class of the module with its factory.
struct ModuleClass {
    automation::Guid clsid;
    ClassKind kind;
    std::string_view progId;  // the factory's ProgID
    bool registersProgId;     // only the control's ProgID goes into the registry
    resources::StringId typeName;
};

// The control, then the two property pages.
std::span<const ModuleClass> ModuleClasses() noexcept;

// The class of `clsid`, or null for a class the module does not serve.
const ModuleClass* FindModuleClass(const automation::Guid& clsid) noexcept;

inline constexpr std::string_view kThreadingModel = "Apartment";

}  // namespace xvekk4
