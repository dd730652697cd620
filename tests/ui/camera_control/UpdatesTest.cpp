// Changes from outside the page: a host sets a property, and the page shows it and
// remembers it in the profile.
#include "tests/ui/camera_control/PageModelFixture.h"

namespace k4test {
namespace {

// One property set from outside, with the two places it must reach: the profile, as text under
// `key`, and the controls, as judged by `shows`.
struct UpdateCase {
    const char* name;
    DispId property;
    Variant value;
    const char* key;
    // The text in the profile, which can differ from the value put: the trigger type is put as
    // "Smearless" and remembered as its index, "6".
    const char* remembered;
    // A plain function pointer, so the lambdas in the table may capture nothing and get the
    // controls as their argument.
    bool (*shows)(const FakePageControls&);
    friend void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.name; }
};

class OutsideUpdateTest : public CameraControlPageModelTest,
                          public testing::WithParamInterface<UpdateCase> {};

TEST_P(OutsideUpdateTest, PageShowsAndRemembersTheValue) {
    const UpdateCase& c = GetParam();
    CreatePage();
    // Goes through the control, which calls the page's update. The test never touches the model
    // itself, so it covers the link between the two as well.
    Put(c.property, c.value);
    EXPECT_TRUE(c.shows(controls_));
    EXPECT_EQ(Remembered(c.key), c.remembered);
}

bool FieldShows(const FakePageControls& controls, int field, const char* text) {
    return controls[field].text == text;
}
// `first` is the id of the group's first button, so the ids in the table name the button that is
// off once the value 1 has been put. Gamma 1, for example, leaves kGamma10 off and the button
// after it on.
bool SecondButtonOn(const FakePageControls& controls, int first) {
    return controls.RadioGroupIndex(first) == 1;
}

// The values put differ from the page's defaults, so a page that ignored the change would fail.
// The last four cases put texts and expect the matching row: "1/250" is row 4 of the full speed
// list, and "V+H Binning" is row 3 of its own.
INSTANTIATE_TEST_SUITE_P(
    Properties, OutsideUpdateTest,
    testing::Values(
        UpdateCase{
            "BlackLevel", dispid::kBlackLevel, I2(100), "Black Level", "100",
            [](const FakePageControls& c) { return FieldShows(c, id::kBlackLevelField, "100"); }},
        UpdateCase{
            "WhiteClip", dispid::kWhiteClip, I2(200), "White Clip", "200",
            [](const FakePageControls& c) { return FieldShows(c, id::kWhiteClipField, "200"); }},
        UpdateCase{
            "AGCLevel", dispid::kAGCLevel, I2(10), "AGC Level", "10",
            [](const FakePageControls& c) { return FieldShows(c, id::kAGCLevelField, "10"); }},
        UpdateCase{"ManualGainLevel", dispid::kManualGainLevel, I2(255), "Manual Gain Level", "255",
                   [](const FakePageControls& c) {
                       return FieldShows(c, id::kManualGainLevelField, "255");
                   }},
        UpdateCase{"ProgrammableExposure", dispid::kProgrammableExposure, I2(1023),
                   "Programmable Exposure", "1023",
                   [](const FakePageControls& c) {
                       // The only setting here that shows in two places: the number itself and the
                       // exposure time worked out from it, so both fields have to follow.
                       return FieldShows(c, id::kProgrammableExposureField, "1023") &&
                              FieldShows(c, id::kExposureTimeField, "59.76 ms");
                   }},
        UpdateCase{
            "TriggerPolarity", dispid::kTriggerPolarity, I2(1), "Trigger Polarity", "1",
            [](const FakePageControls& c) { return SecondButtonOn(c, id::kTriggerActiveL); }},
        UpdateCase{"WENPolarity", dispid::kWENPolarity, I2(1), "WEN Polarity", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kWENActiveL); }},
        UpdateCase{"EENWEN", dispid::kEENWEN, I2(1), "EEN/WEN", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kEEN); }},
        UpdateCase{"HDSynchronous", dispid::kHDSynchronous, I2(1), "HD Synchronous Accumulation",
                   "1", [](const FakePageControls& c) { return SecondButtonOn(c, id::kHDSync); }},
        UpdateCase{"SyncSignalOutput", dispid::kSyncSignalOutput, I2(1), "Sync Signal Output", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kSyncOutputOff); }},
        UpdateCase{"PixelClockOut", dispid::kPixelClockOut, I2(1), "Pixel Clock Out", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kPixelClockOff); }},
        UpdateCase{"Gamma", dispid::kGamma, I2(1), "Gamma", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kGamma10); }},
        UpdateCase{"GainControl", dispid::kGainControl, I2(1), "Gain Type", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kManualGain); }},
        UpdateCase{"RearPotSelect", dispid::kRearPotSelect, I2(1), "Rear Potentiometer Select", "1",
                   [](const FakePageControls& c) { return SecondButtonOn(c, id::kRearPotOff); }},
        UpdateCase{
            "ShutterMode", dispid::kShutterMode, I2(1), "Shutter Mode", "1",
            [](const FakePageControls& c) { return SecondButtonOn(c, id::kShutterModeNormal); }},
        UpdateCase{
            "ShutterSpeed", dispid::kShutterSpeedStr, Variant("1/250"), "Shutter Speed", "1/250",
            [](const FakePageControls& c) { return c.SelectedRow(id::kShutterSpeedList) == 4; }},
        UpdateCase{
            "TriggerType", dispid::kTriggerTypeStr, Variant("Smearless"), "Trigger Mode", "6",
            [](const FakePageControls& c) { return c.SelectedRow(id::kTriggerModeList) == 6; }},
        UpdateCase{
            "PartialScan", dispid::kPartialScanStr, Variant("1/3 Partial"), "Partial Scan", "2",
            [](const FakePageControls& c) { return c.SelectedRow(id::kPartialScanList) == 2; }},
        UpdateCase{"Binning", dispid::kBinningStr, Variant("V+H Binning"), "Binning", "3",
                   [](const FakePageControls& c) { return c.SelectedRow(id::kBinningList) == 3; }}),
    [](const auto& param) { return std::string(param.param.name); });

