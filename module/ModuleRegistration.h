// What the XVekK4 module enters into the registry and removes from it: its classes,
// the control's ProgID, its type library and interfaces. The exports DllRegisterServer
// and DllUnregisterServer run these steps on the default registry file with the
// module's own path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "module/ModuleClasses.h"
#include "platform/automation/Guid.h"
#include "platform/automation/Status.h"
#include "platform/automation/TypeLibrary.h"
#include "platform/registry/Registry.h"
#include "resources/StringTable.h"

namespace xvekk4 {

// The control's registration values: recompose on resize, can't link inside, inside
// out, activate when visible, set client site first.
inline constexpr std::uint32_t kControlMiscStatus = 0x20191;
inline constexpr int kToolboxBitmapId = 1;

// The entries of the type library and its two interfaces, with `module` as its file.
// Throws std::invalid_argument for a module path that the registry cannot hold.
void EnterTypeLibrary(platform::registry::RegistryTree& tree,
                      const automation::TypeLibraryDescription& library,
                      const std::filesystem::path& module);
void RemoveTypeLibrary(platform::registry::RegistryTree& tree,
                       const automation::TypeLibraryDescription& library);
// Every class of the module with `module` as its server, and the control's ProgID.
void EnterClasses(platform::registry::RegistryTree& tree,
                  const automation::TypeLibraryDescription& library,
                  const std::filesystem::path& module);
void RemoveClasses(platform::registry::RegistryTree& tree);

// The two steps of registration, each one atomic update of `registry`: the type
// library (failure: SELFREG_E_TYPELIB, and no class is touched; also when the classes
// would not fit the registry after it), then the classes (failure: SELFREG_E_CLASS).
// S_OK when both succeed.
automation::HResult RegisterServer(const platform::registry::RegistryFile& registry,
                                   const std::filesystem::path& module);
// The same for removal.
automation::HResult UnregisterServer(const platform::registry::RegistryFile& registry);

}  // namespace xvekk4
