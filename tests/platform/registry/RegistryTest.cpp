#include "platform/registry/Registry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/RegistryLayout.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::registry::DamagedRegistryError;
using platform::registry::ParseRegistry;
using platform::registry::RegistryFile;
using platform::registry::RegistryTree;

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(RegistryTree, KeysMatchWithoutCaseAndATreeGoesWithEverythingBelowIt) {
    RegistryTree tree;
    tree.Set("CLSID\\{A}", "control");
    tree.Set("CLSID\\{A}\\InprocServer32", "/lib/a.so");
    tree.Set("CLSID\\{A}\\InprocServer32\\ThreadingModel", "Apartment");
    tree.Set("CLSID\\{A}2", "a neighbour with the same start");
    tree.Set("clsid\\{a}", "control, renamed");

    EXPECT_EQ(tree.Get("Clsid\\{a}\\inprocserver32"), "/lib/a.so");
    EXPECT_EQ(tree.entries().size(), 4u);
    EXPECT_EQ(tree.entries().begin()->first, "CLSID\\{A}") << "a key keeps its first spelling";

    EXPECT_EQ(tree.RemoveTree("clsid\\{A}"), 3u);
    EXPECT_EQ(tree.entries().size(), 1u);
    EXPECT_EQ(tree.Get("CLSID\\{A}2"), "a neighbour with the same start");
}

