// The module's entry points, called as the registration tool and the hosts call them.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/XVekK4Guids.h"
#include "module/ClassFactory.h"
#include "platform/automation/ScriptedPrompts.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryLayout.h"
#include "tests/support/TestEnvironment.h"

namespace {

using automation::Guid;
using automation::HResult;

// The entry points take no registry argument, so the fixture redirects them through VEKK4_REGISTRY
// to a file under its own environment root. Without that variable the tests would not be working
// on the file that Registry() reads.
class ModuleExports : public ::testing::Test {
protected:
    void SetUp() override { setenv("VEKK4_REGISTRY", registryPath_.c_str(), 1); }
    // The variable belongs to the whole process, so it is removed before another test can inherit
    // a path whose directory is gone.
    void TearDown() override { unsetenv("VEKK4_REGISTRY"); }

    // Reads the file again on each call, so a test sees what the entry points have just written
    // and not an earlier copy.
    platform::registry::RegistryTree Registry() const {
        return platform::registry::RegistryFile(registryPath_).Read();
    }

    k4test::IsolatedEnvironment environment_;
    // Must stay below environment_: members are initialised in order of declaration, and this path
    // is built from its root.
    std::filesystem::path registryPath_ = environment_.root() / "data" / "registry";
};

TEST_F(ModuleExports, CarryPlainCNames) {
    // RTLD_NOLOAD gives a handle only when the module is already in the process and never loads
    // it. A null result therefore means that the test is not linked with it.
    void* module = dlopen(XVEKK4_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << "the test links the module";
    // dlsym looks for the exact symbol text, so an entry point that lost its C linkage would be
    // missing here although C++ callers still link.
    for (const char* name :
         {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow",
          "XVekK4GetVersionInfo", "XVekK4GetInterfaceVersion"}) {
        EXPECT_NE(dlsym(module, name), nullptr) << name;
    }
    // Even with RTLD_NOLOAD a successful dlopen takes a reference, which this gives back.
    dlclose(module);
}

TEST_F(ModuleExports, RegisterThenUnregisterLeavesNoClassOfTheModuleAndNoProgId) {
    ASSERT_EQ(DllRegisterServer(), automation::kSOk);
    const std::string control = automation::FormatGuid(xvekk4::kClsidXVekK4);
    // Follows the path a host takes: from ProgID to class ID, then from class ID to the module's
    // file. The expected path is canonical, so the entry has to name the file with symbolic links
    // resolved.
    EXPECT_EQ(platform::registry::FindClassOfProgId(Registry(), xvekk4::kControlProgId), control);
    EXPECT_EQ(platform::registry::FindInprocServer(Registry(), control),
              std::filesystem::canonical(XVEKK4_MODULE));

    ASSERT_EQ(DllUnregisterServer(), automation::kSOk);
    const platform::registry::RegistryTree left = Registry();
    // Each leftover entry is reported as its own failure, so one run shows the complete list.
    for (const auto& [key, value] : left.entries())
        ADD_FAILURE() << "left behind: " << key << "=" << value;
}

TEST_F(ModuleExports, ARegistryThatCannotBeWrittenFailsWithTheTypeLibraryStatus) {
    // Its directory would be a regular file: even root cannot create the registry.
    const std::filesystem::path blocker = environment_.root() / "blocker";
    std::filesystem::create_directories(blocker.parent_path());
    { std::ofstream(blocker) << "x"; }
    // Replaces the path from SetUp for this test. TearDown unsets the same variable, so nothing
    // more has to be restored.
    setenv("VEKK4_REGISTRY", (blocker / "registry").c_str(), 1);
    EXPECT_EQ(DllRegisterServer(), automation::kSelfRegETypeLib);
    EXPECT_EQ(DllUnregisterServer(), automation::kSelfRegETypeLib);
}

struct ClassObjectCase {
    const char* what;
    Guid clsid;
    Guid iid;
    HResult expected;
};

TEST_F(ModuleExports, ClassObjectsForTheModulesClassesOnly) {
    const Guid unknown = {0x12345678, 0, 0, {}};
    // The last two rows separate the two kinds of refusal. The library's ID is a known GUID but
    // names no class, so the class is unavailable; the control's class with a foreign interface ID
    // is found, and only the interface is refused.
    const ClassObjectCase cases[] = {
        {"control", xvekk4::kClsidXVekK4, xvekk4::kIidClassFactory, automation::kSOk},
        {"page 1", xvekk4::kClsidOlePropPage1, xvekk4::kIidClassFactory, automation::kSOk},
        {"page 2", xvekk4::kClsidOlePropPage2, xvekk4::kIidClassFactory, automation::kSOk},
        {"unknown class", unknown, xvekk4::kIidClassFactory, automation::kClassEClassNotAvailable},
        {"the library's ID", xvekk4::kLibidXVekK4Lib, xvekk4::kIidClassFactory,
         automation::kClassEClassNotAvailable},
        {"another interface", xvekk4::kClsidXVekK4, xvekk4::kIidDXVekK4, automation::kENoInterface},
    };
    for (const ClassObjectCase& test : cases) {
        SCOPED_TRACE(test.what);
        void* object = &environment_;  // must be cleared on failure
        EXPECT_EQ(DllGetClassObject(&test.clsid, &test.iid, &object), test.expected);
        // The pointer must be set exactly when the status is kSOk. As it starts out non-null, a
        // failure path that leaves it untouched is caught.
        EXPECT_EQ(object != nullptr, test.expected == automation::kSOk);
    }
    EXPECT_EQ(DllGetClassObject(&xvekk4::kClsidXVekK4, &xvekk4::kIidClassFactory, nullptr),
              automation::kEPointer);
}

// Follows DllCanUnloadNow through the life of a control and through server locks: kSFalse while
// either exists, kSOk once both are gone.
TEST_F(ModuleExports, TheControlsFactoryMakesAWorkingControlAndKeepsTheModuleLoaded) {
    void* object = nullptr;
    ASSERT_EQ(DllGetClassObject(&xvekk4::kClsidXVekK4, &xvekk4::kIidClassFactory, &object),
              automation::kSOk);
    // The cast from void* is valid only because kIidClassFactory was the interface requested and
    // the call succeeded.
    auto& factory = *static_cast<xvekk4::ClassFactory*>(object);
    automation::ScriptedPrompts prompts;
    std::unique_ptr<automation::ControlBase> control;
    ASSERT_EQ(factory.CreateInstance({.prompts = prompts}, control), automation::kSOk);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(DllCanUnloadNow(), automation::kSFalse);

    control->Invoke("BlackLevel", automation::InvokeKind::kPropertyPut, {std::int16_t{100}});
    EXPECT_EQ(control->Invoke("BlackLevel", automation::InvokeKind::kPropertyGet).ToI2(), 100);
    ASSERT_NE(control->typeLibrary(), nullptr);
    EXPECT_EQ(control->typeLibrary()->coClass.uuid, xvekk4::kClsidXVekK4);
    // The factory is still in use after this, yet the module reports that it can unload: a live
    // control counts, a factory pointer does not.
    control.reset();
    EXPECT_EQ(DllCanUnloadNow(), automation::kSOk);

    factory.LockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), automation::kSFalse);
    factory.LockServer(false);
    EXPECT_EQ(DllCanUnloadNow(), automation::kSOk);

