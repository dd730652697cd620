// What keeps XVekK4.dll loaded: its live objects and its class factories' locks, and
// the module's own handle.
#pragma once

#include <windows.h>

namespace xvekk4::com {

// Counted for DllCanUnloadNow; each object counts itself while it lives.
void ObjectCreated() noexcept;
void ObjectDestroyed() noexcept;
// IClassFactory::LockServer. An unlock without its lock is ignored, so that an
// unbalanced call never lets the module go while it is in use.
void LockServer(bool lock) noexcept;
bool CanUnloadNow() noexcept;

// The module's instance handle, from DllMain.
HINSTANCE ModuleInstance() noexcept;
void SetModuleInstance(HINSTANCE instance) noexcept;

}  // namespace xvekk4::com