TEST(RegistryTree, RefusesKeysAndValuesTheFileCannotHoldAndChangesNothing) {
    RegistryTree tree;
    for (const std::string_view key : {"", "a=b", "\\a", "a\\", "a\\\\b", "a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(tree.Set(key, "v"), std::invalid_argument);
    }
    EXPECT_THROW(tree.Set("a", "one\ntwo"), std::invalid_argument);
    EXPECT_THROW(tree.Set("a", std::string_view("nul\0", 4)), std::invalid_argument);
    EXPECT_TRUE(tree.empty());
}

TEST(RegistryText, FormatsAndParsesBackTheSameTree) {
    RegistryTree tree;
    tree.Set("XVEKK4.XVekK4Ctrl.1\\CLSID", "{AD1B42DE-4FB0-4804-BFD6-59E569F990B6}");
    tree.Set("CLSID\\{X}\\ToolboxBitmap32", "/path with spaces/lib=x.so, 1");
    tree.Set("CLSID\\{X}\\Control", "");
    const std::string text = FormatRegistry(tree);
    EXPECT_EQ(text.substr(0, text.find('\n')), platform::registry::kRegistryHeader);
    EXPECT_EQ(ParseRegistry(text, "t"), tree);
    EXPECT_EQ(ParseRegistry(text + "# a comment\n\n", "t"), tree);
    EXPECT_TRUE(ParseRegistry("", "t").empty());
}

struct DamageCase {
    const char* text;
    std::size_t line;
    const char* reason;
};

TEST(RegistryText, ADamagedFileIsReportedWithItsLineAndNeverReadInPart) {
    const DamageCase cases[] = {
        {"CLSID\\{A}=x\n", 1, "not a registry file"},
        {"VekK4 registry 2\n", 1, "not a registry file"},
        {"a foreign file, cut short", 1, "not a registry file"},
        {"VekK4 registry 1\na=1\nno equals sign\n", 3, "no \"=\""},
        {"VekK4 registry 1\n=value\n", 2, "empty key"},
        {"VekK4 registry 1\na\\\\b=1\n", 2, "empty name"},
        {"VekK4 registry 1\nKey=1\nkey=2\n", 3, "appears twice"},
        {"VekK4 registry 1\na=1\r\n", 2, "CR"},
        {"VekK4 registry 1\na=1\nb=cut sh", 0, "cut short"},
    };
    const k4test::TempDir directory;
    const RegistryFile registry(directory.path() / "registry");
    for (const DamageCase& damage : cases) {
        SCOPED_TRACE(damage.text);
        try {
            ParseRegistry(damage.text, "/x/registry");
            ADD_FAILURE() << "read as well-formed";
        } catch (const DamagedRegistryError& error) {
            EXPECT_EQ(error.line(), damage.line);
            EXPECT_NE(std::string(error.what()).find(damage.reason), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("\"/x/registry\""), std::string::npos);
        }
        // An update neither reads the damaged file in part nor writes over it.
        Write(registry.path(), damage.text);
        EXPECT_THROW(registry.Read(), DamagedRegistryError);
        EXPECT_THROW(registry.Update([](RegistryTree& tree) { tree.Set("new", "1"); }),
                     DamagedRegistryError);
        EXPECT_EQ(Slurp(registry.path()), damage.text);
    }
}

TEST(RegistryFile, UpdateCreatesTheDirectoryAndWritesOnlyWhatChanged) {
    const k4test::TempDir directory;
    const RegistryFile registry(directory.path() / "data" / "VekK4" / "registry");
    EXPECT_TRUE(registry.Read().empty()) << "a missing file is an empty registry";

    registry.Update([](RegistryTree&) {});
    EXPECT_FALSE(std::filesystem::exists(registry.path())) << "nothing changed, nothing written";

    registry.Update([](RegistryTree& tree) { tree.Set("a\\b", "1"); });
    EXPECT_EQ(Slurp(registry.path()), "VekK4 registry 1\na\\b=1\n");
    EXPECT_EQ(std::filesystem::status(registry.path().parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // An edit that throws leaves the file as it was.
    EXPECT_THROW(registry.Update([](RegistryTree& tree) {
        tree.Set("c", "2");
        throw std::runtime_error("edit failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(registry.Read().entries().size(), 1u);
}

TEST(RegistryFile, ProcessesRegisteringAtTheSameTimeKeepEachOthersEntries) {
    const k4test::TempDir directory;
    const RegistryFile registry(directory.path() / "registry");
    constexpr int kProcesses = 4;
    constexpr int kEntriesEach = 25;
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p) {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            int status = 0;
            try {
                for (int i = 0; i < kEntriesEach; ++i) {
                    registry.Update([&](RegistryTree& tree) {
                        tree.Set("Process" + std::to_string(p) + "\\" + std::to_string(i), "x");
                    });
                }
            } catch (...) {
                status = 1;
            }
            _exit(status);
        }
    }
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegistryTree tree = registry.Read();
    EXPECT_EQ(tree.entries().size(), std::size_t{kProcesses * kEntriesEach});
}

TEST(RegistryLayout, FindsTheModuleOfAProgIdThroughItsClass) {
    RegistryTree tree;
    tree.Set(platform::registry::ProgIdKey("XVEKK4.XVekK4Ctrl.1", "CLSID"), "{C}");
    tree.Set(platform::registry::ClassKey("{C}", "InprocServer32"), "/lib/x.so");
    const auto clsid = platform::registry::FindClassOfProgId(tree, "xvekk4.xvekk4ctrl.1");
    ASSERT_EQ(clsid, "{C}");
    EXPECT_EQ(platform::registry::FindInprocServer(tree, *clsid), "/lib/x.so");
    EXPECT_FALSE(platform::registry::FindClassOfProgId(tree, "Other.Thing.1"));
    EXPECT_FALSE(platform::registry::FindInprocServer(tree, "{D}"));
}

TEST(RegistryPath, TheVariableWinsOverTheDataDirectory) {
    const std::string saved = std::getenv("VEKK4_REGISTRY") ? std::getenv("VEKK4_REGISTRY") : "";
    setenv("VEKK4_REGISTRY", "/tmp/r", 1);
    EXPECT_EQ(platform::registry::DefaultRegistryPath(), "/tmp/r");
    setenv("VEKK4_REGISTRY", "", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(platform::registry::DefaultRegistryPath(), "/data/VekK4/registry");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::registry::DefaultRegistryPath(), "/home/u/.local/share/VekK4/registry");
    setenv("VEKK4_REGISTRY", saved.c_str(), 1);
}

}  // namespace
