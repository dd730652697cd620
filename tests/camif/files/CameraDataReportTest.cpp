// Camera data reports that read the camera's areas: the bytes of the report against
// files laid out by hand, the lines on the wire, the status rule, and the camera
// restored afterwards whatever failed.
#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/file/FileError.h"
#include "tests/camif/files/ReportFixture.h"

namespace k4test {
namespace {

// The first VN? is the firmware read made before the report file is created. The second belongs to
// the identity part and follows the user ID, so a failure at UD? skips it together with EA?.
const Lines kIdentityQueries{"VN?\r\n", "MD?\r\n", "ID?\r\n", "UD?\r\n", "VN?\r\n", "EA?\r\n"};

std::size_t Count(const Lines& calls, const std::string& call) {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

TEST_F(ReportTest, CompleteReportReplacesTheOldFileAndRestoresTheCamera) {
    PrepareCamera(131);
    // Loading an area replaces the camera's current settings but must leave its stored state
    // alone. This copy is compared with the state after the report.
    const k4sim::StoredState stored = camera().Model().Stored();
    WriteBytes(ReportPath(), std::string(5000, 'x') + "\r\n");

    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), 0);
    EXPECT_EQ(ReadBytes(ReportPath()), ReadBytes(DataFile("report-complete.txt")));

    // Five columns of queries: the current settings first, then one set after each of the four
    // loads. WriteAll comes last and puts back the settings that the loads replaced.
    Lines expected = kIdentityQueries + ColumnQueries();
    for (int area = 0; area < 4; ++area) {
        expected = expected + Lines{"LD=" + std::to_string(area) + "\r\n"} + ColumnQueries();
    }
    EXPECT_EQ(Received(), expected + WriteAllLines(ControlValues()))
        << "an empty user ID is not sent";

    EXPECT_EQ(CameraCurrentValues(), ControlValues());
    EXPECT_EQ(camera().Model().Stored(), stored) << "areas, power-up area and user ID kept";
    EXPECT_EQ(cam_->Synchronized, 1);
    // The queries for the report must not change the object's own setting members, since WriteAll
    // restores the camera from them.
    EXPECT_EQ(Members(*cam_), MembersHolding(ControlValues()));
    EXPECT_EQ(cam_->ModelName, "") << "the report keeps the identity members as they were";
    EXPECT_EQ(cam_->EEPROMCurrentArea, 0);
    // Firmware read, 19 setting writes and the unsent user ID make 21 entries. The report's own
    // queries and loads add none.
    ASSERT_EQ(cam_->messages.size(), 1u + 19u + 1u) << "only the firmware read and WriteAll log";
    EXPECT_EQ(cam_->messages.front(), "VN?\r\nVN=131\r\n");
    EXPECT_EQ(cam_->messages[1], "WP=0\r\nCOMPLETE\r\n");
    EXPECT_EQ(cam_->messages.back(), "UD=\r\nCOMPLETE\r\n");
}

TEST_F(ReportTest, OldFirmwareHasTheFixedModelNameAndNoIdentityTexts) {
    PrepareCamera(130);
    camera().InjectFault("LD=", Fault::Refuse(), 4);  // the current settings are enough here

    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), -4) << "the last load's status";
    EXPECT_EQ(ReadBytes(ReportPath()), ReadBytes(DataFile("report-firmware-130.txt")));
    // The loads follow each other directly: a refused load skips its column's queries, and no SH?
    // probe comes between them.
    const Lines loads{"LD=0\r\n", "LD=1\r\n", "LD=2\r\n", "LD=3\r\n"};
    const Lines firmwareAndArea{"VN?\r\n", "VN?\r\n", "EA?\r\n"};
    EXPECT_EQ(Received(),
              firmwareAndArea + ColumnQueries() + loads + WriteAllLines(ControlValues()))
        << "no model name query";
}

TEST_F(ReportTest, AFailedIdentityReadEndsTheIdentityAndSkipsTheCurrentSettings) {
    PrepareCamera(131);
    camera().InjectFault("UD?", Fault::WithoutEquals());
    // Only area 3 loads, so a single set of column queries is expected and its success sets the
    // final status.
    for (const char* load : {"LD=0", "LD=1", "LD=2"})
        camera().InjectFault(load, Fault::Refuse());

    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), 0)
        << "the status of the last call: user area 3 was read completely";
    EXPECT_EQ(ReadBytes(ReportPath()), ReadBytes(DataFile("report-identity-fails.txt")));
    const Lines upToTheUserId{"VN?\r\n", "MD?\r\n", "ID?\r\n", "UD?\r\n"};
    const Lines loads{"LD=0\r\n", "LD=1\r\n", "LD=2\r\n", "LD=3\r\n"};
    EXPECT_EQ(Received(), upToTheUserId + loads + ColumnQueries() + WriteAllLines(ControlValues()));
    EXPECT_EQ(CameraCurrentValues(), ControlValues());
}

