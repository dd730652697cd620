/*
 * Checks the registry at three levels: the in-memory tree of keys and values, its text form, and
 * the file that Read and Update go through. The file tests work in a temporary directory and
 * compare contents, modes and error texts. Edits reach a file as callbacks: Update hands over the
 * tree and writes the result if it changed. Some cases act on the process itself, by forking,
 * setting the umask or environment variables, or taking steps that need root.
 */
#include "platform/registry/Registry.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/file/FileError.h"
#include "platform/registry/RegistryLayout.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::registry::DamagedRegistryError;
using platform::registry::ParseRegistry;
using platform::registry::RegistryFile;
using platform::registry::RegistryTree;

// Bypasses the registry's own parser, so a test sees the bytes on disk even where Read refuses
// them. A missing file gives "", just like an empty one.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Five Set calls leave four entries, because the last key differs from the first in case alone and
// replaces its value. RemoveTree then takes three: {A}, InprocServer32 and ThreadingModel. The key
// ending in {A}2 stays: sharing the first characters is not enough, a key below the root continues
// with a backslash.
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
    // Each key would be misread from a key=value line: "=" ends the key early, a newline ends the
    // line, and a leading, trailing or doubled backslash leaves a name empty.
    for (const std::string_view key : {"", "a=b", "\\a", "a\\", "a\\\\b", "a\nb"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(tree.Set(key, "v"), std::invalid_argument);
    }
    EXPECT_THROW(tree.Set("a", "one\ntwo"), std::invalid_argument);
    // The explicit length of 4 makes the NUL part of the value; from the literal alone the view
    // would stop after "nul".
    EXPECT_THROW(tree.Set("a", std::string_view("nul\0", 4)), std::invalid_argument);
    EXPECT_TRUE(tree.empty());
}

