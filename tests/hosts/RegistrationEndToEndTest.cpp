// The README's registration steps as a user runs them: k4regsvr registers the built
// module, k4ctl then creates the control through its ProgID and the registered
// module's class factory, and k4regsvr -u takes it all back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryLayout.h"
#include "tests/hosts/ChildProcess.h"
#include "tests/hosts/EndToEnd.h"
#include "tests/support/FileHelpers.h"

namespace {

using k4hosttest::ChildResult;
using k4hosttest::K4ctlRun;
using k4hosttest::RunChild;
using k4hosttest::RunK4ctlJson;

constexpr const char* kNotRegistered = "is not registered; using the module k4ctl was built with";

// Counts occurrences of `part`, overlapping ones included, because the search resumes one
// character after each hit: "aa" is found twice in "aaa". The tests use it to tell a notice given
// once from one repeated.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Gives each test a registry path below its own directory and passes it on through the
// environment, which the k4regsvr and k4ctl children inherit. The file does not exist until a test
// or a child makes it.
class Registration : public k4hosttest::K4ctlOnK4sim {
protected:
    void SetUp() override {
        // The base fixture is set up first; only the registry variable is added here.
        K4ctlOnK4sim::SetUp();
        setenv("VEKK4_REGISTRY", registry_.c_str(), 1);
    }
    void TearDown() override { unsetenv("VEKK4_REGISTRY"); }

    static ChildResult K4regsvr(const std::vector<std::string>& arguments) {
        return RunChild(K4REGSVR_PROGRAM, arguments);
    }
    // Reads the file anew on each call, so it shows what a child has just written. A file that was
    // never made reads as an empty tree, which the test with closed output relies on.
    platform::registry::RegistryTree Registry() const {
        return platform::registry::RegistryFile(registry_).Read();
    }

