// The built k4tool as a process: what it does before it has a window.
#include <cstdlib>
#include <string>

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

}  // namespace
