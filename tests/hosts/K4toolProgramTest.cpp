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

TEST(K4toolProgram, PrintsHelpAndVersionWithoutADisplay) {
    const k4test::IsolatedEnvironment environment;
    const WithoutDisplay noDisplay;
    const auto help = RunChild(K4TOOL_PROGRAM, {"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Usage: "), std::string::npos) << help.out;
    const auto version = RunChild(K4TOOL_PROGRAM, {"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_NE(version.out.find("k4tool 1."), std::string::npos) << version.out;
}

TEST(K4toolProgram, RefusesToStartWithoutADisplayOrWithArguments) {
    const k4test::IsolatedEnvironment environment;
    const WithoutDisplay noDisplay;
    const auto run = RunChild(K4TOOL_PROGRAM, {});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("k4tool: no display"), std::string::npos) << run.err;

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