// A value may contain "=" because the first one on a line divides it and a key cannot hold any. An
// empty value must come back as an entry, not vanish.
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
    // The mask drops the set-id and sticky bits, which a directory may inherit in part from its
    // parent, and leaves the access bits: 0700.
    EXPECT_EQ(std::filesystem::status(registry.path().parent_path()).permissions() &
                  std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // An edit that throws leaves the file as it was.
    EXPECT_THROW(registry.Update([](RegistryTree& tree) {
        // This entry reaches the tree in memory, but the exception leaves Update before anything
        // is written, so a\b remains the file's one entry.
        tree.Set("c", "2");
        throw std::runtime_error("edit failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(registry.Read().entries().size(), 1u);
}

// What Read or Update of `registry` throws: "" when nothing, else the error's text.
std::string Refusal(const std::function<void()>& operation) {
    try {
        operation();
        return "";
    } catch (const std::exception& error) {
        return error.what();
    }
}

// A registry that someone else may have written names code they chose: hosts and
// registrations refuse it, with the file at fault and the reason.
TEST(RegistryFile, ARegistryOthersMayChangeIsRefused) {
    const k4test::TempDir directory;
    // The returned closures refer to the caller's RegistryFile, not to a copy, so it must outlive
    // them. A temporary will do when the closure runs within the same statement.
    const auto read = [](const RegistryFile& registry) { return [&] { registry.Read(); }; };
    const auto update = [](const RegistryFile& registry) {
        return [&] { registry.Update([](RegistryTree& tree) { tree.Set("a", "1"); }); };
    };

    const RegistryFile writable(directory.path() / "writable" / "registry");
    writable.Update([](RegistryTree& tree) { tree.Set("a", "0"); });
    chmod(writable.path().c_str(), 0662);
    const std::string byGroup =
        "refusing \"" + writable.path().string() + "\": group or others may write to it";
    EXPECT_EQ(Refusal(read(writable)), byGroup);
    EXPECT_EQ(Refusal(update(writable)), byGroup);

    // A VekK4 directory that was there before, open to everyone: an update writes nothing.
    const std::filesystem::path open = directory.path() / "open" / "VekK4";
    std::filesystem::create_directories(open);
    // Set by chmod because the umask would take write bits away from a newly created directory.
    chmod(open.c_str(), 0777);
    const RegistryFile inOpen(open / "registry");
    const std::string openDirectory =
        "refusing \"" + open.string() + "\": group or others may write to it";
    EXPECT_EQ(Refusal(update(inOpen)), openDirectory);
    // An update that checked the directory too late would leave something behind here, be it the
    // registry or a helper file.
    EXPECT_TRUE(std::filesystem::is_empty(open));
    Write(inOpen.path(), "VekK4 registry 1\n");
    EXPECT_EQ(Refusal(read(inOpen)), openDirectory);

    // A sticky directory such as /tmp keeps its files to their owners.
    const std::filesystem::path sticky = directory.path() / "tmp";
    std::filesystem::create_directory(sticky);
    // As open as 0777 above; the sticky bit makes the difference, since it stops users from
    // removing or renaming files that others own.
    chmod(sticky.c_str(), 01777);
    const RegistryFile inSticky(sticky / "registry");
    EXPECT_EQ(Refusal(update(inSticky)), "");
    EXPECT_EQ(inSticky.Read().Get("a"), "1");

    if (!k4test::RunningAsRoot()) return;  // files of another user need root
    const std::string other = std::to_string(k4test::kUnprivilegedUid);
    ASSERT_EQ(chown(inSticky.path().c_str(), k4test::kUnprivilegedUid, 0), 0);
    EXPECT_EQ(Refusal(read(inSticky)), "refusing \"" + inSticky.path().string() +
                                           "\": owned by user " + other + ", neither you nor root");
    // Made by another user before the registration made it.
    const std::filesystem::path theirs = directory.path() / "theirs" / "VekK4";
    std::filesystem::create_directories(theirs);
    chmod(theirs.c_str(), 0700);
    ASSERT_EQ(chown(theirs.c_str(), k4test::kUnprivilegedUid, 0), 0);
    EXPECT_EQ(
        Refusal(update(RegistryFile(theirs / "registry"))),
        "refusing \"" + theirs.string() + "\": owned by user " + other + ", neither you nor root");
}

TEST(RegistryFile, TheMachinesRegistryIsRootsAndReadableByEveryone) {
    if (!k4test::RunningAsRoot()) GTEST_SKIP() << "the machine's registry is root's";
    const k4test::TempDir directory;
    // Under this mask a plainly created directory would come out as 0700, so 0755 below shows that
    // PrepareDirectory does not depend on the caller's umask.
    const k4test::UmaskGuard mask(077);
    const RegistryFile machine(directory.path() / "var" / "vekk4" / "registry",
                               platform::registry::RegistryScope::kMachine);
    machine.PrepareDirectory();
    EXPECT_EQ(k4test::ModeOf(machine.path().parent_path()), 0755u);
    machine.Update([](RegistryTree& tree) { tree.Set("a", "1"); });
    EXPECT_EQ(machine.Read().Get("a"), "1");

    // The machine scope accepts root as the sole owner, hence "not root" where the default scope
    // says "neither you nor root".
    ASSERT_EQ(chown(machine.path().c_str(), k4test::kUnprivilegedUid, 0), 0);
    EXPECT_EQ(Refusal([&] { machine.Read(); }),
              "refusing \"" + machine.path().string() + "\": owned by user " +
                  std::to_string(k4test::kUnprivilegedUid) + ", not root");
}

// A registry past the read limit could be read by no host and repaired by no
// unregistration: the update that would make it is refused.
TEST(RegistryFile, AnUpdateThatWouldPassTheReadLimitLeavesTheFileAsItWas) {
    const k4test::TempDir directory;
    const RegistryFile registry(directory.path() / "registry");
    // One entry "filler=..." that leaves 100 bytes below the limit.
    const std::string kept =
        "VekK4 registry 1\nfiller=" + std::string(1024 * 1024 - 125, 'x') + "\n";
    Write(registry.path(), kept);
    // The header line takes 17 bytes, "filler=" 7, the x's 1048451 and the last newline 1:
    // together 1048476, which is 100 below 1048576.
    ASSERT_EQ(std::filesystem::file_size(registry.path()), 1024u * 1024u - 100u);

    registry.Update([](RegistryTree& tree) { tree.Set("small", "fits"); });
    const std::string fitted = Slurp(registry.path());
    try {
        // The small entry took 11 bytes with its newline, leaving 89; this one needs 6 + 200 + 1 =
        // 207. The file must then equal the text saved after the first update, small entry
        // included.
        registry.Update([](RegistryTree& tree) { tree.Set("large", std::string(200, 'v')); });
        ADD_FAILURE() << "written past the limit";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
        EXPECT_NE(std::string(error.what()).find("past the registry's limit of 1048576"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(Slurp(registry.path()), fitted);
    EXPECT_EQ(registry.Read().Get("small"), "fits");
}

// Update must make reading, editing and writing one step towards other processes. If two of them
// started from the same state, the later write would drop the earlier entry. The keys are all
// distinct, so a lost one shows as a count below 4 * 25 = 100.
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
            // Ends the child here, without returning into the rest of the test and without running
            // exit handlers or flushing buffers copied from the parent.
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

// The lookup takes two steps, from ProgID to class and from class to module path. It ignores case,
// and a missing entry at either step gives an empty optional.
TEST(RegistryLayout, FindsTheModuleOfAProgIdThroughItsClass) {
    RegistryTree tree;
    tree.Set(platform::registry::ProgIdKey("XVEKK4.XVekK4Ctrl.1", "CLSID"), "{C}");
    tree.Set(platform::registry::ClassKey("{C}", "InprocServer32"), "/lib/x.so");
    const auto clsid = platform::registry::FindClassOfProgId(tree, "xvekk4.xvekk4ctrl.1");
    // An ASSERT, because the next check dereferences the optional.
    ASSERT_EQ(clsid, "{C}");
    EXPECT_EQ(platform::registry::FindInprocServer(tree, *clsid), "/lib/x.so");
    EXPECT_FALSE(platform::registry::FindClassOfProgId(tree, "Other.Thing.1"));
    EXPECT_FALSE(platform::registry::FindInprocServer(tree, "{D}"));
}

TEST(RegistryPath, TheVariableWinsOverTheDataDirectory) {
    // Copied into a string, since the pointer from getenv may not survive the setenv calls below.
    const std::string saved = std::getenv("VEKK4_REGISTRY") ? std::getenv("VEKK4_REGISTRY") : "";
    setenv("VEKK4_REGISTRY", "/tmp/r", 1);
    EXPECT_EQ(platform::registry::DefaultRegistryPath(), "/tmp/r");
    // An empty variable counts as unset, so the choice falls to XDG_DATA_HOME and, without that,
    // to .local/share under HOME.
    setenv("VEKK4_REGISTRY", "", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(platform::registry::DefaultRegistryPath(), "/data/VekK4/registry");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::registry::DefaultRegistryPath(), "/home/u/.local/share/VekK4/registry");
    setenv("VEKK4_REGISTRY", saved.c_str(), 1);

    const char* machine = std::getenv("VEKK4_MACHINE_REGISTRY");
    const std::string savedMachine = machine ? machine : "";
    setenv("VEKK4_MACHINE_REGISTRY", "/tmp/m", 1);
    EXPECT_EQ(platform::registry::MachineRegistryPath(), "/tmp/m");
    setenv("VEKK4_MACHINE_REGISTRY", "", 1);
    EXPECT_EQ(platform::registry::MachineRegistryPath(), "/var/lib/vekk4/registry");
    setenv("VEKK4_MACHINE_REGISTRY", savedMachine.c_str(), 1);
}

}  // namespace
