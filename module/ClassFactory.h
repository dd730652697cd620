// The entry points of the XVekK4 module with plain C names, as a host or the
// registration tool finds them with dlsym, and the class-factory interface that
// DllGetClassObject hands out.
//
// A host creates the control as a container does: it looks up the ProgID
// "XVEKK4.XVekK4Ctrl.1" in the registry, loads the registered module, asks
// DllGetClassObject for the class factory of the control's class ID with the interface
// ID kIidClassFactory, and calls CreateInstance. hosts/activation does all of this.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/automation/ControlBase.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/Guid.h"
#include "platform/automation/PromptService.h"
#include "platform/automation/Status.h"

namespace xvekk4 {

// What a new control is given by its host; both services must outlive the control.
struct ControlCreation {
    automation::PromptService& prompts;
    // With a desktop service, the full control with its user interface (tool windows,
    // pages, toolbar panel), which needs a QApplication on the calling thread; its
    // window comes from xvekk4::CreateControlWindow. Without, the control alone, as
    // xvekk4::CreateControl makes it.
    automation::DesktopService* desktop = nullptr;
};

// A class factory of the module; the module owns it, for the life of the process.
class ClassFactory {
public:
    // Creates an object of the factory's class: S_OK with `control` set, or a failure
    // status with `control` left empty (E_NOINTERFACE for a class that is not a
    // control, such as a property page, which only a property frame creates).
    virtual automation::HResult CreateInstance(
        const ControlCreation& creation, std::unique_ptr<automation::ControlBase>& control) = 0;
    // While locked, DllCanUnloadNow answers S_FALSE. Locks are counted; an unlock
    // without a lock is ignored.
    virtual automation::HResult LockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

}  // namespace xvekk4

extern "C" {

// The module's version resource.
struct XVekK4VersionInfo {
    std::uint16_t fileVersion[4];     // 1, 0, 1, 3
    std::uint16_t productVersion[4];  // 1, 0, 1, 3
    const char* fileDescription;      // "XVekCam ActiveX Control Module"
    const char* productName;          // "XVekK4 ActiveX Control Module"
    int selfRegistering;              // 1: "OLESelfRegister"
    std::uint16_t language;           // 0x0409
    std::uint16_t codePage;           // 0x04B0
};

// Enters the type library, then the classes (the control with its ProgID, and the two
// property pages by class ID) into the registry (platform/registry: $VEKK4_REGISTRY or
// the user's data directory), with this module's path. S_OK, SELFREG_E_TYPELIB
// (0x80040200) when the type library cannot be registered (no class is registered
// then), or SELFREG_E_CLASS (0x80040201) when the classes cannot be.
automation::HResult DllRegisterServer();

// Removes the type library (version 1.0) and its interfaces, then every class ID of
// the module and the control's ProgID; other entries stay. S_OK, SELFREG_E_TYPELIB or
// SELFREG_E_CLASS as above.
automation::HResult DllUnregisterServer();

// The class factory of `clsid` with interface `iid` (kIidClassFactory) in `*object`:
// S_OK; CLASS_E_CLASSNOTAVAILABLE (0x80040111) for a class ID the module does not
// serve; E_NOINTERFACE for another interface ID; E_POINTER for a null argument.
// `*object` is null after every failure.
automation::HResult DllGetClassObject(const automation::Guid* clsid, const automation::Guid* iid,
                                      void** object);

// S_OK when no control that a class factory made is alive and no factory is locked,
// else S_FALSE. (Controls made by the functions of module/XVekK4Module.h belong to a
// host that linked the module and are not counted.)
automation::HResult DllCanUnloadNow();

// The module's version information; never null.
const XVekK4VersionInfo* XVekK4GetVersionInfo();

// The version of the interface the module was built with (its installed headers: this
// one, XVekK4Module.h and the automation binding's), as 32 hexadecimal digits; never
// null. A host compares it with its own before it uses anything else of the module:
// a module built from other headers lays out its objects otherwise.
const char* XVekK4GetInterfaceVersion();

}  // extern "C"

namespace xvekk4 {

// The entry points' types, for dlsym.
using DllRegisterServerFunction = automation::HResult (*)();
using DllGetClassObjectFunction = automation::HResult (*)(const automation::Guid*,
                                                          const automation::Guid*, void**);
using DllCanUnloadNowFunction = automation::HResult (*)();
using GetVersionInfoFunction = const XVekK4VersionInfo* (*)();
using GetInterfaceVersionFunction = const char* (*)();

}  // namespace xvekk4
