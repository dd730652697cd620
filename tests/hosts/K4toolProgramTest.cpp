// The built k4tool as a process: what it does before it has a window.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/hosts/ChildProcess.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

extern char** environ;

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
class RunningK4tool {
public:
    explicit RunningK4tool(const std::filesystem::path& temporaryDir, bool hangUpIgnored = false) {
        std::vector<std::string> environment{"TMPDIR=" + temporaryDir.string(),
                                             "QT_QPA_PLATFORM=offscreen"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text = *entry;
            if (!text.starts_with("TMPDIR=") && !text.starts_with("QT_QPA_PLATFORM="))
                environment.emplace_back(text);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(K4TOOL_PROGRAM), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        if (!hangUpIgnored) sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // An ignored signal stays ignored across exec.
        const auto hangUp = std::signal(SIGHUP, hangUpIgnored ? SIG_IGN : SIG_DFL);
        if (posix_spawn(&pid_, K4TOOL_PROGRAM, &actions, &attributes, argv, envp.data()) != 0)
            pid_ = -1;
        std::signal(SIGHUP, hangUp);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningK4tool() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningK4tool(const RunningK4tool&) = delete;
    RunningK4tool& operator=(const RunningK4tool&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int signal) const { kill(pid_, signal); }
    // The wait status once it has ended within `timeout`, else -1.
    int WaitForEnd(std::chrono::milliseconds timeout) {
        for (const auto end = std::chrono::steady_clock::now() + timeout;
             status_ < 0 && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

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
        RunningK4tool k4tool(temporary.path());
        ASSERT_TRUE(k4tool.started());
        ASSERT_TRUE(WaitForWireTrace(temporary.path()));
        k4tool.Signal(signal);
        const int status = k4tool.WaitForEnd(20s);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_FALSE(HoldsWireTrace(temporary.path()));
    }

    const k4test::TempDir temporary;
    RunningK4tool k4tool(temporary.path(), /*hangUpIgnored=*/true);
    ASSERT_TRUE(k4tool.started());
    ASSERT_TRUE(WaitForWireTrace(temporary.path()));
    k4tool.Signal(SIGHUP);
    EXPECT_EQ(k4tool.WaitForEnd(1s), -1);  // still running
    k4tool.Signal(SIGTERM);
    const int status = k4tool.WaitForEnd(20s);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
