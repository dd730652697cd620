// Which settings areas the camera data report loads, in which order, and that each
// area's values land in its own column: on a fake of the library, in the fast tier
// (the report tests on the simulated camera take seconds each).
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/camif/files/FakeCameraLibrary.h"
#include "tests/camif/files/ReportFixture.h"

namespace k4test {
namespace {

TEST(ReportAreasTest, TheFourAreasAreLoadedInTurnEachIntoItsOwnColumn) {
    IsolatedEnvironment env;
    k4sim::CameraModel& camera = fake_library::Camera();
    camera.SetIdentity({131, "K4-0012345", "RM-K4CL-SIM"});
    camera.SetUserId("Inspection line 3");
    camera.SetPowerUpArea(2);
    SetColumnValues(camera.Current(), 0);
    for (int area = 0; area < 4; ++area)
        SetColumnValues(camera.Area(area), area + 1);
    RecordingCamIf cam;
    Assign(cam, ControlValues());
    ASSERT_EQ(cam.Connect(1), 0);
    fake_library::SentLines().clear();

    const std::filesystem::path report = env.root() / "report.txt";
    EXPECT_EQ(cam.WriteCameraDataReport(report.string()), 0);
    EXPECT_EQ(ReadBytes(report), ReadBytes(DataFile("report-complete.txt")));

    std::vector<std::string> loads;
    std::copy_if(fake_library::SentLines().begin(), fake_library::SentLines().end(),
                 std::back_inserter(loads),
                 [](const std::string& line) { return line.starts_with("LD"); });
    EXPECT_EQ(loads, (std::vector<std::string>{"LD=0", "LD=1", "LD=2", "LD=3"}));
}

}  // namespace
}  // namespace k4test
