// The README's registration steps as a user runs them: k4regsvr registers the built
// module, k4ctl then creates the control through its ProgID and the registered
// module's class factory, and k4regsvr -u takes it all back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/Registry.h"
#include "platform/registry/RegistryLayout.h"
#include "tests/hosts/ChildProcess.h"
#include "tests/hosts/EndToEnd.h"

namespace {

using k4hosttest::ChildResult;
using k4hosttest::K4ctlRun;
using k4hosttest::RunChild;
using k4hosttest::RunK4ctlJson;

constexpr const char* kNotRegistered = "is not registered; using the module k4ctl was built with";

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class Registration : public k4hosttest::K4ctlOnK4sim {
protected:
    void SetUp() override {
        K4ctlOnK4sim::SetUp();
        setenv("VEKK4_REGISTRY", registry_.c_str(), 1);
    }
    void TearDown() override { unsetenv("VEKK4_REGISTRY"); }

    static ChildResult K4regsvr(const std::vector<std::string>& arguments) {
        return RunChild(K4REGSVR_PROGRAM, arguments);
    }
    platform::registry::RegistryTree Registry() const {
        return platform::registry::RegistryFile(registry_).Read();
    }

    std::filesystem::path registry_ = environment_.root() / "share" / "VekK4" / "registry";
};

TEST_F(Registration, AControlCreatedThroughTheProgIdWorksAsTheBuiltInOne) {
    const std::vector<std::string> calls = {"ComPort=1", "BlackLevel=7", "BlackLevel",
                                            "GetIsOnline"};
    const K4ctlRun builtIn = RunK4ctlJson(calls);
    ASSERT_EQ(builtIn.exitStatus, 0) << builtIn.err;
    EXPECT_EQ(Count(builtIn.err, kNotRegistered), 1u) << builtIn.err;

    const ChildResult registered = K4regsvr({"-s", XVEKK4_MODULE});
    ASSERT_EQ(registered.exitStatus, 0) << registered.err;
    EXPECT_EQ(registered.out, "") << "-s is silent on success";
    const K4ctlRun byProgId = RunK4ctlJson(calls);
    EXPECT_EQ(byProgId.exitStatus, 0) << byProgId.err;
    EXPECT_EQ(byProgId.err, "");
    EXPECT_EQ(byProgId.lines, builtIn.lines);

    const ChildResult removed = K4regsvr({"-u", XVEKK4_MODULE});
    ASSERT_EQ(removed.exitStatus, 0) << removed.err;
    EXPECT_NE(removed.out.find("DllUnregisterServer"), std::string::npos) << removed.out;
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
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_NE(run.err.find("damaged registry file \"" + registry_.string() + "\": line 2"),
              std::string::npos)
        << run.err;
}

// A registered module built from other headers is refused with a message, before its
// class factory is touched (the test modules abort when it is).
TEST_F(Registration, AModuleBuiltFromOtherHeadersIsRefusedBeforeItIsUsed) {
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
                const std::string clsid =
                    *platform::registry::FindClassOfProgId(tree, "XVEKK4.XVekK4Ctrl.1");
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

struct ToolCase {
    const char* what;
    std::vector<std::string> arguments;
    int exitStatus;
    const char* message;
};

TEST_F(Registration, K4regsvrExitsWithWhatWentWrong) {
    const std::filesystem::path blocked = environment_.root() / "blocked";
    std::ofstream(blocked) << "a file where the registry's directory would be";
    const ToolCase cases[] = {
        {"no module", {}, 1, "one MODULE expected"},
        {"a missing module", {"/nonexistent/libXVekK4.so"}, 3, "cannot load"},
        {"a library without the entry point", {VEKK4COMM_MODULE}, 4, "no entry point"},
    };
    for (const ToolCase& test : cases) {
        SCOPED_TRACE(test.what);
        const ChildResult result = K4regsvr(test.arguments);
        EXPECT_EQ(result.exitStatus, test.exitStatus);
        EXPECT_NE(result.err.find(test.message), std::string::npos) << result.err;
    }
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
    EXPECT_EQ(std::filesystem::file_size(blocked), 46u);
}

}  // namespace
