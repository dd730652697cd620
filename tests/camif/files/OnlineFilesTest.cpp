// Settings files read while online, and camera data reports that stop before they
// read any area: offline, a connection lost at the firmware read, a file that cannot
// be created.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/file/FileError.h"
#include "platform/profile/IniText.h"
#include "tests/camif/files/ReportFixture.h"

namespace k4test {
namespace {

// The values of tests/data/settings-new.cam, as the camera receives them.
const Lines kSettingsFileWriteAll{
    "WP=0\r\n",  "BI=1\r\n", "TP=1\r\n",   "SC=2\r\n", "TR=3\r\n", "WC=201\r\n",  "SU=33\r\n",
    "GA=65\r\n", "EW=1\r\n", "AG=129\r\n", "AS=1\r\n", "GS=1\r\n", "PE=1000\r\n", "RP=1\r\n",
    "SM=1\r\n",  "SH=4\r\n", "HC=1\r\n",   "SO=0\r\n", "PC=1\r\n"};
// The hooks of that WriteAll, in its order.
const Lines kWriteAllHooks{"OnWENPolarityChanged",
                           "OnBinningChanged",
                           "OnTriggerPolarityChanged",
                           "OnPartialScanChanged",
                           "OnTriggerTypeChanged",
                           "OnWhiteClipChanged",
                           "OnBlackLevelChanged",
                           "OnManualGainLevelChanged",
                           "OnEENWENChanged",
                           "OnAGCLevelChanged",
                           "OnGainControlChanged",
                           "OnGammaChanged",
                           "OnProgrammableExposureChanged",
                           "OnRearPotSelectChanged",
                           "OnShutterModeChanged",
                           "OnShutterSpeedChanged",
                           "OnHDSynchronousChanged",
                           "OnSyncSignalOutputChanged",
                           "OnPixelClockOutChanged",
                           "OnSynchronizedStatusChanged(1)"};

using SettingsFileOnlineTest = ReportTest;

// Were the reader to use the single writers while online, each setting would be sent and reported
// twice. The exact lists of 19 commands and 20 hooks, the last for the synchronized status, rule
// that out.
TEST_F(SettingsFileOnlineTest, ReadingOnlineSendsTheFileThroughOneWriteAll) {
    ConnectCamera(1);
    EXPECT_EQ(cam_->ReadSettingsFile(DataFile("settings-new.cam").string()), 0);
    EXPECT_EQ(Received(), kSettingsFileWriteAll);
    EXPECT_EQ(cam_->HookCalls(), kWriteAllHooks) << "no hook of the reader's own";
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_PROGRAMMABLE_EXPOSURE), 1000);
    EXPECT_EQ(cam_->Synchronized, 1);
}

TEST_F(SettingsFileOnlineTest, AFailedWriteAllOutranksAWrongCameraType) {
    ConnectCamera(1);
    const auto path = env_.root() / "wrong-type.cam";
    // Changes only the camera type of a file that otherwise reads without error, so the type is
    // the one possible cause of -11.
    WriteBytes(path, platform::profile::SetIniValue(ReadBytes(DataFile("settings-new.cam")), "Main",
                                                    "Camera Type", "RM-K5"));
    {
        SCOPED_TRACE("WriteAll succeeds: the file's -11");
        EXPECT_EQ(cam_->ReadSettingsFile(path.string()), -11);
        // The wrong type does not stop the transfer: the file's black level of 33 has reached the
        // camera.
        EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_BLACK_LEVEL), 33) << "sent all the same";
    }
    {
        SCOPED_TRACE("WriteAll fails: its -4");
        // Now both errors occur in one call, and the code of the failed transfer replaces the -11
        // of the file.
        camera().InjectFault("SU=", Fault::Refuse());
        EXPECT_EQ(cam_->ReadSettingsFile(path.string()), -4);
    }
}

// No camera is connected here, so the call must end before it touches the file, the wire, the
// hooks or the log.
TEST_F(ReportTest, OfflineTheReportReturnsAtOnceAndCreatesNoFile) {
    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), -6);
    EXPECT_FALSE(std::filesystem::exists(ReportPath()));
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(cam_->calls.empty());
}

TEST_F(ReportTest, AFirmwareReadThatEndsTheConnectionEndsTheReport) {
    PrepareCamera(131);
    camera().InjectFault("VN?", Fault::Silent());
    // A silent VN? alone would not end the connection. Only when the SH? probe stays silent as
    // well does the object go offline, which turns the result into -6.
    camera().InjectFault("SH?", Fault::Silent());  // the probe after it
    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), -6);
    // The file is created only after the firmware read, so a connection lost there leaves nothing
    // on disk.
    EXPECT_FALSE(std::filesystem::exists(ReportPath()));
    EXPECT_EQ(Received(), (Lines{"VN?\r\n", "SH?\r\n"}));
    EXPECT_EQ(cam_->Online, 0);
}

TEST_F(ReportTest, AFileThatCannotBeCreatedFailsBeforeAnyAreaIsLoaded) {
    PrepareCamera(131);
    // The parent directory does not exist, so creating the file fails with ENOENT. The report must
    // not create the directory either, as the check further down confirms.
    const auto path = env_.root() / "missing" / "report.txt";
    try {
        cam_->WriteCameraDataReport(path.string());
        ADD_FAILURE() << "no FileError";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.errorNumber(), ENOENT);
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos);
    }
    // Neither a load nor a WriteAll was sent. With no area loaded, the camera still has its own
    // current settings and there is nothing to restore.
    EXPECT_EQ(Received(), Lines{"VN?\r\n"}) << "only the firmware read was sent";
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
    EXPECT_EQ(CameraCurrentValues()[static_cast<std::size_t>(CameraSetting::kBlackLevel)], 30)
        << "the current settings were not touched";
}

}  // namespace
}  // namespace k4test
