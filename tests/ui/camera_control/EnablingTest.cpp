// What the page enables and shows for each trigger mode, shutter mode, partial scan,
// binning, gain control and rear potentiometer setting that makes a difference.
#include "tests/ui/camera_control/PageModelFixture.h"

namespace k4test {
namespace {

// The settings made before the page is checked. The defaults are the plain state, so a case names
// only what differs. Cases use designated initializers, which must follow the order of these
// fields.
struct Setup {
    int triggerMode = 0;
    int shutterMode = 0;
    int partialScan = 0;
    int binning = 0;
    int gainControl = 0;
    int rearPot = 0;
};

// What the page should then show. The defaults describe the page under the default Setup, which
// the case "Normal" checks with both left empty; changing a default here changes the expectation
// of every case that does not name the field.
struct Expected {
    bool shutterListShown = true;
    bool shutterListEnabled = true;
    bool exposureProgrammable = false;  // field 1106 and up-down 1105
    int exposureMinimum = 0;            // of up-down 1105, when programmable
    int partialScanRows = 4;
    bool binningEnabled = true;
    bool hdSyncEnabled = false;
    bool polarityEnabled = false;
    bool manualGainEnabled = true;
    bool agcEnabled = false;
    bool rearPotEnabled = true;
};

struct EnablingCase {
    const char* name;
    Setup setup;
    Expected expected;
    // GoogleTest finds this function by argument lookup and prints the case's name in messages
    // instead of its raw bytes.
    friend void PrintTo(const EnablingCase& c, std::ostream* out) { *out << c.name; }
};

// A class of its own, because TEST_P needs the parameter interface while the plain tests below use
// the base fixture directly.
class PageEnablingTest : public CameraControlPageModelTest,
                         public testing::WithParamInterface<EnablingCase> {};

// Puts all six settings through the control's properties and then compares the whole page, so that
// a side effect on a control the case is not about is noticed too.
TEST_P(PageEnablingTest, EnablesAndShowsWhatTheSettingsAllow) {
    const auto& [name, setup, expected] = GetParam();
    CreatePage();
    // As a host sets them; the trigger mode last, since it may force full frame.
    Put(dispid::kRearPotSelect, I2(setup.rearPot));
    Put(dispid::kGainControl, I2(setup.gainControl));
    // The partial scan goes in while the trigger mode is still normal and all four rows exist. In
    // "FrameDelayReadout" 2 is therefore accepted first, and the trigger mode then has to bring
    // the list down to one row.
    Put(dispid::kPartialScanIndex, I2(setup.partialScan));
    Put(dispid::kBinningIndex, I2(setup.binning));
    Put(dispid::kShutterMode, I2(setup.shutterMode));
    Put(dispid::kTriggerTypeIndex, I2(setup.triggerMode));

    EXPECT_EQ(Visible(id::kShutterSpeedList), expected.shutterListShown);
    // The exposure time field takes the place of the speed list, so exactly one of the two is
    // visible.
    EXPECT_EQ(Visible(id::kExposureTimeField), !expected.shutterListShown);
    EXPECT_EQ(Enabled(id::kShutterSpeedList), expected.shutterListEnabled);
    EXPECT_EQ(Enabled(id::kProgrammableExposureField), expected.exposureProgrammable);
    EXPECT_EQ(Enabled(id::kProgrammableExposureUpDown), expected.exposureProgrammable);
    // The range matters only while the exposure can be changed. Shutter mode 1 alone does not
    // ensure that: with pulse width control the up-down stays disabled.
    if (expected.exposureProgrammable) {
        EXPECT_EQ(controls_[id::kProgrammableExposureUpDown].min, expected.exposureMinimum);
        EXPECT_EQ(controls_[id::kProgrammableExposureUpDown].max, 1023);
    }
    // Four rows offer every partial scan; a single row means that the trigger mode allows the full
    // frame only.
    EXPECT_EQ(controls_.ListRowCount(id::kPartialScanList), expected.partialScanRows);
    EXPECT_EQ(Enabled(id::kBinningList), expected.binningEnabled);
    for (const int hd : {id::kHDSync, id::kHDAsync})
        EXPECT_EQ(Enabled(hd), expected.hdSyncEnabled) << hd;
    for (const int polarity : {id::kTriggerActiveL, id::kTriggerActiveH})
        EXPECT_EQ(Enabled(polarity), expected.polarityEnabled) << polarity;
    for (const int manual : {id::kManualGainLevelField, id::kManualGainLevelUpDown})
        EXPECT_EQ(Enabled(manual), expected.manualGainEnabled) << manual;
    for (const int agc : {id::kAGCLevelField, id::kAGCLevelUpDown})
        EXPECT_EQ(Enabled(agc), expected.agcEnabled) << agc;
    for (const int rearPot : {id::kRearPotOff, id::kRearPotOn})
        EXPECT_EQ(Enabled(rearPot), expected.rearPotEnabled) << rearPot;
}

// The cases where one setting overrules another are the ones to watch: modes 3, 4 and 5 reduce the
// partial scan list, but only 4 and 5 also disable binning, and mode 6 raises the lowest exposure
// from 0 to 1. The name of a case becomes part of the test name, so it must be unique and consist
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Settings, PageEnablingTest,
    testing::Values(
        EnablingCase{"Normal", {}, {}},
        EnablingCase{"EdgePreSelect", {.triggerMode = 1}, {.polarityEnabled = true}},
        EnablingCase{"PulseWidthControl",
                     {.triggerMode = 2},
                     {.shutterListEnabled = false, .hdSyncEnabled = true, .polarityEnabled = true}},
        // Full frame only; binning still applies.
        EnablingCase{"FrameDelayReadout",
                     {.triggerMode = 3, .partialScan = 2},
                     {.shutterListEnabled = false,
                      .partialScanRows = 1,
                      .hdSyncEnabled = true,
                      .polarityEnabled = true}},
        EnablingCase{"LongTimeExposure",
                     {.triggerMode = 4, .partialScan = 2},
                     {.shutterListEnabled = false,
                      .partialScanRows = 1,
                      .binningEnabled = false,
                      .polarityEnabled = true}},
        EnablingCase{"StartStop",
                     {.triggerMode = 5},
                     {.shutterListEnabled = false,
                      .partialScanRows = 1,
                      .binningEnabled = false,
                      .polarityEnabled = true}},
        EnablingCase{"ProgrammableExposure",
                     {.shutterMode = 1},
                     {.shutterListShown = false,
                      .shutterListEnabled = false,
                      .exposureProgrammable = true,
                      .exposureMinimum = 0}},
        EnablingCase{"ProgrammableExposureSmearless",
                     {.triggerMode = 6, .shutterMode = 1},
                     {.shutterListShown = false,
                      .shutterListEnabled = false,
                      .exposureProgrammable = true,
                      .exposureMinimum = 1,
                      .polarityEnabled = true}},
        EnablingCase{"ProgrammableExposurePulseWidthControl",
                     {.triggerMode = 2, .shutterMode = 1},
                     {.shutterListShown = false,
                      .shutterListEnabled = false,
                      .hdSyncEnabled = true,
                      .polarityEnabled = true}},
        EnablingCase{"HalfPartialScan", {.partialScan = 1}, {.binningEnabled = false}},
        EnablingCase{"AutoGainControl",
                     {.gainControl = 1},
                     {.manualGainEnabled = false, .agcEnabled = true, .rearPotEnabled = false}},
        EnablingCase{"ManualGainWithRearPotentiometer",
                     {.gainControl = 0, .rearPot = 1},
                     {.manualGainEnabled = false}}),
    [](const auto& param) { return std::string(param.param.name); });

// The manual gain level is enabled only with manual gain control and the rear potentiometer off.
// The test changes each of the two in turn, first by a click and then from the host.
TEST_F(CameraControlPageModelTest, RearPotentiometerFreesTheManualGainLevelWhenSwitchedOff) {
    CreatePage();
    Put(dispid::kRearPotSelect, I2(1));
    Put(dispid::kGainControl, I2(0));
    // If the field were enabled already, the click below would prove nothing, so the test ends
    // here in that case.
    ASSERT_FALSE(Enabled(id::kManualGainLevelField));

    controls_.Click(id::kRearPotOff);
    EXPECT_EQ(GetI2(dispid::kRearPotSelect), 0);
    EXPECT_TRUE(Enabled(id::kManualGainLevelField));
    EXPECT_TRUE(Enabled(id::kManualGainLevelUpDown));

    // A change from elsewhere moves the enabling along under manual gain control.
    Put(dispid::kRearPotSelect, I2(1));
    EXPECT_FALSE(Enabled(id::kManualGainLevelField));
    Put(dispid::kGainControl, I2(1));
    Put(dispid::kRearPotSelect, I2(0));
    // Switching the potentiometer off frees the level under manual gain only. Auto gain is in
    // effect now, so the field stays disabled.
    EXPECT_FALSE(Enabled(id::kManualGainLevelField));
}

TEST_F(CameraControlPageModelTest, ShutterModeSwapsTheSpeedListForTheExposureTime) {
    CreatePage();
    Put(dispid::kShutterMode, I2(1));
    for (const auto& [exposure, text] :
         {std::pair{0, "0.02 ms"}, std::pair{1, "0.08 ms"}, std::pair{1023, "59.76 ms"}}) {
        // The time grows by about 0.0584 ms per step from 0.02 ms. One step gives 0.078, shown as
        // 0.08, and 1023 steps add 59.74 to make 59.76. The test takes both ends of the range and
        // the first step, where rounding shows.
        Put(dispid::kProgrammableExposure, I2(exposure));
        EXPECT_EQ(Text(id::kExposureTimeField), text);
    }
    EXPECT_TRUE(Visible(id::kExposureTimeField));
    EXPECT_FALSE(Visible(id::kShutterSpeedList));

    // The way back must undo everything: the list returns visible and enabled, and the exposure
    // field is disabled again.
    Put(dispid::kShutterMode, I2(0));
    EXPECT_FALSE(Visible(id::kExposureTimeField));
    EXPECT_TRUE(Visible(id::kShutterSpeedList));
    EXPECT_TRUE(Enabled(id::kShutterSpeedList));
    EXPECT_FALSE(Enabled(id::kProgrammableExposureField));
}

TEST_F(CameraControlPageModelTest, StatusBarShowsTheLink) {
    CreatePage();
    // The model is told directly, with no camera connected, so this covers only the choice of the
    // bitmap and not how the link's state reaches the page.
    model_.ShowOnlineState(true);
    EXPECT_EQ(controls_[id::kStatusBar].bitmap, id::kOnlineBitmap);
    model_.ShowOnlineState(false);
    EXPECT_EQ(controls_[id::kStatusBar].bitmap, id::kOfflineBitmap);
}

}  // namespace
}  // namespace k4test
