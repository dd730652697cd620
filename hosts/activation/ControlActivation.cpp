/*
 * Turns a ProgID into a live control, or into a description of the module that would serve it.
 * Both ways start in ChooseModule, which looks for a registration, loads the module it names, and
 * falls back to the entry points linked into the host only for the control's own ProgID. Creation
 * then goes on through the module's class factory, while the description reads its version
 * information. Loaded modules are never closed, because the controls they make run their code. The
 * one piece of state kept here is the flag that limits the built-in note to once per process.
 */
#include "hosts/activation/ControlActivation.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <sstream>

#include "control/XVekK4Guids.h"
#include "module/ModuleInterfaceVersion.h"
#include "platform/automation/Guid.h"
#include "platform/automation/Status.h"
#include "platform/file/FileError.h"
#include "platform/file/FileTrust.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryLayout.h"

namespace k4host {
namespace {

using automation::Guid;
using automation::HResult;

std::string Quoted(std::string_view text) {
    return '"' + std::string(text) + '"';
}

// The entry points of one module.
struct ModuleEntries {
    // Empty for the built-in module when the dynamic linker cannot tell where it lies.
    std::filesystem::path path;
    xvekk4::DllGetClassObjectFunction getClassObject = nullptr;
    // May stay null, since a registered module is accepted without this entry; FindServingModule
    // checks it before the call. getClassObject, in contrast, is required by LoadModule.
    xvekk4::GetVersionInfoFunction getVersionInfo = nullptr;
};

// The module the host was linked with.
ModuleEntries BuiltInModule() {
    ModuleEntries entries{
        .path = {}, .getClassObject = &DllGetClassObject, .getVersionInfo = &XVekK4GetVersionInfo};
    Dl_info info{};
    // The linked module's location is not known at build time, so the dynamic linker is asked
    // which object holds the address of its entry point. The name it gives can be relative, hence
    // the step to an absolute path before links are resolved.
    if (dladdr(reinterpret_cast<void*>(entries.getClassObject), &info) != 0 && info.dli_fname)
        entries.path = std::filesystem::weakly_canonical(std::filesystem::absolute(info.dli_fname));
    return entries;
}

template <typename Function>
Function FindEntry(void* handle, const char* name) {
    // Null when the module does not export the name. The cast is unchecked, so the caller must
    // pair each name with the matching function type.
    return reinterpret_cast<Function>(dlsym(handle, name));
}

// A module built from other headers lays out its class factory and controls otherwise:
// nothing of it is called before this check.
void CheckInterfaceVersion(void* handle, const std::filesystem::path& path) {
    const auto version =
        FindEntry<xvekk4::GetInterfaceVersionFunction>(handle, "XVekK4GetInterfaceVersion");
    const char* moduleVersion = version ? version() : nullptr;
    // The comparison is for equality, not order: a newer interface is refused just like an older
    // one. A missing function and a null result both end in the refusal below.
    if (moduleVersion && std::string_view(moduleVersion) == xvekk4::kModuleInterfaceVersion) return;
    throw ActivationError("the registered module " + Quoted(path.string()) +
                          " was built from other headers " +
                          (moduleVersion ? "(interface " + std::string(moduleVersion) + ")"
                                         : std::string("(it gives no interface version)")) +
                          " than this program (interface " + xvekk4::kModuleInterfaceVersion +
                          "): register the module of this installation");
}

// Loads a registered module for good: the objects it makes may live until the end.
ModuleEntries LoadModule(const std::filesystem::path& path) {
    // A relative path would load whatever the working directory or the library search
    // path offers under that name.
    if (!path.is_absolute())
        throw ActivationError("the registered module " + Quoted(path.string()) +
                              " is not an absolute path");
    // Only a regular file that nobody but the user or root can have changed: a FIFO or
    // terminal would stall dlopen, and another user's module would run in this process.
    try {
        // This has to come before dlopen, which already runs the module's initializers. The file
        // error is turned into an ActivationError so that hosts have one type to catch.
        platform::CheckTrustedFile(path, platform::TrustedOwner::kUserOrRoot);
    } catch (const platform::FileError& error) {
        throw ActivationError("cannot load the registered module: " + std::string(error.what()));
    }
    // RTLD_NOW makes an unresolved function fail here with a message instead of in the middle of a
    // later call. RTLD_LOCAL keeps the module's symbols from being used to resolve libraries
    // loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so the result is kept; a second call would give
        // null.
        const char* reason = dlerror();
        throw ActivationError("cannot load the registered module " + Quoted(path.string()) + ": " +
                              (reason ? reason : "unknown error"));
    }
    ModuleEntries entries{
        .path = path,
        .getClassObject = FindEntry<xvekk4::DllGetClassObjectFunction>(handle, "DllGetClassObject"),
        .getVersionInfo = FindEntry<xvekk4::GetVersionInfoFunction>(handle, "XVekK4GetVersionInfo"),
    };
    // Tested before the interface version, so that an unrelated library is reported as no control
    // module rather than as one built from other headers.
    if (!entries.getClassObject)
        throw ActivationError("the registered module " + Quoted(path.string()) +
                              " has no DllGetClassObject: it is not a control module");
    CheckInterfaceVersion(handle, path);
    return entries;
}

// The class ID and module that the registry gives for `progId`; none when the ProgID
// is not registered.
struct Registration {
    Guid clsid;
    std::filesystem::path module;
};

// The registration of `progId` in one registry file, if it has one.
std::optional<Registration> FindRegistrationIn(const platform::registry::RegistryFile& registry,
                                               std::string_view progId) {
    platform::registry::RegistryTree tree;
    try {
        tree = registry.Read();
    } catch (const std::exception& error) {
        // An unreadable registry ends the whole search: a damaged user file is reported and not
        // passed over in favour of the machine's.
        throw ActivationError(error.what());
    }
    const std::optional<std::string> clsidText =
        platform::registry::FindClassOfProgId(tree, progId);
    // The only way to report "not registered". Once the ProgID is found, a malformed class ID or a
    // missing module is an error, so a half-written user entry does not fall through to the
    // machine's registry.
    if (!clsidText) return std::nullopt;
    const std::optional<Guid> clsid = automation::ParseGuid(*clsidText);
    if (!clsid)
        throw ActivationError("the registry " + Quoted(registry.path().string()) + " gives " +
                              std::string(progId) + " the class ID " + Quoted(*clsidText) +
                              ", which is not one");
    const std::optional<std::filesystem::path> module =
        platform::registry::FindInprocServer(tree, *clsidText);
    if (!module)
        throw ActivationError("the registry " + Quoted(registry.path().string()) +
                              " names no module for " + std::string(progId) + " " + *clsidText);
    return Registration{*clsid, *module};
}

// The user's own registration wins over the machine's.
std::optional<Registration> FindRegistration(std::string_view progId) {
    using platform::registry::RegistryFile;
    using platform::registry::RegistryScope;
    // The array order is the precedence. A file is read only when the loop reaches it, so a user
    // registration leaves the machine's file unread.
    const RegistryFile registries[] = {
        RegistryFile(platform::registry::DefaultRegistryPath(), RegistryScope::kUser),
        RegistryFile(platform::registry::MachineRegistryPath(), RegistryScope::kMachine),
    };
    for (const RegistryFile& registry : registries) {
        if (std::optional<Registration> registration = FindRegistrationIn(registry, progId))
            return registration;
    }
    return std::nullopt;
}

// The registered module and class, or the built-in ones for the control's own ProgID.
struct Choice {
    ModuleEntries module;
    Guid clsid;
    bool registered;
};

// A registered module that fails to load throws from here; the built-in one does not step in for
// it. Another ProgID without a registration is an error too, because the built-in module is used
// only for kControlProgId.
Choice ChooseModule(std::string_view progId) {
    if (const std::optional<Registration> registration = FindRegistration(progId))
        return {LoadModule(registration->module), registration->clsid, true};
    if (progId != xvekk4::kControlProgId)
        throw ActivationError(std::string(progId) + " is not registered");
    return {BuiltInModule(), xvekk4::kClsidXVekK4, false};
}

void SayBuiltInOnce(std::string_view progId, std::string_view hostName,
                    const std::filesystem::path& module, const ActivationNote& note) {
    static std::atomic<bool> said{false};
    // The exchange sets the flag and reads its old value in one step, so when several threads
    // create controls at once just one of them sees false and writes the note.
    if (said.exchange(true)) return;
    note(std::string(hostName) + ": " + std::string(progId) +
         " is not registered; using the module " + std::string(hostName) +
         " was built with: " + module.string() + '\n');
}

}  // namespace