TEST_F(ReportTest, FailedLoadsAndReadsLeaveCellsOutAndEveryRowEnds) {
    PrepareCamera(131);
    // The index has no text, so its cell stays empty. The read itself succeeded, and the column
    // goes on to its end.
    camera().InjectFault("SH?", Fault::Reply("SH=16\r\n"));  // no shutter text for 16
    camera().InjectFault("LD=0", Fault::Refuse());
    camera().InjectFault("LD=1", Fault::Refuse());
    camera().InjectFault("GA?", Fault{}, 2);  // columns 0 and 3 answer; user area 3 does not
    camera().InjectFault("GA?", Fault::WithoutEquals());

    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), -5)
        << "the status of the last call";
    EXPECT_EQ(ReadBytes(ReportPath()), ReadBytes(DataFile("report-cut-short.txt")));
    // LD=0 and LD=1 are refused and have no queries. LD=2 is accepted, so a full column follows
    // it.
    const Lines refusedLoads{"LD=0\r\n", "LD=1\r\n", "LD=2\r\n"};
    const Lines lastLoad{"LD=3\r\n"};
    // The failing query is itself the 15th and last of its column: the settings after Manual Gain
    // Level are not asked for, and the report goes straight to the restore.
    const Lines upToTheFailedRead = ColumnQueries(15);  // Manual Gain Level is the 15th
    EXPECT_EQ(Received(), kIdentityQueries + ColumnQueries() + refusedLoads + ColumnQueries() +
                              lastLoad + upToTheFailedRead + WriteAllLines(ControlValues()));
    EXPECT_EQ(CameraCurrentValues(), ControlValues());
    EXPECT_EQ(cam_->Synchronized, 1);
}

TEST_F(ReportTest, AFailedRestoreTakesTheStatusOfASuccessfulReportAndClearsSynchronized) {
    PrepareCamera(131);
    ASSERT_EQ(cam_->WriteAll(), 0);
    // Synchronized has to be 1 beforehand, or the change to 0 and its hook could not be seen.
    ASSERT_EQ(cam_->Synchronized, 1);
    for (const char* load : {"LD=0", "LD=1", "LD=2"})
        camera().InjectFault(load, Fault::Refuse());
    // SU= is sent only by the restoring WriteAll. The report alone would return 0 because area 3
    // reads completely, so the -4 can come only from the restore.
    camera().InjectFault("SU=", Fault::Refuse());
    cam_->Clear();

    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), -4) << "WriteAll's code";
    EXPECT_EQ(cam_->Synchronized, 0);
    EXPECT_EQ(cam_->HookCalls().back(), "OnSynchronizedStatusChanged(0)");
    EXPECT_EQ(cam_->Online, 1) << "the camera still answers the probe";
}

TEST_F(ReportTest, AFailedRestoreLeavesTheStatusOfAFailedReport) {
    PrepareCamera(131);
    camera().InjectFault("LD=", Fault::Refuse(), 4);
    // A silent write would give -7, which differs from the -4 of the refused loads and shows which
    // of the two codes is kept.
    camera().InjectFault("SU=", Fault::Silent());

    EXPECT_EQ(cam_->WriteCameraDataReport(ReportPath().string()), -4) << "not WriteAll's -7";
    EXPECT_EQ(Count(cam_->calls, "OnSynchronizedStatusChanged(0)"), 0u) << "it was not set";
}

TEST_F(ReportTest, AWriteThatFailsKeepsTheOldFileAndStillRestoresTheCamera) {
    PrepareCamera(131);
    const std::string old = "an older report\r\n";
    WriteBytes(ReportPath(), old);
    for (const char* load : {"LD=0", "LD=1", "LD=2"})
        camera().InjectFault(load, Fault::Refuse());

    // The limit lives inside the try block, so unwinding removes it before the handler runs and
    // the checks are not subject to it.
    try {
        // Room for a few hundred bytes: the report runs out of it part way.
        const ScopedFileSizeLimit limit(512);
        cam_->WriteCameraDataReport(ReportPath().string());
        ADD_FAILURE() << "no FileError";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
        EXPECT_EQ(error.path(), ReportPath());
        EXPECT_NE(std::string(error.what()).find(ReportPath().string()), std::string::npos);
    }
    // The old report survives a failure part way through the new one, and the loop below looks for
    // a temporary file left next to it.
    EXPECT_EQ(ReadBytes(ReportPath()), old);
    for (const auto& entry : std::filesystem::directory_iterator(env_.root())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path() << " left behind";
    }
    // The exception leaves WriteCameraDataReport only after the restore: the last line received is
    // the last one of WriteAll.
    EXPECT_EQ(Received().back(), WriteAllLines(ControlValues()).back()) << "WriteAll ran";
    EXPECT_EQ(CameraCurrentValues(), ControlValues());
    EXPECT_EQ(cam_->Synchronized, 1);
}

}  // namespace
}  // namespace k4test
