// XVekK4.dll's entry points: the class factories of the module's classes, unloading,
// and self-registration.
#include <windows.h>

#include <olectl.h>

#include <atomic>

#include "module/ModuleClasses.h"
#include "module/com/ComGuid_win32.h"
#include "module/com/ComRegistration_win32.h"
#include "module/com/ControlObject_win32.h"
#include "module/com/ServerLifetime_win32.h"

namespace xvekk4::com {
namespace {

// The class factory of one class of the module; static, for the life of the module.
class ClassFactory final : public IClassFactory {
public:
    explicit constexpr ClassFactory(ClassKind kind) : kind_(kind) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Static objects: the module's locks, not references, keep it loaded.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // The property pages come with the control's windows, which a later version
        // brings; until then only a property frame would ask for them.
        if (kind_ != ClassKind::kControl) return E_NOINTERFACE;
        return ControlObject::Create(iid, object);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        com::LockServer(lock != FALSE);
        return S_OK;
    }

private:
    ClassKind kind_;
};

ClassFactory controlFactory(ClassKind::kControl);
ClassFactory propertyPageFactory(ClassKind::kPropertyPage);

}  // namespace
}  // namespace xvekk4::com

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        xvekk4::com::SetModuleInstance(instance);
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const xvekk4::ModuleClass* moduleClass = xvekk4::FindModuleClass(xvekk4::com::FromGuid(clsid));
    if (!moduleClass) return CLASS_E_CLASSNOTAVAILABLE;
    IClassFactory* factory = moduleClass->kind == xvekk4::ClassKind::kControl
                                 ? &xvekk4::com::controlFactory
                                 : &xvekk4::com::propertyPageFactory;
    return factory->QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
    return xvekk4::com::CanUnloadNow() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return xvekk4::com::RegisterServer(xvekk4::com::RegistrationScope::kMachineOrUser);
}

STDAPI DllUnregisterServer() {
    return xvekk4::com::UnregisterServer();
}

// regsvr32 /n /i:user registers for the calling user only; "/u /n /i:user" removes that.
STDAPI DllInstall(BOOL install, LPCWSTR command) {
    const bool user = command && lstrcmpiW(command, L"user") == 0;
    if (!user) return E_INVALIDARG;
    return install ? xvekk4::com::RegisterServer(xvekk4::com::RegistrationScope::kUser)
                   : xvekk4::com::UnregisterServer();
}

}  // extern "C"
