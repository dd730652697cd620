// The built k4tool as a process: what it does before it has a window.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/hosts/ChildProcess.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace {

using k4hosttest::RunChild;

// No display and no platform of Qt's in this test process (each test runs in its own).
class WithoutDisplay {
public:
    WithoutDisplay() {
        for (const char* name : kNames)
            unsetenv(name);
    }
    WithoutDisplay(const WithoutDisplay&) = delete;
    WithoutDisplay& operator=(const WithoutDisplay&) = delete;

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
};

// Also without a session's runtime directory (root, su -, containers): nothing but the
// text itself.
TEST(K4toolProgram, PrintsHelpAndVersionWithoutADisplayAndSaysNothingElse) {
    const k4test::IsolatedEnvironment environment;
    const WithoutDisplay noDisplay;
    unsetenv("XDG_RUNTIME_DIR");
    const struct {
        const char* option;
        const char* start;
    } cases[] = {
        {"--help", "Usage: "}, {"-h", "Usage: "}, {"--version", "k4tool 1."}, {"-V", "k4tool 1."}};
    for (const auto& [option, start] : cases) {
        SCOPED_TRACE(option);
        const auto run = RunChild(K4TOOL_PROGRAM, {option});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    // A standard output left closed is lost output, not a number for Qt's files to take.
    const auto closed = RunChild("/bin/sh", {"-c", "exec \"$0\" --help >&-", K4TOOL_PROGRAM});
    EXPECT_EQ(closed.exitStatus, 1);
    EXPECT_EQ(closed.err, "k4tool: cannot write to standard output: Bad file descriptor\n");
}

TEST(K4toolProgram, RefusesToStartWithoutADisplayOrWithArguments) {
    const k4test::IsolatedEnvironment environment;
    const WithoutDisplay noDisplay;
    const auto run = RunChild(K4TOOL_PROGRAM, {});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("k4tool: no display"), std::string::npos) << run.err;

    // A bad command line is a usage error, with a display or without.
    const auto bogusUnseen = RunChild(K4TOOL_PROGRAM, {"--bogus"});
    EXPECT_EQ(bogusUnseen.exitStatus, 2);
    EXPECT_EQ(bogusUnseen.err,
              "k4tool: unknown option '--bogus'\nTry 'k4tool --help' for more information.\n");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto bogus = RunChild(K4TOOL_PROGRAM, {"--bogus"});
    EXPECT_EQ(bogus.exitStatus, 2);
    EXPECT_NE(bogus.err.find("Try 'k4tool --help'"), std::string::npos) << bogus.err;
}

TEST(K4toolProgram, StartsOffscreenOnTheCameraAndShowsItsWindow) {
    const k4test::IsolatedEnvironment environment;
    const k4test::SimulatedCameraOnPort camera(environment, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto run = RunChild(K4TOOL_PROGRAM, {"--quit-when-shown"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "shown\n");
}

// k4tool reads no image file by name as it starts: that would load every image-format
// plugin installed, for pictures that it never reads.
TEST(K4toolProgram, StartsWithoutLoadingImageFormatPlugins) {
    const k4test::IsolatedEnvironment environment;
    const k4test::SimulatedCameraOnPort camera(environment, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LD_DEBUG", "files", 1);  // the loader names every library it opens
    const auto run = RunChild(K4TOOL_PROGRAM, {"--quit-when-shown"});
    unsetenv("LD_DEBUG");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.err.find("platforms/libqoffscreen"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("/imageformats/"), std::string::npos);
}

// k4tool started offscreen in the background, with its temporary files in a directory
// of their own, the termination signals at their defaults, or SIGHUP ignored as nohup
// starts a program.
k4hosttest::ChildSetup K4toolSetup(const std::filesystem::path& temporaryDir,
                                   bool hangUpIgnored = false) {
    return {.environment = {"TMPDIR=" + temporaryDir.string(), "QT_QPA_PLATFORM=offscreen"},
            .ignoredSignals = hangUpIgnored ? std::vector<int>{SIGHUP} : std::vector<int>{}};
}

// Whether `directory` holds a wire monitor's temporary directory.
bool HoldsWireTrace(const std::filesystem::path& directory) {
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().filename().string().starts_with("k4tool-wire-")) return true;
    }
    return false;
}

// Waits until k4tool has made its wire trace, which it does once it catches the signals.
bool WaitForWireTrace(const std::filesystem::path& directory) {
    for (int i = 0; i < 1000 && !HoldsWireTrace(directory); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return HoldsWireTrace(directory);
}

// Ctrl+C, a kill or a closed terminal end k4tool as Quit does, its temporary files
// removed, and then as the signal itself: the shell sees it. One that it was started
// with ignored (nohup) stays ignored.
TEST(K4toolProgram, EndsCleanlyOnATerminationSignalUnlessItWasIgnored) {
    using namespace std::chrono_literals;
    const k4test::IsolatedEnvironment environment;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const k4test::TempDir temporary;
        k4hosttest::RunningChild k4tool(K4TOOL_PROGRAM, {}, K4toolSetup(temporary.path()));
        ASSERT_TRUE(k4tool.started());
        ASSERT_TRUE(WaitForWireTrace(temporary.path()));
        k4tool.Signal(signal);
        const int status = k4tool.WaitForEnd(20s);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(HoldsWireTrace(temporary.path()));
    }

    const k4test::TempDir temporary;
    k4hosttest::RunningChild k4tool(K4TOOL_PROGRAM, {},
                                    K4toolSetup(temporary.path(), /*hangUpIgnored=*/true));
    ASSERT_TRUE(k4tool.started());
    ASSERT_TRUE(WaitForWireTrace(temporary.path()));
    k4tool.Signal(SIGHUP);
    EXPECT_EQ(k4tool.WaitForEnd(1s), -1);  // still running
    k4tool.Signal(SIGTERM);
    const int status = k4tool.WaitForEnd(20s);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
