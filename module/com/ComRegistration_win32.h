// What XVekK4.dll enters into the system's registry and takes out again: its type
// library with the two dispatch interfaces, then the control (ProgID
// "XVEKK4.XVekK4Ctrl.1", in-process server with apartment threading, type library and
// version) and the property pages by class ID alone. Machine-wide under
// HKEY_LOCAL_MACHINE\Software\Classes (what HKEY_CLASSES_ROOT writes to), or for the
// calling user under HKEY_CURRENT_USER\Software\Classes.
//
// The keys that promise an embeddable control (Control, MiscStatus, ToolboxBitmap32)
// come with the control's windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace xvekk4::com {

enum class RegistrationScope {
    kMachineOrUser,  // machine-wide; for the user when the machine's classes cannot be written
    kUser,
};

// One value that registration writes: `name` empty for the key's default value.
struct RegistryEntry {
    std::wstring key;  // below the classes root, for example "CLSID\{...}\InprocServer32"
    std::wstring name;
    std::wstring value;
};

// Everything registration writes for the module at `modulePath`, type library first.
std::vector<RegistryEntry> TypeLibraryEntries(const std::wstring& modulePath);
std::vector<RegistryEntry> ClassEntries(const std::wstring& modulePath);

// The type library's entries (SELFREG_E_TYPELIB when the embedded library cannot be
// loaded or its entries cannot be written; then no class is registered), then the
// classes' (SELFREG_E_CLASS).
HRESULT RegisterServer(RegistrationScope scope);

// Removes exactly the values that registration writes, and the keys that it made and
// that nothing else holds, from both scopes. SELFREG_E_TYPELIB or SELFREG_E_CLASS when
// they cannot be removed.
HRESULT UnregisterServer();

}  // namespace xvekk4::com