    // An unlock without its lock must not cancel the next lock.
    EXPECT_EQ(factory.LockServer(false), automation::kSOk);
    // If the surplus unlock had taken a lock count from 0 to -1, this lock would only bring it
    // back to 0 and the module would wrongly report kSOk.
    factory.LockServer(true);
    EXPECT_EQ(DllCanUnloadNow(), automation::kSFalse);
    factory.LockServer(false);
    EXPECT_EQ(DllCanUnloadNow(), automation::kSOk);
}

// A page's class ID does yield a factory, so the refusal comes one step later, from
// CreateInstance, and the output pointer stays null.
TEST_F(ModuleExports, APropertyPagesFactoryMakesNoControl) {
    void* object = nullptr;
    ASSERT_EQ(DllGetClassObject(&xvekk4::kClsidOlePropPage1, &xvekk4::kIidClassFactory, &object),
              automation::kSOk);
    automation::ScriptedPrompts prompts;
    std::unique_ptr<automation::ControlBase> control;
    EXPECT_EQ(
        static_cast<xvekk4::ClassFactory*>(object)->CreateInstance({.prompts = prompts}, control),
        automation::kENoInterface);
    EXPECT_EQ(control, nullptr);
}

TEST_F(ModuleExports, TheVersionResourceIsReadableFromTheFile) {
    const XVekK4VersionInfo& version = *XVekK4GetVersionInfo();
    EXPECT_EQ(std::vector<int>(version.fileVersion, version.fileVersion + 4),
              (std::vector<int>{1, 0, 1, 3}));
    EXPECT_EQ(std::vector<int>(version.productVersion, version.productVersion + 4),
              (std::vector<int>{1, 0, 1, 3}));
    EXPECT_STREQ(version.fileDescription, "XVekCam ActiveX Control Module");
    EXPECT_STREQ(version.productName, "XVekK4 ActiveX Control Module");
    EXPECT_EQ(version.selfRegistering, 1);
    EXPECT_EQ(version.language, 0x0409);
    EXPECT_EQ(version.codePage, 0x04B0);

    // The same in the file's version note, for tools that do not load the module.
    std::ifstream file(XVEKK4_MODULE, std::ios::binary);
    // The file is read in binary and in full, as the note may lie anywhere in it and is surrounded
    // by arbitrary bytes.
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    const std::string note(
        "XVekK4\0\0FileVersion=1.0.1.3\0ProductVersion=1.0.1.3\0"
        "FileDescription=XVekCam ActiveX Control Module\0"
        "ProductName=XVekK4 ActiveX Control Module\0OLESelfRegister\0"
        "Translation=0409 04B0\0",
        8 + 20 + 23 + 47 + 42 + 16 + 22);
    EXPECT_NE(bytes.find(note), std::string::npos);
}

}  // namespace
