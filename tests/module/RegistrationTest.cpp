#include "module/ModuleRegistration.h"

#include <string>

#include <gtest/gtest.h>

#include "control/XVekK4Guids.h"
#include "platform/automation/Guid.h"
#include "platform/registry/RegistryLayout.h"
#include "tests/support/TestEnvironment.h"

namespace {

using automation::FormatGuid;
using platform::registry::ClassKey;
using platform::registry::RegistryFile;
using platform::registry::RegistryTree;

const std::string kControl = FormatGuid(xvekk4::kClsidXVekK4);
const std::string kLibrary = FormatGuid(xvekk4::kLibidXVekK4Lib);
const std::filesystem::path kModule = "/opt/vekk4/lib/libXVekK4.so";

// Entries of other modules, which registration and unregistration leave alone.
RegistryTree ForeignEntries() {
    RegistryTree tree;
    tree.Set("CLSID\\{00000000-0000-0000-0000-000000000001}\\InprocServer32", "/lib/other.so");
    tree.Set("Other.Control.1\\CLSID", "{00000000-0000-0000-0000-000000000001}");
    tree.Set("TypeLib\\" + kLibrary + "\\2.0", "a later version of the library");
    return tree;
}

class ModuleRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        registry_.Update([](RegistryTree& tree) { tree = ForeignEntries(); });
    }
    RegistryTree Read() const { return registry_.Read(); }

    k4test::TempDir directory_;
    RegistryFile registry_{directory_.path() / "registry"};
};

TEST_F(ModuleRegistration, EntersTheControlWithItsValuesThePagesAndTheTypeLibrary) {
    ASSERT_EQ(xvekk4::RegisterServer(registry_, kModule), automation::kSOk);
    const RegistryTree tree = Read();
    const auto value = [&](const std::string& key) { return tree.Get(key).value_or("<none>"); };

    EXPECT_EQ(platform::registry::FindClassOfProgId(tree, xvekk4::kControlProgId), kControl);
    EXPECT_EQ(platform::registry::FindInprocServer(tree, kControl), kModule);
    EXPECT_EQ(value(ClassKey(kControl)), "XVekK4 Control");
    EXPECT_EQ(value(ClassKey(kControl, "InprocServer32\\ThreadingModel")), "Apartment");
    EXPECT_EQ(value(ClassKey(kControl, "MiscStatus\\1")), std::to_string(0x20191));
    EXPECT_EQ(value(ClassKey(kControl, "ToolboxBitmap32")), kModule.string() + ", 1");
    EXPECT_EQ(value(ClassKey(kControl, "TypeLib")), kLibrary);
    EXPECT_EQ(value(ClassKey(kControl, "Version")), "1.0");
    EXPECT_FALSE(tree.Get(ClassKey(kControl, "Insertable")));
    EXPECT_EQ(value(ClassKey(FormatGuid(xvekk4::kClsidOlePropPage1))), "Show Windows");
    EXPECT_EQ(value(ClassKey(FormatGuid(xvekk4::kClsidOlePropPage2))), "Prop 2");
    EXPECT_FALSE(tree.Get("XVEKK4.OlePropPage1.1\\CLSID")) << "pages are entered by class ID";

    const std::string library = "TypeLib\\" + kLibrary + "\\1.0";
    EXPECT_EQ(value(library), "XVekK4 ActiveX Control module");
    EXPECT_EQ(value(library + "\\409\\linux"), kModule.string());
    EXPECT_EQ(value(library + "\\FLAGS"), "2");
    EXPECT_EQ(value(platform::registry::InterfaceKey(FormatGuid(xvekk4::kIidDXVekK4))), "_DXVekK4");
}

TEST_F(ModuleRegistration, UnregistrationLeavesExactlyWhatWasThereBefore) {
    ASSERT_EQ(xvekk4::RegisterServer(registry_, kModule), automation::kSOk);
    ASSERT_EQ(xvekk4::RegisterServer(registry_, kModule), automation::kSOk) << "twice is once";
    ASSERT_EQ(xvekk4::UnregisterServer(registry_), automation::kSOk);
    EXPECT_EQ(Read(), ForeignEntries());
    ASSERT_EQ(xvekk4::UnregisterServer(registry_), automation::kSOk) << "and again: no error";
}

TEST_F(ModuleRegistration, ATypeLibraryThatCannotBeRegisteredRegistersNoClass) {
    // The registry cannot hold a path with a line feed: the first step fails.
    EXPECT_EQ(xvekk4::RegisterServer(registry_, "/opt/new\nline/libXVekK4.so"),
              automation::kSelfRegETypeLib);
    EXPECT_EQ(Read(), ForeignEntries());
}

TEST_F(ModuleRegistration, ADamagedRegistryFailsBothWaysAndStaysAsItIs) {
    std::filesystem::resize_file(registry_.path(), 10);  // cut short
    EXPECT_EQ(xvekk4::RegisterServer(registry_, kModule), automation::kSelfRegETypeLib);
    EXPECT_EQ(xvekk4::UnregisterServer(registry_), automation::kSelfRegETypeLib);
    EXPECT_EQ(std::filesystem::file_size(registry_.path()), 10u);
}

}  // namespace

namespace {

TEST(ModuleIdentifiers, KeepTheirRegistrySpellingAndParseBack) {
    EXPECT_EQ(FormatGuid(xvekk4::kClsidXVekK4), "{AD1B42DE-4FB0-4804-BFD6-59E569F990B6}");
    EXPECT_EQ(automation::FormatUuid(xvekk4::kClsidXVekK4), "AD1B42DE-4FB0-4804-BFD6-59E569F990B6");
    for (const automation::Guid& guid :
         {xvekk4::kLibidXVekK4Lib, xvekk4::kIidDXVekK4, xvekk4::kIidDXVekK4Events,
          xvekk4::kClsidXVekK4, xvekk4::kClsidOlePropPage1, xvekk4::kClsidOlePropPage2}) {
        EXPECT_EQ(automation::ParseGuid(FormatGuid(guid)), guid);
    }
    EXPECT_EQ(automation::ParseGuid("{ad1b42de-4fb0-4804-bfd6-59e569f990b6}"),
              xvekk4::kClsidXVekK4);
    for (const char* text :
         {"", "AD1B42DE-4FB0-4804-BFD6-59E569F990B6", "{AD1B42DE-4FB0-4804-BFD6-59E569F990B}",
          "{AD1B42DE+4FB0-4804-BFD6-59E569F990B6}", "{AD1B42DE-4FB0-4804-BFD6-59E569F990BG}"}) {
        EXPECT_FALSE(automation::ParseGuid(text)) << text;
    }
}

}  // namespace
