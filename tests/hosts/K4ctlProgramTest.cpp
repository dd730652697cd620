// The built k4ctl as a user's script runs it: a process with --json against k4sim,
// also a process, serving COM1 on a pseudo-terminal in an isolated port directory.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonValue>

#include "platform/profile/PrivateProfile.h"
#include "tests/hosts/ChildProcess.h"
#include "tests/hosts/EndToEnd.h"
#include "tests/support/FileHelpers.h"

namespace {

using k4hosttest::CallLine;
using k4hosttest::EndLine;
using k4hosttest::K4ctlRun;
using k4hosttest::RunK4ctlJson;
using K4ctlProgram = k4hosttest::K4ctlOnK4sim;
using platform::profile::ControlProfileFile;
using platform::profile::GetPrivateProfileString;
using platform::profile::WritePrivateProfileString;

TEST_F(K4ctlProgram, AValueBeyondShortIsTheBindingsOverflowAndNeverSetsItsLow16Bits) {
    // 65636 is 100 + 65536.
    const K4ctlRun run =
        RunK4ctlJson({"--keep-going", "ComPort=1", "BlackLevel=65636", "BlackLevel"});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const QJsonObject failed = CallLine(run, 1).value_or(QJsonObject());
    const QJsonObject error{{"scode", "0x8002000A"},
                            {"description", failed.value("error").toObject().value("description")},
                            {"source", QJsonValue::Null}};
    EXPECT_EQ(
        failed,
        (QJsonObject{{"i", 1}, {"call", "BlackLevel=65636"}, {"kind", "put"}, {"error", error}}));
    EXPECT_NE(CallLine(run, 2).value_or(QJsonObject()).value("result"), QJsonValue(100));
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), EndLine(3, 1, 1));
}

TEST_F(K4ctlProgram, AUsageErrorRunsNothingAndExitsWith2) {
    const K4ctlRun run = RunK4ctlJson({"ComPort=1", "BlackLevel=5", "NoSuchMember"});
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.lines, std::vector<QJsonObject>{EndLine(0, 1, 2)});
    EXPECT_NE(run.err.find("NoSuchMember"), std::string::npos) << run.err;
}

// The full control reads its profile when it is created, the control without windows
// never does; without a display --windows runs on the offscreen platform.
TEST_F(K4ctlProgram, WindowsCreatesTheFullControlAsTheProfileHasIt) {
    if (!K4CTL_HAS_WINDOWS) GTEST_SKIP() << "this build's k4ctl has no windows";
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(name);
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("About", "Is Visible", "1", profile));

    const K4ctlRun plain = RunK4ctlJson({"ShowAboutWnd"});
    EXPECT_EQ(CallLine(plain, 0).value_or(QJsonObject()).value("result"), QJsonValue(false))
        << plain.err;
    EXPECT_EQ(GetPrivateProfileString("Shutter", "Is Visible", "none", profile), "none");

    const K4ctlRun windows = RunK4ctlJson({"--windows", "ShowAboutWnd"});
    EXPECT_EQ(windows.exitStatus, 0) << windows.err;
    EXPECT_EQ(CallLine(windows, 0).value_or(QJsonObject()).value("result"), QJsonValue(true))
        << windows.err;
    // Each page wrote back the flag it read.
    EXPECT_EQ(GetPrivateProfileString("Shutter", "Is Visible", "none", profile), "0");
    EXPECT_EQ(GetPrivateProfileString("About", "Is Visible", "none", profile), "1");
}

// The shared objects that the dynamic loader opened for one k4ctl run, as its file
// trace (LD_DEBUG=files) tells them.
std::string LoadedObjectsOfK4ctl(const std::vector<std::string>& arguments,
                                 const std::filesystem::path& traceDir) {
    std::filesystem::remove_all(traceDir);
    std::filesystem::create_directories(traceDir);
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", (traceDir / "ld").c_str(), 1);
    const K4ctlRun run = RunK4ctlJson(arguments);
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::string trace;
    for (const auto& entry : std::filesystem::directory_iterator(traceDir))
        trace += k4test::ReadBytes(entry.path());
    return trace;
}

// The control's windows come with their own part of the module: a run without them
// loads neither that part nor Qt Widgets or Gui.
TEST_F(K4ctlProgram, LoadsQtWidgetsOnlyForTheControlWithWindows) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(name);
    const std::filesystem::path traceDir = environment_.root() / "loader";
    const std::string windowless = LoadedObjectsOfK4ctl({"ComPort=1", "BlackLevel"}, traceDir);
    ASSERT_THAT(windowless, testing::HasSubstr("libXVekK4.so"));
    for (const char* object : {"libQt6Widgets", "libQt6Gui", "libXVekK4Ui"})
        EXPECT_THAT(windowless, testing::Not(testing::HasSubstr(object)));

    const std::string withWindows = LoadedObjectsOfK4ctl({"--windows", "ShowAboutWnd"}, traceDir);
    for (const char* object : {"libQt6Widgets", "libXVekK4Ui"})
        EXPECT_THAT(withWindows, testing::HasSubstr(object));
}

// Runs k4ctl --json with `arguments` through the shell: `before` runs first in the
// same shell (a limit), `redirection` applies to k4ctl.
k4hosttest::ChildResult RunK4ctlInShell(const std::string& before, const std::string& arguments,
                                        const std::string& redirection) {
    return k4hosttest::RunChild(
        "/bin/sh", {"-c", before + "exec \"$0\" --json " + arguments + " " + redirection,
                    k4hosttest::K4ctlProgramPath()});
}

// As the standard tools do: output that never arrived is an error, not success. A
// file-size limit fails the write instead of killing k4ctl.
TEST_F(K4ctlProgram, OutputThatCannotBeWrittenExitsWith4AndSaysWhy) {
    const std::string file = (environment_.root() / "out.txt").string();
    const struct {
        std::string before;
        std::string redirection;
        const char* reason;
    } cases[] = {
        {"", ">/dev/full", "No space left on device"},
        {"", ">&-", "Bad file descriptor"},
        {"ulimit -f 0; ", ">'" + file + "'", "File too large"},
    };
    for (const auto& c : cases) {
        for (const char* call : {"GetIsSending", "--help"}) {
            SCOPED_TRACE(c.before + call + " " + c.redirection);
            const k4hosttest::ChildResult run = RunK4ctlInShell(c.before, call, c.redirection);
            EXPECT_EQ(run.exitStatus, 4);
            // Its last line; the one before it may say which module serves.
            EXPECT_THAT(run.err, testing::EndsWith(std::string("k4ctl: cannot write to standard "
                                                               "output: ") +
                                                   c.reason + "\n"));
        }
    }
}

TEST_F(K4ctlProgram, AFileSizeLimitFailsTheSettingsFileWriteWithItsError) {
    const std::filesystem::path file = environment_.root() / "limited.cam";
    const k4hosttest::ChildResult run =
        RunK4ctlInShell("ulimit -f 0; ", "'WriteAllToFile(" + file.string() + ")'", "");
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.out.find("\"description\":\"Error writing to file\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("{\"end\":true"), std::string::npos) << run.out;
    for (const auto& entry : std::filesystem::directory_iterator(environment_.root())) {
        EXPECT_EQ(entry.path().filename().string().find("limited.cam.tmp"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
