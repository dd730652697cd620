/*
 * Runs registration and unregistration against a registry file in a temporary directory and
 * compares the entries that result. The fixture first fills the file with entries of other
 * modules, so a test can show both what was added and that nothing else was touched. Each call
 * reports a status, and the outcome is then read back from the file. Failing calls must leave the
 * file as it was. A separate test pins the text form of the module's identifiers, which the
 * registry keys are built from.
 */
#include "module/ModuleRegistration.h"

#include <string>
#include <utility>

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
    // Shares the library's own key and differs only in version, so unregistration may remove
    // version 1.0 beneath that key but not the key with everything in it.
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
    // Must follow directory_, whose path it uses; in this order the directory also outlives the
    // registry object.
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
    // Numbers are stored as decimal text: 0x20191 is entered as "131473".
    EXPECT_EQ(value(ClassKey(kControl, "MiscStatus\\1")), std::to_string(0x20191));
    EXPECT_EQ(value(ClassKey(kControl, "ToolboxBitmap32")), kModule.string() + ", 1");
    EXPECT_EQ(value(ClassKey(kControl, "TypeLib")), kLibrary);
    EXPECT_EQ(value(ClassKey(kControl, "Version")), "1.0");
    // Get returns an empty optional for an absent key, so this demands that the key does not exist
    // at all.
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
    // Registering again must overwrite the same entries. Any extra entry from the second run would
    // survive the single unregistration and show up in the comparison.
    ASSERT_EQ(xvekk4::RegisterServer(registry_, kModule), automation::kSOk) << "twice is once";
    ASSERT_EQ(xvekk4::UnregisterServer(registry_), automation::kSOk);
    // Compares complete trees, so a leftover entry and a foreign entry lost by mistake both fail.
    EXPECT_EQ(Read(), ForeignEntries());
    ASSERT_EQ(xvekk4::UnregisterServer(registry_), automation::kSOk) << "and again: no error";
}

// The type library is registered before any class, so a failure there stops the work with the
// registry unchanged and no half-registered control.
TEST_F(ModuleRegistration, ATypeLibraryThatCannotBeRegisteredRegistersNoClass) {
    // The registry cannot hold a path with a line feed: the first step fails.
    EXPECT_EQ(xvekk4::RegisterServer(registry_, "/opt/new\nline/libXVekK4.so"),
              automation::kSelfRegETypeLib);
    EXPECT_EQ(Read(), ForeignEntries());
}

TEST_F(ModuleRegistration, ADamagedRegistryFailsBothWaysAndStaysAsItIs) {
    // Ten bytes are too few for the entries written by SetUp, so the file no longer reads as a
    // registry. The size check at the end shows that neither call replaced it with a fresh one,
    // which would have lost the other modules' entries.
    std::filesystem::resize_file(registry_.path(), 10);  // cut short
    EXPECT_EQ(xvekk4::RegisterServer(registry_, kModule), automation::kSelfRegETypeLib);
    EXPECT_EQ(xvekk4::UnregisterServer(registry_), automation::kSelfRegETypeLib);
    EXPECT_EQ(std::filesystem::file_size(registry_.path()), 10u);
}

}  // namespace

namespace {

TEST(ModuleIdentifiers, KeepTheirRegistrySpellingAndParseBack) {
    // Hosts and registries store these: they never change.
    const std::pair<automation::Guid, const char*> fixed[] = {
        {xvekk4::kLibidXVekK4Lib, "{F1F919B1-19AC-4080-B19E-48D761BF522E}"},
        {xvekk4::kIidDXVekK4, "{798706E2-0CE3-4E12-961A-F0072A8BD6CF}"},
        {xvekk4::kIidDXVekK4Events, "{86232512-1F68-4311-A5B6-6A38DFEEE5FE}"},
        {xvekk4::kClsidXVekK4, "{AD1B42DE-4FB0-4804-BFD6-59E569F990B6}"},
        {xvekk4::kClsidOlePropPage1, "{5EE32DF5-28EE-4CC8-B8C6-7C2E95116852}"},
        {xvekk4::kClsidOlePropPage2, "{F21B012F-7367-4EF8-A72A-2ABE9C5856EF}"},
        {xvekk4::kIidClassFactory, "{E71953F1-15AA-43CF-BC2F-BF4529FD1DA0}"},
    };
    // Checks both directions, since formatting and parsing with the same mistake would still agree
    // with each other but not with the fixed text.
    for (const auto& [guid, text] : fixed) {
        EXPECT_EQ(FormatGuid(guid), text);
        EXPECT_EQ(automation::ParseGuid(text), guid);
    }
    EXPECT_EQ(automation::FormatUuid(xvekk4::kClsidXVekK4), "AD1B42DE-4FB0-4804-BFD6-59E569F990B6");
    // Parsing accepts lower case, although formatting writes upper case.
    EXPECT_EQ(automation::ParseGuid("{ad1b42de-4fb0-4804-bfd6-59e569f990b6}"),
              xvekk4::kClsidXVekK4);
    // Each text breaks one rule: empty, no braces, a last group of 11 digits where 12 are needed,
    // a plus sign in place of a hyphen, and a G among the hex digits at the correct length.
    for (const char* text :
         {"", "AD1B42DE-4FB0-4804-BFD6-59E569F990B6", "{AD1B42DE-4FB0-4804-BFD6-59E569F990B}",
          "{AD1B42DE+4FB0-4804-BFD6-59E569F990B6}", "{AD1B42DE-4FB0-4804-BFD6-59E569F990BG}"}) {
        EXPECT_FALSE(automation::ParseGuid(text)) << text;
    }
}

}  // namespace