// A level set from outside moves its up-down control, whose field sets the property a
// second time with the same value; there it ends.
TEST_F(CameraControlPageModelTest, LevelFromOutsidePassesTheSetterTwiceAndStops) {
    CreatePage();
    // Drops the events of the initialisation, so that the next Take holds only what the put below
    // causes.
    sink_.Take();
    Put(dispid::kBlackLevel, I2(100));
    // The first event is the put from outside. The page then moves the up-down from 150 to 100,
    // its field changes and sets 100 again, which is the second. The up-down already stands at 100
    // by then, so nothing moves and the chain ends.
    EXPECT_EQ(sink_.Take(), (Events{ev::kBlackLevelChanged, ev::kBlackLevelChanged}));
    EXPECT_EQ(controls_.Moves(id::kBlackLevelUpDown), 2);  // 150 at start, then 100

    // The same value again: the up-down is already there.
    Put(dispid::kBlackLevel, I2(100));
    // Without a move of the up-down its field does not change, so there is no second set and just
    // one event.
    EXPECT_EQ(sink_.Take(), Events{ev::kBlackLevelChanged});
}

// A value the up-down cannot take is brought into its range, and the control follows
// the up-down; the nesting still ends.
TEST_F(CameraControlPageModelTest, ExposureBelowTheUpDownRangeEndsAtItsLowerBound) {
    CreatePage();
    Put(dispid::kTriggerTypeIndex, I2(1));
    Put(dispid::kShutterMode, I2(1));
    // Puts the up-down on a value inside its range and away from its lower bound, so the 0 below
    // really makes it move.
    Put(dispid::kProgrammableExposure, I2(5));
    sink_.Take();

    Put(dispid::kProgrammableExposure, I2(0));
    // The property takes the 0 at first. The up-down stops at its lower bound 1, its field sets
    // the property to 1, and control and page agree again.
    EXPECT_EQ(GetI2(dispid::kProgrammableExposure), 1);
    EXPECT_EQ(Text(id::kProgrammableExposureField), "1");
    // One event for the 0 and one for the 1 that comes back from the up-down. A third would mean
    // that the corrected value had started another round.
    EXPECT_EQ(sink_.Take(),
              (Events{ev::kProgrammableExposureChanged, ev::kProgrammableExposureChanged}));
}

}  // namespace
}  // namespace k4test