void NoteOnStandardError(std::string_view line) {
    // The length is passed because a string_view need not end in a null character.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::unique_ptr<automation::ControlBase> CreateControlByProgId(
    std::string_view progId, const xvekk4::ControlCreation& creation, std::string_view hostName,
    const ActivationNote& note) {
    const Choice choice = ChooseModule(progId);
    // The note goes out before the factory is asked, so the user knows which module was used even
    // when creation then fails.
    if (!choice.registered) SayBuiltInOnce(progId, hostName, choice.module.path, note);
    void* object = nullptr;
    const HResult found =
        choice.module.getClassObject(&choice.clsid, &xvekk4::kIidClassFactory, &object);
    const std::string module = Quoted(choice.module.path.string());
    // Both the status and the pointer are tested, since a success status with a null object would
    // crash at the factory call. The same holds for the control below.
    if (automation::Failed(found) || !object)
        throw ActivationError("the module " + module + " has no class factory for " +
                              std::string(progId) + ": " + automation::FormatStatusWithName(found));
    // The cast from void* is unchecked. It relies on the interface ID asked for above and on the
    // module sharing this program's headers, which LoadModule has compared for a registered one.
    auto* factory = static_cast<xvekk4::ClassFactory*>(object);
    std::unique_ptr<automation::ControlBase> control;
    const HResult created = factory->CreateInstance(creation, control);
    if (automation::Failed(created) || !control)
        throw ActivationError("the class factory of " + module + " cannot create " +
                              std::string(progId) + ": " +
                              automation::FormatStatusWithName(created));
    return control;
}

ServingModule FindServingModule(std::string_view progId) {
    // Describing a registered module loads it just as creating a control does, and fails with the
    // same errors, but no control is made and no note is written.
    const Choice choice = ChooseModule(progId);
    ServingModule serving{.path = choice.module.path, .registered = choice.registered};
    if (choice.module.getVersionInfo) serving.version = *choice.module.getVersionInfo();
    return serving;
}

std::string DescribeServingModule(std::string_view progId) {
    const ServingModule module = FindServingModule(progId);
    std::ostringstream text;
    const XVekK4VersionInfo& version = module.version;
    // A null product name means that the module gave no version information; the text is then the
    // module line alone.
    if (version.productName) {
        const auto* v = version.fileVersion;
        text << version.productName << ' ' << v[0] << '.' << v[1] << '.' << v[2] << '.' << v[3]
             << " (" << (version.fileDescription ? version.fileDescription : "") << ")"
             << (version.selfRegistering ? ", self-registering" : "") << '\n';
    }
    text << "module: " << module.path.string()
         << (module.registered ? " (registered as " + std::string(progId) + ")"
                               : std::string(" (built in; not registered)"))
         << '\n';
    return text.str();
}

}  // namespace k4host
