// The module's C entry points and its class factories.
#include <dlfcn.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "control/CXVekCamCtrl.h"
#include "control/XVekK4Guids.h"
#include "module/ClassFactory.h"
#include "module/ModuleInterfaceVersion.h"
#include "module/ModuleRegistration.h"
#include "module/ModuleUserInterface.h"
#include "resources/VersionInfo.h"

namespace xvekk4 {
namespace {

using automation::Guid;
using automation::HResult;

// Objects of the module that are alive, and factory locks: while either is non-zero
// the module must stay loaded.
std::atomic<int> liveObjects{0};
std::atomic<int> serverLocks{0};

// The control as its factory hands it out: counted for DllCanUnloadNow.
class CountedControl final : public CXVekCamCtrl {
public:
    // The count goes up only once the base constructor has finished. If that constructor throws,
    // this body never runs and neither does the destructor, so liveObjects stays balanced.
    explicit CountedControl(automation::PromptService& prompts) : CXVekCamCtrl(prompts) {
        ++liveObjects;
    }
    ~CountedControl() override { --liveObjects; }
};

// One class stands behind both factories, and kind_ decides what CreateInstance does. The two
// instances below are static, so the pointers handed out by FindFactory and DllGetClassObject are
// borrowed and must not be deleted.
class Factory final : public ClassFactory {
public:
    explicit Factory(ClassKind kind) : kind_(kind) {}

    HResult CreateInstance(const ControlCreation& creation,
                           std::unique_ptr<automation::ControlBase>& control) override {
        control.reset();
        // A property page class does get a factory from DllGetClassObject, but asking that factory
        // for an object ends here with a null result.
        if (kind_ != ClassKind::kControl) return automation::kENoInterface;
        try {
            auto counted = std::make_unique<CountedControl>(creation.prompts);
            // The user interface is attached while `counted` still owns the control. If attaching
            // throws, the control is destroyed, its count is taken back, and the caller is left
            // with null and an error code.
            if (creation.desktop)
                AttachUserInterface(*counted, creation.prompts, *creation.desktop);
            control = std::move(counted);
            return automation::kSOk;
        } catch (const std::bad_alloc&) {
            // std::bad_alloc derives from std::exception, so it has to be caught first to keep its
            // own result code.
            return automation::kEOutOfMemory;
        } catch (const std::exception&) {
            return automation::kEFail;
        }
    }

    HResult LockServer(bool lock) override {
        if (lock) {
            ++serverLocks;
            return automation::kSOk;
        }
        // An unlock without its lock is ignored: a count below zero would cancel a
        // later lock and let the module unload while that lock is held.
        int held = serverLocks.load();
        // A failed exchange loads the current count into `held`, so the test for zero is repeated
        // on fresh data. With one lock and two unlocks racing, one stores 0 and the other reloads
        // 0 and stops.
        while (held > 0 && !serverLocks.compare_exchange_weak(held, held - 1)) {
        }
        return automation::kSOk;
    }

private:
    ClassKind kind_;
};

Factory controlFactory(ClassKind::kControl);
Factory propertyPageFactory(ClassKind::kPropertyPage);

ClassFactory* FindFactory(const Guid& clsid) {
    const ModuleClass* moduleClass = FindModuleClass(clsid);
    if (!moduleClass) return nullptr;
    return moduleClass->kind == ClassKind::kControl ? &controlFactory : &propertyPageFactory;
}

// Any object of the module serves to find the module's file.
const char moduleAnchor = 0;

// The absolute path of this module's file, as the registry records it.
std::filesystem::path ModulePath() {
    Dl_info info{};
    // dladdr reports failure with 0, unlike most C calls. The exception thrown for it ends in
    // RunRegistration, which turns it into the failure code.
    if (dladdr(&moduleAnchor, &info) == 0 || !info.dli_fname)
        throw std::runtime_error("cannot find the module's file");
    // The loader may know the file by a relative name, which is resolved here against the current
    // directory before symbolic links are followed.
    return std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname));
}

// Opens the registry file and runs the step inside one try block, so an exception from either, or
// from ModulePath called within the step, becomes `failure` and does not cross the C boundary. A
// result the step returns itself is passed on unchanged.
template <typename Step>
HResult RunRegistration(Step step, HResult failure) noexcept {
    try {
        return step(platform::registry::RegistryFile(platform::registry::DefaultRegistryPath()));
    } catch (const std::exception&) {
        return failure;
    }
}

constexpr XVekK4VersionInfo MakeVersionInfo(const resources::VersionInfo& version) {
    const auto& file = version.fileVersion;
    const auto& product = version.productVersion;
    // The two texts are handed over as bare addresses without their lengths, so the texts in
    // kModuleVersion have to end in NUL for C callers.
    return {
        .fileVersion = {file[0], file[1], file[2], file[3]},
        .productVersion = {product[0], product[1], product[2], product[3]},
        .fileDescription = version.fileDescription.data(),
        .productName = version.productName.data(),
        .selfRegistering = version.selfRegistering ? 1 : 0,
        .language = version.language,
        .codePage = version.codePage,
    };
}
constexpr XVekK4VersionInfo kVersionInfo = MakeVersionInfo(resources::kModuleVersion);

}  // namespace

}  // namespace xvekk4

extern "C" {

__attribute__((visibility("default"))) automation::HResult DllRegisterServer() {
    return xvekk4::RunRegistration(
        [](const platform::registry::RegistryFile& registry) {
            return xvekk4::RegisterServer(registry, xvekk4::ModulePath());
        },
        automation::kSelfRegETypeLib);
}

__attribute__((visibility("default"))) automation::HResult DllUnregisterServer() {
    return xvekk4::RunRegistration(
        [](const platform::registry::RegistryFile& registry) {
            return xvekk4::UnregisterServer(registry);
        },
        automation::kSelfRegETypeLib);
}

// The output is cleared before the other checks, so each later failure leaves it null. On success
// it holds a ClassFactory pointer, to be cast back to exactly that type, and no reference is
// counted.
__attribute__((visibility("default"))) automation::HResult DllGetClassObject(
    const automation::Guid* clsid, const automation::Guid* iid, void** object) {
    if (!object) return automation::kEPointer;
    *object = nullptr;
    if (!clsid || !iid) return automation::kEPointer;
    xvekk4::ClassFactory* factory = xvekk4::FindFactory(*clsid);
    if (!factory) return automation::kClassEClassNotAvailable;
    if (*iid != xvekk4::kIidClassFactory) return automation::kENoInterface;
    *object = factory;
    return automation::kSOk;
}

__attribute__((visibility("default"))) automation::HResult DllCanUnloadNow() {
    // Either count alone keeps the module loaded: a host that holds a factory lock but no control
    // still gets kSFalse.
    return xvekk4::liveObjects == 0 && xvekk4::serverLocks == 0 ? automation::kSOk
                                                                : automation::kSFalse;
}

__attribute__((visibility("default"))) const XVekK4VersionInfo* XVekK4GetVersionInfo() {
    return &xvekk4::kVersionInfo;
}

__attribute__((visibility("default"))) const char* XVekK4GetInterfaceVersion() {
    return xvekk4::kModuleInterfaceVersion;
}

}  // extern "C"
