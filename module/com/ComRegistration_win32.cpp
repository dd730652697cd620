/*
 * Describes the module's registration as flat lists of registry entries and writes or removes
 * those lists below Software\Classes. TypeLibraryEntries and ClassEntries build the lists, and
 * both WriteEntries and RemoveEntries work from them, so an entry added there is registered and
 * unregistered alike. The module's path appears only in values, while removal goes by key and
 * value name, so a module that has moved can still be unregistered. RegisterServer settles on one
 * scope, whereas UnregisterServer goes through both.
 */
#include "module/com/ComRegistration_win32.h"

// The system's LoadString macro would rename the string table's function.
#undef LoadString

#include <olectl.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "control/XVekK4TypeLib.h"
#include "module/ModuleClasses.h"
#include "module/com/ControlObject_win32.h"
#include "module/com/ServerLifetime_win32.h"
#include "platform/automation/Guid.h"
#include "resources/StringTable.h"

namespace xvekk4::com {
namespace {

// The standard proxy of dispatch interfaces, PSDispatch.
constexpr std::wstring_view kDispatchProxy = L"{00020420-0000-0000-C000-000000000046}";
// The type library's flags as the registry gives them: 2 for a control library.
constexpr std::wstring_view kLibFlagControl = L"2";
// Keys that many servers share: registration makes and removes only keys below them.
constexpr std::wstring_view kSharedKeys[] = {L"CLSID", L"TypeLib", L"Interface"};

#ifdef _WIN64
constexpr std::wstring_view kTypeLibPlatform = L"win64";
#else
constexpr std::wstring_view kTypeLibPlatform = L"win32";
#endif

// Each char becomes one wchar_t without any decoding, so this suits ASCII text only.
std::wstring Widened(std::string_view text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring GuidText(const automation::Guid& guid) {
    return Widened(automation::FormatGuid(guid));
}

std::wstring VersionText(const automation::TypeLibraryDescription& library) {
    return Widened(automation::FormatVersion(library));
}

// Gives lower-case digits without leading zeros or a prefix, the form used for the locale key of a
// type library: 0x0409 becomes "409". Eight digits and the NUL are the most a 32-bit value needs,
// so the buffer suffices.
std::wstring HexText(unsigned value) {
    wchar_t text[16];
    wsprintfW(text, L"%x", value);
    return text;
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(ModuleInstance(), path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // The returned length leaves out the NUL when the path fits, but equals the buffer size
        // when it was cut off. Only a smaller length is therefore a whole path; otherwise the
        // buffer doubles, from 260 to 520 and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The separator itself is dropped: "C:\a\b.dll" gives "C:\a". A path without a separator gives an
// empty text.
std::wstring DirectoryOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Both proxy entries name the system's dispatch proxy, so calls between apartments need no proxy
// library from this module. The TypeLib entries lead that marshalling to the interface's
// description.
void AddInterface(std::vector<RegistryEntry>& entries,
                  const automation::InterfaceDescription& description,
                  const automation::TypeLibraryDescription& library) {
    const std::wstring key = L"Interface\\" + GuidText(description.uuid);
    entries.push_back({key, L"", Widened(description.name)});
    entries.push_back({key + L"\\ProxyStubClsid", L"", std::wstring(kDispatchProxy)});
    entries.push_back({key + L"\\ProxyStubClsid32", L"", std::wstring(kDispatchProxy)});
    entries.push_back({key + L"\\TypeLib", L"", GuidText(library.uuid)});
    entries.push_back({key + L"\\TypeLib", L"Version", VersionText(library)});
}

// The classes root of a scope, opened for writing: Software\Classes of the machine or
// of the user.
LSTATUS OpenClassesRoot(HKEY hive, HKEY* root) {
    // Asking for write access here makes a caller without rights to the machine's classes fail at
    // once, which is what sends RegisterServer on to the user's scope.
    return RegCreateKeyExW(hive, L"Software\\Classes", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                           root, nullptr);
}

// Owns one registry handle and closes it on destruction. out() overwrites the handle without
// closing it, so it may be used only on an object that is still empty; the loops below declare a
// new one for each key.
class RegistryKey {
public:
    RegistryKey() = default;
    explicit RegistryKey(HKEY key) : key_(key) {}
    ~RegistryKey() {
        if (key_) RegCloseKey(key_);
    }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

LSTATUS WriteEntries(HKEY root, const std::vector<RegistryEntry>& entries) {
    for (const RegistryEntry& entry : entries) {
        RegistryKey key;
        // This also creates missing keys above the named one, which is why KeysMadeBy has to walk
        // upwards when they are removed.
        LSTATUS status = RegCreateKeyExW(root, entry.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                         nullptr, key.out(), nullptr);
        if (status != ERROR_SUCCESS) return status;
        // The registry wants the size in bytes with the NUL included: the value "2" takes (1 + 1)
        // * 2 = 4 bytes.
        const auto bytes = static_cast<DWORD>((entry.value.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(key.get(), entry.name.empty() ? nullptr : entry.name.c_str(), 0,
                                REG_SZ, reinterpret_cast<const BYTE*>(entry.value.c_str()), bytes);
        if (status != ERROR_SUCCESS) return status;
    }
    return ERROR_SUCCESS;
}

bool IsSharedKey(const std::wstring& key) {
    return std::ranges::any_of(kSharedKeys, [&](std::wstring_view shared) {
        // Registry key names ignore case, so the comparison does too. Only the whole text counts:
        // "CLSID" is shared, a class's key below it is not.
        return CompareStringOrdinal(key.c_str(), static_cast<int>(key.size()), shared.data(),
                                    static_cast<int>(shared.size()), TRUE) == CSTR_EQUAL;
    });
}

// The keys that writing `entries` makes: each entry's key and the keys above it, up to
// the shared ones. Deepest first.
std::vector<std::wstring> KeysMadeBy(const std::vector<RegistryEntry>& entries) {
    std::set<std::wstring> keys;
    for (const RegistryEntry& entry : entries) {
        // For a class, the entry "CLSID\{...}\InprocServer32" adds itself and "CLSID\{...}", then
        // stops at the shared "CLSID". A ProgID key has no shared key above it, so its walk ends
        // when the text is empty.
        for (std::wstring key = entry.key; !key.empty() && !IsSharedKey(key);) {
            keys.insert(key);
            const std::size_t slash = key.rfind(L'\\');
            key = slash == std::wstring::npos ? std::wstring() : key.substr(0, slash);
        }
    }
    std::vector<std::wstring> deepestFirst(keys.begin(), keys.end());
    // More backslashes mean a deeper key. Children must go before their parents, because
    // RegDeleteKeyW refuses a key with subkeys and RemoveEntries keeps any key that is not empty.
    std::ranges::sort(deepestFirst, [](const std::wstring& a, const std::wstring& b) {
        return std::ranges::count(a, L'\\') > std::ranges::count(b, L'\\');
    });
    return deepestFirst;
}

// A key or value that is already missing counts as removed, so undoing a partial registration or
// unregistering twice still succeeds.
bool IsGone(LSTATUS status) {
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// Removes the entries' values, then each key they made that is left empty.
LSTATUS RemoveEntries(HKEY root, const std::vector<RegistryEntry>& entries) {
    // All values go before any key is looked at, since a key that still holds a value would be
    // kept by the second loop.
    for (const RegistryEntry& entry : entries) {
        RegistryKey key;
        LSTATUS status = RegOpenKeyExW(root, entry.key.c_str(), 0, KEY_SET_VALUE, key.out());
        if (status == ERROR_FILE_NOT_FOUND) continue;
        if (status != ERROR_SUCCESS) return status;
        status = RegDeleteValueW(key.get(), entry.name.empty() ? nullptr : entry.name.c_str());
        if (!IsGone(status)) return status;
    }
    for (const std::wstring& name : KeysMadeBy(entries)) {
        RegistryKey key;
        LSTATUS status = RegOpenKeyExW(root, name.c_str(), 0, KEY_READ, key.out());
        if (status == ERROR_FILE_NOT_FOUND) continue;
        if (status != ERROR_SUCCESS) return status;
        DWORD subkeys = 0;
        DWORD values = 0;
        status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                  &values, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status;
        if (subkeys != 0 || values != 0) continue;  // something else lives here too
        // A deleted key disappears only when its last handle is closed. `key` closes at the end of
        // this pass, in time for the parent's subkeys to be counted without it.
        status = RegDeleteKeyW(root, name.c_str());
        if (!IsGone(status)) return status;
    }
    return ERROR_SUCCESS;
}

HRESULT RegisterIn(HKEY root, const std::wstring& module) {
    // The type library comes first, so a failure here leaves the class entries unwritten.
    if (WriteEntries(root, TypeLibraryEntries(module)) != ERROR_SUCCESS) return SELFREG_E_TYPELIB;
    if (WriteEntries(root, ClassEntries(module)) != ERROR_SUCCESS) return SELFREG_E_CLASS;
    return S_OK;
}

}  // namespace

std::vector<RegistryEntry> TypeLibraryEntries(const std::wstring& modulePath) {
    const automation::TypeLibraryDescription& library = kTypeLibrary;
    const std::wstring key = L"TypeLib\\" + GuidText(library.uuid) + L"\\" + VersionText(library);
    std::vector<RegistryEntry> entries = {
        {key, L"", Widened(library.helpString)},
        {key + L"\\" + HexText(library.locale) + L"\\" + std::wstring(kTypeLibPlatform), L"",
         modulePath},
        {key + L"\\FLAGS", L"", library.isControlLibrary ? std::wstring(kLibFlagControl) : L"0"},
        {key + L"\\HELPDIR", L"", DirectoryOf(modulePath)},
    };
    AddInterface(entries, *library.dispatchInterface, library);
    AddInterface(entries, *library.eventInterface, library);
    return entries;
}

std::vector<RegistryEntry> ClassEntries(const std::wstring& modulePath) {
    const automation::TypeLibraryDescription& library = kTypeLibrary;
    std::vector<RegistryEntry> entries;
    for (const ModuleClass& moduleClass : ModuleClasses()) {
        const std::wstring clsid = GuidText(moduleClass.clsid);
        const std::wstring key = L"CLSID\\" + clsid;
        const std::wstring typeName = Widened(resources::LoadString(moduleClass.typeName));
        entries.push_back({key, L"", typeName});
        entries.push_back({key + L"\\InprocServer32", L"", modulePath});
        entries.push_back({key + L"\\InprocServer32", L"ThreadingModel", Widened(kThreadingModel)});
        // Property pages stop here, with just a name and a server path; they are created by class
        // ID and need no type library or ProgID of their own.
        if (moduleClass.kind != ClassKind::kControl) continue;
        entries.push_back({key + L"\\TypeLib", L"", GuidText(library.uuid)});
        entries.push_back({key + L"\\Version", L"", VersionText(library)});
        if (!moduleClass.registersProgId) continue;
        const std::wstring progId = Widened(moduleClass.progId);
        entries.push_back({key + L"\\ProgID", L"", progId});
        // The ProgID and the class refer to each other: the class key names its ProgID, and the
        // ProgID's CLSID key leads back, so either can be looked up from the other.
        entries.push_back({progId, L"", typeName});
        entries.push_back({progId + L"\\CLSID", L"", clsid});
    }
    return entries;
}

HRESULT RegisterServer(RegistrationScope scope) {
    // The library must be there and sound before anything is written.
    ITypeLib* library = nullptr;
    if (FAILED(LoadModuleTypeLibrary(&library))) return SELFREG_E_TYPELIB;
    library->Release();
    const std::wstring module = ModulePath();
    if (module.empty()) return SELFREG_E_TYPELIB;

    RegistryKey machine;
    // With kUser the first test fails and the machine's classes are not even opened.
    if (scope == RegistrationScope::kMachineOrUser &&
        OpenClassesRoot(HKEY_LOCAL_MACHINE, machine.out()) == ERROR_SUCCESS) {
        const HRESULT status = RegisterIn(machine.get(), module);
        if (status == S_OK) return S_OK;
        // A user without the right to the machine's classes may still open them.
        RemoveEntries(machine.get(), ClassEntries(module));
        // Whatever part was written is taken back, so that a failed attempt does not leave the
        // machine's scope half registered. The results are ignored because the user's scope is
        // tried in either case.
        RemoveEntries(machine.get(), TypeLibraryEntries(module));
    }
    RegistryKey user;
    if (OpenClassesRoot(HKEY_CURRENT_USER, user.out()) != ERROR_SUCCESS) return SELFREG_E_TYPELIB;
    return RegisterIn(user.get(), module);
}

HRESULT UnregisterServer() {
    // An empty path does not matter here, because removal never looks at the entries' values.
    const std::wstring module = ModulePath();
    for (HKEY hive : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        RegistryKey root;
        // The key is opened, not created, so unregistering adds nothing. A scope that cannot be
        // opened for writing is passed over, which lets a user without machine rights still remove
        // the entries of their own scope.
        if (RegOpenKeyExW(hive, L"Software\\Classes", 0, KEY_READ | KEY_WRITE, root.out()) !=
            ERROR_SUCCESS)
            continue;
        if (RemoveEntries(root.get(), TypeLibraryEntries(module)) != ERROR_SUCCESS)
            return SELFREG_E_TYPELIB;
        if (RemoveEntries(root.get(), ClassEntries(module)) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

}  // namespace xvekk4::com