    // `environment_` comes from the base class and is constructed before this member, so its root
    // can be used here.
    std::filesystem::path registry_ = environment_.root() / "share" / "VekK4" / "registry";
};

TEST_F(Registration, AControlCreatedThroughTheProgIdWorksAsTheBuiltInOne) {
    const std::vector<std::string> calls = {"ComPort=1", "BlackLevel=7", "BlackLevel",
                                            "GetIsOnline"};
    // With nothing registered, k4ctl falls back to the module it was built with and says so once.
    // These lines are the reference for the run through the ProgID.
    const K4ctlRun builtIn = RunK4ctlJson(calls);
    ASSERT_EQ(builtIn.exitStatus, 0) << builtIn.err;
    EXPECT_EQ(Count(builtIn.err, kNotRegistered), 1u) << builtIn.err;

    const ChildResult registered = K4regsvr({"-s", XVEKK4_MODULE});
    ASSERT_EQ(registered.exitStatus, 0) << registered.err;
    EXPECT_EQ(registered.out, "") << "-s is silent on success";
    const K4ctlRun byProgId = RunK4ctlJson(calls);
    EXPECT_EQ(byProgId.exitStatus, 0) << byProgId.err;
    // The missing notice is what shows that the registration was used; equal lines alone would
    // also come from the fallback.
    EXPECT_EQ(byProgId.err, "");
    EXPECT_EQ(byProgId.lines, builtIn.lines);

    const ChildResult removed = K4regsvr({"-u", XVEKK4_MODULE});
    ASSERT_EQ(removed.exitStatus, 0) << removed.err;
    // Without `-s` a success is told on standard output, here with the name of the entry point
    // that was called.
    EXPECT_NE(removed.out.find("DllUnregisterServer"), std::string::npos) << removed.out;
    // Unregistration has to take back every key the registration wrote, not only the ProgID, or
    // the tree would not be empty.
    EXPECT_TRUE(Registry().empty());
    EXPECT_EQ(Count(RunK4ctlJson(calls).err, kNotRegistered), 1u);
}

TEST_F(Registration, TheRegisteredModuleIsTheOneThatServes) {
    // A copy of the module elsewhere, as an installation would have it.
    const std::filesystem::path copy = environment_.root() / "lib" / "libXVekK4.so";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(XVEKK4_MODULE, copy);
    ASSERT_EQ(K4regsvr({"-s", copy.string()}).exitStatus, 0);

    const ChildResult version = RunChild(K4CTL_PROGRAM, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_NE(version.out.find("XVekK4 ActiveX Control Module 1.0.1.3"), std::string::npos)
        << version.out;
    // The built module and its copy hold the same code, so only the path in the version text tells
    // which of them was loaded.
    EXPECT_NE(version.out.find(copy.string() + " (registered as XVEKK4.XVekK4Ctrl.1)"),
              std::string::npos)
        << version.out;

    const K4ctlRun run = RunK4ctlJson({"BlackLevel=9", "BlackLevel"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(Registration, ADamagedRegistryIsReportedAndNoControlIsCreated) {
    std::filesystem::create_directories(registry_.parent_path());
    std::ofstream(registry_) << "VekK4 registry 1\nXVEKK4.XVekK4Ctrl.1\n";
    const K4ctlRun run = RunK4ctlJson({"BlackLevel"});
    // Unlike a missing registration, a damaged registry does not lead to the built-in module: the
    // run ends with status 3, as when no control can be created.
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.err.find("damaged registry file \"" + registry_.string() + "\": line 2"),
              std::string::npos)
        << run.err;
}

// A registered module built from other headers is refused with a message, before its
// class factory is touched (the test modules abort when it is).
TEST_F(Registration, AModuleBuiltFromOtherHeadersIsRefusedBeforeItIsUsed) {
    // A genuine registration supplies the ProgID and the class id; the cases below then exchange
    // nothing but the module's path.
    ASSERT_EQ(K4regsvr({"-s", XVEKK4_MODULE}).exitStatus, 0);
    const struct {
        const char* module;
        const char* says;
    } kCases[] = {
        {OTHER_HEADERS_MODULE, "(interface 00000000000000000000000000000000)"},
        {UNVERSIONED_MODULE, "(it gives no interface version)"},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.module);
        platform::registry::RegistryFile(registry_).Update(
            [&](platform::registry::RegistryTree& tree) {
                // The ProgID is known to be there after the registration asserted above, so the
                // result can be dereferenced. The id is held in a string of its own before the
                // tree is changed.
                const std::string clsid =
                    *platform::registry::FindClassOfProgId(tree, "XVEKK4.XVekK4Ctrl.1");
                // Writing the path straight into the tree registers the test module without
                // running any code of it, so a refusal can come only from the k4ctl run that
                // follows. Each case overwrites the path left by the one before.
                tree.Set(platform::registry::ClassKey(clsid, platform::registry::kInprocServer),
                         test.module);
            });
        const K4ctlRun run = RunK4ctlJson({"BlackLevel"});
        EXPECT_EQ(run.exitStatus, 3) << run.err;
        const std::string expected = "the registered module \"" + std::string(test.module) +
                                     "\" was built from other headers " + test.says;
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("register the module of this installation"), std::string::npos);
    }
}

// One k4regsvr command line with its expected end. `what` only labels the case in a failure, and
// `message` is a part of standard error, not the whole of it.
struct ToolCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitStatus;
    const char* message;
};

TEST_F(Registration, K4regsvrExitsWithWhatWentWrong) {
    const std::filesystem::path blocked = environment_.root() / "blocked";
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // child looks at it. The file serves twice: first as a false parent directory, then as a
    // damaged registry.
    std::ofstream(blocked) << "a file where the registry's directory would be";
    // The status tells how far k4regsvr got: 2 for a command line it refuses, 3 for a module it
    // cannot load, 4 for a library that loads but lacks the entry point. Status 5, for a
    // registration that itself fails, is tested after the loop.
    const ToolCase cases[] = {
        {"no module", {}, 2, "one MODULE expected\nTry 'k4regsvr --help'"},
        {"two modules", {"a.so", "b.so"}, 2, "one MODULE expected"},
        {"an unknown option", {"--bogus", XVEKK4_MODULE}, 2, "unknown option '--bogus'\nTry"},
        {"a missing module", {"/nonexistent/libXVekK4.so"}, 3, "cannot load"},
        {"a library without the entry point", {VEKK4COMM_MODULE}, 4, "no entry point"},
    };
    for (const ToolCase& test : cases) {
        SCOPED_TRACE(test.what);
        const ChildResult result = K4regsvr(test.arguments);
        EXPECT_EQ(result.exitStatus, test.exitStatus);
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    }
    // The registry's parent is a regular file, so its directory cannot be made, not even by root.
    // Taking away permissions would not stop root.
    setenv("VEKK4_REGISTRY", (blocked / "registry").c_str(), 1);
    const ChildResult failed = K4regsvr({"-s", XVEKK4_MODULE});
    EXPECT_EQ(failed.exitStatus, 5);
    EXPECT_NE(failed.err.find("0x80040200 (SELFREG_E_TYPELIB)"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("Not a directory"), std::string::npos) << "the reason";

    // A damaged registry is named as such, and stays as it was.
    setenv("VEKK4_REGISTRY", blocked.c_str(), 1);
    const ChildResult damaged = K4regsvr({"-s", XVEKK4_MODULE});
    EXPECT_EQ(damaged.exitStatus, 5);
    EXPECT_NE(damaged.err.find("damaged registry file \"" + blocked.string() + "\": line 1"),
              std::string::npos)
        << damaged.err;
    // The text written at the start is 46 characters long, so an unchanged size shows that the
    // failed registration did not replace the file.
    EXPECT_EQ(std::filesystem::file_size(blocked), 46u);
}

TEST_F(Registration, K4regsvrFollowsTheOptionConventions) {
    const ChildResult version = K4regsvr({"-V"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, "k4regsvr 1.0.1.3\n");
    // The long and short spellings are compared with each other, so they cannot drift apart.
    EXPECT_EQ(K4regsvr({"--version"}).out, version.out);
    const ChildResult help = K4regsvr({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: k4regsvr [-u] [-s] [--machine] MODULE\n")) << help.out;
    EXPECT_EQ(K4regsvr({"-h"}).out, help.out);

    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // `/dev/full` accepts being opened and fails each write with "No space left on device", so
        // the loss shows only if the program checks its output.
        const ChildResult lost = RunChild(
            "/bin/sh", {"-c", std::string(K4REGSVR_PROGRAM) + ' ' + option + " >/dev/full"});
        EXPECT_EQ(lost.exitStatus, 1);
        EXPECT_NE(lost.err.find("No space left on device"), std::string::npos) << lost.err;
    }
    // A standard output left closed is lost output, not a number for the registry file
    // to take: what would be told of is not done.
    for (const char* argument : {"--version", XVEKK4_MODULE}) {
        SCOPED_TRACE(argument);
        // A newly opened file gets the lowest free descriptor. With 1 closed, the registry file
        // could get it and receive the messages meant for standard output.
        const ChildResult closed =
            RunChild("/bin/sh", {"-c", "exec \"$0\" \"$1\" >&-", K4REGSVR_PROGRAM, argument});
        EXPECT_EQ(closed.exitStatus, 1);
        EXPECT_EQ(closed.err, "k4regsvr: cannot write to standard output: Bad file descriptor\n");
        // For the module argument this shows that output is checked before anything is registered.
        EXPECT_TRUE(Registry().empty());
    }
}

// Copies the built module to `file` (a path below the test's directory).
std::filesystem::path CopyModule(const std::filesystem::path& file) {
    // `copy_file` makes no directories and throws when the target exists, so the parents are made
    // here and each caller must give a path not used before.
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::copy_file(XVEKK4_MODULE, file);
    return file;
}

// A registered module that someone else may have changed, or that is no regular file,
// is loaded by no host; k4regsvr refuses to load it too. Each refusal names the file
// and the reason, and none of them waits.
TEST_F(Registration, ModulesOthersMayChangeOrThatAreNoRegularFileAreNotLoaded) {
    // `spoil` changes the module after it was registered, `reason` is the end of the expected
    // refusal, and `needsRoot` marks a change that only root can make.
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        const char* reason;
        bool needsRoot;
    };
    // Opening a FIFO to read normally blocks until a writer comes, so that case would hang a host
    // that opened the file before looking at its type. The result of `chown` is named only to
    // quiet the warning about ignoring it; the refusal checked later shows whether it worked.
    const Case cases[] = {
        {"writable by others", [](const auto& module) { chmod(module.c_str(), 0666); },
         "group or others may write to it", false},
        {"a FIFO",
         [](const auto& module) {
             std::filesystem::remove(module);
             mkfifo(module.c_str(), 0644);
         },
         "not a regular file", false},
        {"another user's",
         [](const auto& module) {
             [[maybe_unused]] const int ignored =
                 chown(module.c_str(), k4test::kUnprivilegedUid, k4test::kUnprivilegedUid);
         },
         "owned by user 65534, neither you nor root", true},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.needsRoot && !k4test::RunningAsRoot()) continue;  // another user's file
        // Each case gets a directory of its own, `lib0`, `lib1` and so on, since the copy would
        // fail on a file left by an earlier case.
        const std::filesystem::path module =
            CopyModule(environment_.root() / ("lib" + std::to_string(index++)) / "libXVekK4.so");
        // The registration has to come before the spoiling, because k4regsvr refuses a spoiled
        // module, as the end of the loop checks.
        ASSERT_EQ(K4regsvr({"-s", module.string()}).exitStatus, 0);
        test.spoil(module);
        const std::string refusal = "refusing \"" + module.string() + "\": " + test.reason;

        const K4ctlRun run = RunK4ctlJson({"BlackLevel"});
        // A refused module is not replaced by the built-in one: the run ends without a control.
        EXPECT_EQ(run.exitStatus, 3);
        EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
        const ChildResult registered = K4regsvr({"-s", module.string()});
        EXPECT_EQ(registered.exitStatus, 3);
        EXPECT_NE(registered.err.find(refusal), std::string::npos) << registered.err;
    }
}

TEST_F(Registration, ARegistryOthersMayChangeNamesNoModuleToLoad) {
    ASSERT_EQ(K4regsvr({"-s", XVEKK4_MODULE}).exitStatus, 0);
    // Mode 0646 lets others write but not the group, so the right of others alone must be enough
    // for a refusal. The module is left as it was, and the message has to name the registry
    // instead.
    chmod(registry_.c_str(), 0646);
    const K4ctlRun run = RunK4ctlJson({"BlackLevel"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(
        run.err.find("refusing \"" + registry_.string() + "\": group or others may write to it"),
        std::string::npos)
        << run.err;
}

// The registry keeps a module path as the bytes of its file name, whatever they are;
// a line break is the one thing it cannot hold.
TEST_F(Registration, AModulePathIsTakenAsTheBytesGiven) {
    // The byte E9 is an e with acute accent in Latin-1 and is not valid UTF-8 here, so any
    // conversion on the way to the registry or back would change the path.
    const std::filesystem::path latin1 =
        CopyModule(environment_.root() / "caf\xE9" / "libXVekK4.so");
    const ChildResult registered = K4regsvr({"-s", latin1.string()});
    ASSERT_EQ(registered.exitStatus, 0) << registered.err;
    const auto clsid = platform::registry::FindClassOfProgId(Registry(), "XVEKK4.XVekK4Ctrl.1");
    // Ends the test if the class is missing, before the next line dereferences it.
    ASSERT_TRUE(clsid);
    EXPECT_EQ(platform::registry::FindInprocServer(Registry(), *clsid), latin1);
    const ChildResult version = RunChild(K4CTL_PROGRAM, {"--version"});
    EXPECT_NE(version.out.find(latin1.string() + " (registered as"), std::string::npos)
        << version.out;

    // The registry is made of lines, so a path with a line feed would be cut in two. The copy
    // itself is a valid file.
    const std::filesystem::path broken =
        CopyModule(environment_.root() / "line\nfeed" / "libXVekK4.so");
    const ChildResult refused = K4regsvr({"-s", broken.string()});
    // Status 5 and not 3: the module was loaded, and it is the registration that failed.
    EXPECT_EQ(refused.exitStatus, 5);
    // The message shows the line feed as a backslash and an n, so it stays on one line itself.
    EXPECT_NE(refused.err.find("line\\nfeed/libXVekK4.so\" holds a line break"), std::string::npos)
        << refused.err;
}

// Registering into a registry close to the read limit would leave a file that no host
// and no unregistration can read: it is refused, and the file stays as it was.
TEST_F(Registration, ARegistrationThatWouldPassTheLimitIsRefused) {
    std::filesystem::create_directories(registry_.parent_path());
    // The 25 bytes taken off are the header with its line feed (17), `filler=` (7) and the last
    // line feed (1). The file is then 1,047,609 bytes long, 967 below the limit of 1,048,576, and
    // a registration does not fit.
    const std::string full = "VekK4 registry 1\nfiller=" + std::string(1'047'609 - 25, 'x') + "\n";
    std::ofstream(registry_, std::ios::binary) << full;
    ASSERT_EQ(std::filesystem::file_size(registry_), 1'047'609u);

    const ChildResult refused = K4regsvr({"-s", XVEKK4_MODULE});
    EXPECT_EQ(refused.exitStatus, 5);
    EXPECT_NE(refused.err.find("too close to its limit of 1048576"), std::string::npos)
        << refused.err;
    EXPECT_EQ(std::filesystem::file_size(registry_), 1'047'609u);
    // The file is still readable and registers nothing, so the run succeeds with the built-in
    // module.
    EXPECT_EQ(RunK4ctlJson({"BlackLevel"}).exitStatus, 0) << "the registry can still be read";

    // Opening the stream empties the file first, so these few bytes replace the filler and
    // unregistration meets a registry it cannot parse.
    std::ofstream(registry_, std::ios::binary) << "damaged\n";
    const ChildResult unregistered = K4regsvr({"-u", XVEKK4_MODULE});
    EXPECT_EQ(unregistered.exitStatus, 5);
    EXPECT_NE(unregistered.err.find("the type library could not be unregistered"),
              std::string::npos)
        << unregistered.err;
}

// What the package's scripts do: register the installed module for every user, whose own
// registration still wins.
TEST_F(Registration, TheMachineWideRegistrationServesEveryUserAfterTheirOwn) {
    if (!k4test::RunningAsRoot()) GTEST_SKIP() << "the machine-wide registry is root's";
    const std::filesystem::path machine = environment_.root() / "var" / "vekk4" / "registry";
    // Points the machine-wide registry into the test's directory, so that a run as root leaves the
    // real one alone.
    setenv("VEKK4_MACHINE_REGISTRY", machine.c_str(), 1);
    const std::filesystem::path installed =
        CopyModule(environment_.root() / "usr" / "libXVekK4.so");

    const ChildResult registered = K4regsvr({"--machine", "-s", installed.string()});
    ASSERT_EQ(registered.exitStatus, 0) << registered.err;
    EXPECT_EQ(registered.out, "");
    EXPECT_FALSE(std::filesystem::exists(registry_)) << "the user's registry is not touched";
    // Root writes the file, but every user's hosts must read it: hence read for all on the file
    // and search for all on its directory, with writing left to the owner.
    EXPECT_EQ(k4test::ModeOf(machine), 0644u);
    EXPECT_EQ(k4test::ModeOf(machine.parent_path()), 0755u);
    const K4ctlRun run = RunK4ctlJson({"BlackLevel=9", "BlackLevel"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no notice of a missing registration";
    EXPECT_NE(RunChild(K4CTL_PROGRAM, {"--version"}).out.find(installed.string() + " (registered"),
              std::string::npos);

    // Both registrations exist from here on, and the path in the version text shows that the
    // user's own is taken first. It is removed again before the machine-wide one, so each removal
    // is seen to touch its own registry.
    const std::filesystem::path own = CopyModule(environment_.root() / "home" / "libXVekK4.so");
    ASSERT_EQ(K4regsvr({"-s", own.string()}).exitStatus, 0);
    EXPECT_NE(RunChild(K4CTL_PROGRAM, {"--version"}).out.find(own.string() + " (registered"),
              std::string::npos);
    ASSERT_EQ(K4regsvr({"-u", "-s", own.string()}).exitStatus, 0);

    const ChildResult removed = K4regsvr({"--machine", "-u", "-s", installed.string()});
    ASSERT_EQ(removed.exitStatus, 0) << removed.err;
    EXPECT_TRUE(platform::registry::RegistryFile(machine).Read().empty());
    // With both registrations gone, the fallback and its notice are back.
    EXPECT_EQ(Count(RunK4ctlJson({"BlackLevel"}).err, kNotRegistered), 1u);
    // `TearDown` clears only the user's registry variable, so this one is taken back here.
    unsetenv("VEKK4_MACHINE_REGISTRY");
}

}  // namespace
