/*
 * Writes the module's type library, interfaces and classes into a registry tree and takes them out
 * again. The Enter and Remove functions only edit the tree they are given; RegisterServer and
 * UnregisterServer pass them to RunStep, which applies each step through RegistryFile::Update and
 * turns an exception into a status. Both handle the type library first and return before the
 * classes if that fails. Entering and removing build their keys from the same GUIDs, version and
 * class table, so a new kind of key on one side needs its counterpart on the other.
 */
#include "module/ModuleRegistration.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "control/XVekK4Guids.h"
#include "control/XVekK4TypeLib.h"
#include "platform/registry/RegistryLayout.h"

namespace xvekk4 {
namespace {

using automation::FormatGuid;
using automation::HResult;
using platform::registry::ClassKey;
using platform::registry::RegistryFile;
using platform::registry::RegistryTree;

// The type library's flags as the registry gives them: 2 for a control library.
constexpr int kLibFlagControl = 2;

// Gives lowercase digits without prefix or leading zeros, so 0x409 becomes "409".
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

void EnterInterface(RegistryTree& tree, const automation::InterfaceDescription& description,
                    const automation::TypeLibraryDescription& library) {
    const std::string iid = FormatGuid(description.uuid);
    tree.Set(platform::registry::InterfaceKey(iid), description.name);
    tree.Set(platform::registry::InterfaceKey(iid, "TypeLib"), FormatGuid(library.uuid));
    // With the GUID above, the version leads from an interface ID to the library's own entry,
    // whose key EnterTypeLibrary makes from the same two values.
    tree.Set(platform::registry::InterfaceKey(iid, "TypeLib\\Version"),
             automation::FormatVersion(library));
}

void EnterClass(RegistryTree& tree, const ModuleClass& moduleClass,
                const automation::TypeLibraryDescription& library, const std::string& module) {
    const std::string clsid = FormatGuid(moduleClass.clsid);
    const std::string_view typeName = resources::LoadString(moduleClass.typeName);
    tree.Set(ClassKey(clsid), typeName);
    tree.Set(ClassKey(clsid, platform::registry::kInprocServer), module);
    tree.Set(ClassKey(clsid, platform::registry::kThreadingModel), kThreadingModel);
    // Property pages end here, with a name, a server path and a threading model.
    if (moduleClass.kind != ClassKind::kControl) return;
    tree.Set(ClassKey(clsid, "ProgID"), moduleClass.progId);
    tree.Set(ClassKey(clsid, "Control"), "");
    tree.Set(ClassKey(clsid, "MiscStatus"), "0");
    // The value is written in decimal, so 0x20191 is stored as "131473".
    tree.Set(ClassKey(clsid, "MiscStatus\\1"), std::to_string(kControlMiscStatus));
    tree.Set(ClassKey(clsid, "ToolboxBitmap32"), module + ", " + std::to_string(kToolboxBitmapId));
    tree.Set(ClassKey(clsid, "TypeLib"), FormatGuid(library.uuid));
    tree.Set(ClassKey(clsid, "Version"), automation::FormatVersion(library));
    if (moduleClass.registersProgId) {
        // These two keys lead from the ProgID to the class ID; the "ProgID" entry above leads
        // back.
        tree.Set(platform::registry::ProgIdKey(moduleClass.progId), typeName);
        tree.Set(platform::registry::ProgIdKey(moduleClass.progId, "CLSID"), clsid);
    }
}

// Runs one registration step as one update of the registry; any failure is `failure`.
HResult RunStep(const RegistryFile& registry, HResult failure,
                const std::function<void(RegistryTree&)>& step) {
    // The catch covers errors thrown by the step as well as by Update itself, so a step reports a
    // problem simply by throwing. The cause is dropped and the caller sees only `failure`.
    try {
        registry.Update(step);
        return automation::kSOk;
    } catch (const std::exception&) {
        return failure;
    }
}

}  // namespace

void EnterTypeLibrary(RegistryTree& tree, const automation::TypeLibraryDescription& library,
                      const std::filesystem::path& module) {
    const std::string libid = FormatGuid(library.uuid);
    const std::string version = automation::FormatVersion(library);
    using platform::registry::TypeLibKey;
    tree.Set(TypeLibKey(libid, version), library.helpString);
    // The locale is a key level of its own in hexadecimal: locale 0 gives "0\linux".
    tree.Set(TypeLibKey(libid, version, Hex(library.locale) + "\\linux"), module.string());
    tree.Set(TypeLibKey(libid, version, "FLAGS"),
             std::to_string(library.isControlLibrary ? kLibFlagControl : 0));
    tree.Set(TypeLibKey(libid, version, "HELPDIR"), module.parent_path().string());
    EnterInterface(tree, *library.dispatchInterface, library);
    EnterInterface(tree, *library.eventInterface, library);
}

void RemoveTypeLibrary(RegistryTree& tree, const automation::TypeLibraryDescription& library) {
    const std::string libid = FormatGuid(library.uuid);
    // The key includes the version, so entries of the same library under another version stay.
    tree.RemoveTree(platform::registry::TypeLibKey(libid, automation::FormatVersion(library)));
    for (const auto* description : {library.dispatchInterface, library.eventInterface})
        tree.RemoveTree(platform::registry::InterfaceKey(FormatGuid(description->uuid)));
}

void EnterClasses(RegistryTree& tree, const automation::TypeLibraryDescription& library,
                  const std::filesystem::path& module) {
    for (const ModuleClass& moduleClass : ModuleClasses())
        EnterClass(tree, moduleClass, library, module.string());
}

void RemoveClasses(RegistryTree& tree) {
    for (const ModuleClass& moduleClass : ModuleClasses()) {
        tree.RemoveTree(ClassKey(FormatGuid(moduleClass.clsid)));
        if (moduleClass.registersProgId)
            tree.RemoveTree(platform::registry::ProgIdKey(moduleClass.progId));
    }
}

HResult RegisterServer(const RegistryFile& registry, const std::filesystem::path& module) {
    const HResult typeLibrary =
        RunStep(registry, automation::kSelfRegETypeLib, [&](RegistryTree& tree) {
            // The classes must fit as well, or the type library would stay without them.
            RegistryTree whole = tree;
            EnterTypeLibrary(whole, kTypeLibrary, module);
            EnterClasses(whole, kTypeLibrary, module);
            // The copy started with the registry's present entries, so the check covers those plus
            // everything both steps add. Throwing here leaves `tree` unedited and makes RunStep
            // return kSelfRegETypeLib.
            if (!platform::registry::FitsRegistryFile(whole))
                throw std::length_error("the registration would not fit the registry");
            EnterTypeLibrary(tree, kTypeLibrary, module);
        });
    if (automation::Failed(typeLibrary)) return typeLibrary;
    // This is a second, separate update: if it fails, the type library entered above stays
    // registered.
    return RunStep(registry, automation::kSelfRegEClass,
                   [&](RegistryTree& tree) { EnterClasses(tree, kTypeLibrary, module); });
}

HResult UnregisterServer(const RegistryFile& registry) {
    const HResult typeLibrary =
        RunStep(registry, automation::kSelfRegETypeLib,
                [](RegistryTree& tree) { RemoveTypeLibrary(tree, kTypeLibrary); });
    if (automation::Failed(typeLibrary)) return typeLibrary;
    // If this step fails, the type library is already gone while the class entries remain.
    return RunStep(registry, automation::kSelfRegEClass,
                   [](RegistryTree& tree) { RemoveClasses(tree); });
}

}  // namespace xvekk4
