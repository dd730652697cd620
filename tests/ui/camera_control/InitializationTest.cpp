// The page's initialisation: the lists, the ranges, and the last settings restored
// from the profile through the control's properties.
#include <algorithm>
#include <tuple>

#include "tests/ui/camera_control/PageModelFixture.h"

namespace k4test {
namespace {

// Whether `expected` occurs in `events` in this order, other events between them.
bool OccursInOrder(const Events& events, const Events& expected) {
    // Greedy scan for a subsequence: each search starts where the last one stopped, so one pass
    // over the events is enough. An empty `expected` is found in any list, even an empty one.
    auto next = events.begin();
    for (const DispId event : expected) {
        next = std::find(next, events.end(), event);
        if (next == events.end()) return false;
        // Steps past the match, so a repeated event needs an occurrence of its own. With events
        // {A, B, A}, {A, A} matches at 0 and 2, while {B, B} fails because the second search
        // starts at index 2. Without the step, both would match the same element.
        ++next;
    }
    return true;
}

TEST_F(CameraControlPageModelTest, EmptyProfileGivesTheDefaults) {
    CreatePage();
    // The properties read back as I2. The shutter speed is text and is checked on its own below
    // the loop.
    const std::pair<DispId, int> kDefaults[] = {
        {dispid::kBlackLevel, 150},         {dispid::kWhiteClip, 160},
        {dispid::kAGCLevel, 122},           {dispid::kManualGainLevel, 122},
        {dispid::kTriggerTypeIndex, 0},     {dispid::kPartialScanIndex, 0},
        {dispid::kBinningIndex, 0},         {dispid::kShutterMode, 0},
        {dispid::kGainControl, 0},          {dispid::kRearPotSelect, 0},
        {dispid::kProgrammableExposure, 0},
    };
    // The property's id is streamed into the message, since a failure in the loop would otherwise
    // show only the two values.
    for (const auto& [property, value] : kDefaults)
        EXPECT_EQ(GetI2(property), value) << property;
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("OFF"));

    EXPECT_EQ(Text(id::kBlackLevelField), "150");
    EXPECT_EQ(Text(id::kWhiteClipField), "160");
    EXPECT_EQ(Text(id::kAGCLevelField), "122");
    EXPECT_EQ(Text(id::kManualGainLevelField), "122");
    EXPECT_EQ(Text(id::kExposureTimeField), "0.02 ms");
    // With trigger mode, partial scan and binning all at index 0, the list has its full sixteen
    // rows, and the speed OFF is row 0.
    EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), kShutterRows);
    EXPECT_EQ(Selected(id::kShutterSpeedList), 0);
    EXPECT_EQ(controls_.Rows(id::kTriggerModeList), kTriggerTypeTexts);
    EXPECT_EQ(controls_.Rows(id::kPartialScanList), kPartialScanTexts);
    EXPECT_EQ(controls_.Rows(id::kBinningList), kBinningTexts);
    for (const int list : {id::kTriggerModeList, id::kPartialScanList, id::kBinningList})
        EXPECT_EQ(Selected(list), 0) << list;
    // RadioGroupIndex takes the id of the group's first button and gives the position of the
    // checked one, so 0 means the named button itself is on.
    EXPECT_EQ(controls_.RadioGroupIndex(id::kGamma10), 0);
    EXPECT_EQ(controls_.RadioGroupIndex(id::kManualGain), 0);
    // 255 is the last level the up-down reaches. The rejected values further down, 256 and 999,
    // lie beyond it.
    EXPECT_EQ(controls_[id::kBlackLevelUpDown].max, 255);
    EXPECT_EQ(controls_[id::kProgrammableExposureUpDown].max, 1023);

    // Every setting is set once in this order, the shutter speed text last; the
    // updates on the way set some again.
    EXPECT_TRUE(OccursInOrder(
        sink_.events,
        {ev::kGammaChanged, ev::kBlackLevelChanged, ev::kWhiteClipChanged, ev::kAGCLevelChanged,
         ev::kManualGainLevelChanged, ev::kRearPotSelectChanged, ev::kGainControlChanged,
         ev::kPartialScanChanged, ev::kTriggerTypeChanged, ev::kBinningChanged,
         ev::kHDSynchronousChanged, ev::kTriggerPolarityChanged, ev::kWENPolarityChanged,
         ev::kEENWENChanged, ev::kSyncSignalOutputChanged, ev::kPixelClockOutChanged,
         ev::kShutterModeChanged, ev::kProgrammableExposureChanged, ev::kShutterSpeedChanged}));
    // The ordered search above accepts further events after its last match, so it cannot show that
    // the shutter speed ends the sequence. This line does.
    EXPECT_EQ(sink_.events.back(), ev::kShutterSpeedChanged);
    // The updates remembered what they showed.
    EXPECT_EQ(Remembered("Black Level"), "150");
    // The profile was empty, so this text can only have been written during the initialisation. A
    // key that was never written would read back as "<missing>".
    EXPECT_EQ(Remembered("Shutter Speed"), "OFF");
    // An empty profile is an ordinary start and must not bring up a message.
    EXPECT_TRUE(prompts_.prompts().empty());
}

TEST_F(CameraControlPageModelTest, RestoresTheRememberedSettingsAndTheVisibleFlag) {
    // These entries act on each other. Trigger Mode 1 cuts the speed list to eleven rows and
    // Partial Scan 1 empties row 1, yet 1/8000 must still be found in what is left.
    Remember({{"Trigger Mode", "1"},
              {"Partial Scan", "1"},
              {"Binning", "0"},
              {"Shutter Speed", "1/8000"},
              {"Black Level", "7"},
              {"Gamma", "1"},
              {"Gain Type", "1"},
              {"AGC Level", "33"},
              {"EEN/WEN", "1"}});
    CreatePage(true);

    // The flag given to CreatePage goes to the model's Initialize and must come out as a property
    // of the control, not just as a state of the page.
    EXPECT_EQ(Get(dispid::kShowCameraControlWnd), Variant(true));
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("1/8000"));
    EXPECT_EQ(Get(dispid::kTriggerTypeStr), Variant("Edge Pre-select"));
    EXPECT_EQ(GetI2(dispid::kPartialScanIndex), 1);
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 7);
    EXPECT_EQ(GetI2(dispid::kGamma), 1);
    EXPECT_EQ(GetI2(dispid::kAGCLevel), 33);
    EXPECT_EQ(GetI2(dispid::kEENWEN), 1);
    // 1/8000 is row 9 of the full list, and it keeps that number here because the emptied row 1
    // still holds its place. Were the row removed, the speed would move to row 8.
    EXPECT_EQ(Selected(id::kShutterSpeedList), 9);
    EXPECT_EQ(controls_.ListRowCount(id::kShutterSpeedList), 11);
    EXPECT_EQ(controls_.ListRowText(id::kShutterSpeedList, 1), "");
    EXPECT_EQ(Text(id::kAGCLevelField), "33");
    // Gain Type 1 was restored together with the level, and in that setting the AGC Level field
    // has to be open for input.
    EXPECT_TRUE(Enabled(id::kAGCLevelField));
    EXPECT_EQ(controls_.RadioGroupIndex(id::kEEN), 1);
}

// A remembered shutter mode or trigger mode without a speed list leaves the list with
// the plain option texts, disabled, and takes no shutter speed from the profile.
struct PlainListCase {
    const char* name;
    ProfileEntries profile;
    // True when the exposure time field takes the place of the speed list. The test expects just
    // one of the two to be visible.
    bool exposureTimeShown;
    // GoogleTest finds this function by argument-dependent lookup and prints the case's name in
    // place of a dump of its bytes.
    friend void PrintTo(const PlainListCase& c, std::ostream* out) { *out << c.name; }
};

// The first base gives the page, the control and the profile, the second gives GetParam.
class PlainShutterListTest : public CameraControlPageModelTest,
                             public testing::WithParamInterface<PlainListCase> {};

TEST_P(PlainShutterListTest, KeepsThePlainTextsAndTheShutterSpeedHeld) {
    Remember(GetParam().profile);
    // Adds a key to those of the case, which do not include it. 1/250 is a speed the full list
    // offers, so if it is not taken, the mode is the reason and not the text.
    Remember({{"Shutter Speed", "1/250"}});
    CreatePage();

    EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), kShutterSpeedTexts);
    EXPECT_FALSE(Enabled(id::kShutterSpeedList));
    // OFF is the default, held although the profile says 1/250. Row 0 below is its row in the
    // plain texts too.
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("OFF"));
    EXPECT_EQ(Selected(id::kShutterSpeedList), 0);
    // Shutter Mode 1 swaps the list for the exposure time. Trigger modes 2 and 5 leave the list in
    // view, but disabled.
    EXPECT_EQ(Visible(id::kExposureTimeField), GetParam().exposureTimeShown);
    EXPECT_EQ(Visible(id::kShutterSpeedList), !GetParam().exposureTimeShown);
}

// The lambda turns the case's name into the test's name, so the names must be unique and made of
// characters GoogleTest allows there, which excludes spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PlainShutterListTest,
    testing::Values(PlainListCase{"ShutterMode1", {{"Shutter Mode", "1"}}, true},
                    PlainListCase{"PulseWidthControl", {{"Trigger Mode", "2"}}, false},
                    PlainListCase{"StartStop", {{"Trigger Mode", "5"}}, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CameraControlPageModelTest, RememberedShutterModeOneShowsTheExposureTime) {
    Remember({{"Shutter Mode", "1"}, {"Programmable Exposure", "1023"}});
    CreatePage();
    EXPECT_EQ(GetI2(dispid::kShutterMode), 1);
    EXPECT_EQ(GetI2(dispid::kProgrammableExposure), 1023);
    // The time follows the restored exposure: 1023, the top of the up-down's range, reads 59.76
    // ms, where the defaults read 0.02 ms.
    EXPECT_EQ(Text(id::kExposureTimeField), "59.76 ms");
    EXPECT_EQ(Text(id::kProgrammableExposureField), "1023");
    EXPECT_TRUE(Enabled(id::kProgrammableExposureField));
    // The id names the first button of the pair, so index 1 means that the other one is on.
    EXPECT_EQ(controls_.RadioGroupIndex(id::kShutterModeNormal), 1);
}

TEST_F(CameraControlPageModelTest, FullFrameOnlyTriggerModeForcesTheRememberedPartialScan) {
    Remember({{"Trigger Mode", "4"}, {"Partial Scan", "3"}});
    CreatePage();
    // Trigger mode 4 offers a single scan, so the list shrinks to one row and the remembered index
    // 3 would have no row to select.
    EXPECT_EQ(controls_.Rows(id::kPartialScanList), std::vector<std::string>{"Full Frame"});
    // The trigger mode wins over the partial scan: the scan falls back to 0, while the mode stays
    // at the remembered 4.
    EXPECT_EQ(GetI2(dispid::kPartialScanIndex), 0);
    EXPECT_EQ(GetI2(dispid::kTriggerTypeIndex), 4);
}

// A remembered value that its property refuses or ignores gives way to the setting's
// default, which the property takes and the page shows and remembers; the rest is
// restored.
struct RejectedCase {
    const char* name;
    ProfileEntries profile;
    DispId property;
    // What the property must hold once the page is made: the setting's default, not the remembered
    // value.
    Variant held;
    friend void PrintTo(const RejectedCase& c, std::ostream* out) { *out << c.name; }
};

class RejectedRememberedValueTest : public CameraControlPageModelTest,
                                    public testing::WithParamInterface<RejectedCase> {};

TEST_P(RejectedRememberedValueTest, IsReplacedByItsDefaultAndThePageEndsInitialized) {
    const RejectedCase& c = GetParam();
    Remember(c.profile);
    // Two good values beside the bad one. Black Level is set just before White Clip, and trigger
    // mode and partial scan are set before Pixel Clock Out, so a restore that stopped at a refused
    // value would miss them.
    Remember({{"White Clip", "77"}, {"Pixel Clock Out", "1"}});
    CreatePage();

    EXPECT_EQ(Get(c.property), c.held);
    EXPECT_EQ(GetI2(dispid::kWhiteClip), 77);
    EXPECT_EQ(GetI2(dispid::kPixelClockOut), 1);
    // A bad value in the profile is replaced without a message to the operator.
    EXPECT_TRUE(prompts_.prompts().empty());
    // Complete: the speed list built for the settings held, its row selected.
    EXPECT_EQ(controls_.Rows(id::kShutterSpeedList), kShutterRows);
    EXPECT_EQ(Selected(id::kShutterSpeedList), 0);
    EXPECT_EQ(Selected(id::kTriggerModeList), 0);
    EXPECT_EQ(Selected(id::kPartialScanList), 0);
    // Compared with the property and not with a fixed text, so the check is that field and control
    // agree, whichever entry the case spoiled.
    EXPECT_EQ(Text(id::kBlackLevelField), std::to_string(GetI2(dispid::kBlackLevel)));
    EXPECT_TRUE(Enabled(id::kShutterSpeedList));
}

// 65536 does not fit a 16-bit I2, so it has a case apart from 9, which fits but names no mode. In
// BothAtOnce the property checked is the black level; the replaced shutter speed shows in the
// selected row 0, which is common to all cases.
INSTANTIATE_TEST_SUITE_P(Profiles, RejectedRememberedValueTest,
                         testing::Values(RejectedCase{"BlackLevelOutOfRange",
                                                      {{"Black Level", "999"}},
                                                      dispid::kBlackLevel,
                                                      Variant(I2(150))},
                                         RejectedCase{"ShutterSpeedNamesNoOption",
                                                      {{"Shutter Speed", "1/7"}},
                                                      dispid::kShutterSpeedStr,
                                                      Variant("OFF")},
                                         RejectedCase{
                                             "BothAtOnce",
                                             {{"Black Level", "999"}, {"Shutter Speed", "1/7"}},
                                             dispid::kBlackLevel,
                                             Variant(I2(150))},
                                         RejectedCase{"TriggerModeOutOfRange",
                                                      {{"Trigger Mode", "9"}},
                                                      dispid::kTriggerTypeIndex,
                                                      Variant(I2(0))},
                                         RejectedCase{"TriggerModeBeyondSixteenBits",
                                                      {{"Trigger Mode", "65536"}},
                                                      dispid::kTriggerTypeIndex,
                                                      Variant(I2(0))},
                                         RejectedCase{"PartialScanIgnored",
                                                      {{"Partial Scan", "7"}},
                                                      dispid::kPartialScanIndex,
                                                      Variant(I2(0))}),
                         [](const auto& param) { return std::string(param.param.name); });

// Refused values do not become 0 (which a later "Synchronize Camera" would send):
// each gives way to its default, whatever the control held before.
TEST_F(CameraControlPageModelTest, RefusedValuesAreReplacedByTheirDefaultsAndRemembered) {
    // Set before the page exists, so that the control holds something other than the default.
    // Ending at 150 then shows that the default was really put, and that the old 42 was not just
    // left standing.
    Put(dispid::kBlackLevel, I2(42));
    // One value far above the range, one below zero and one a single step past 255.
    Remember({{"Black Level", "999"}, {"White Clip", "-3"}, {"AGC Level", "256"}});
    CreatePage();
    for (const auto& [property, key, value] : {std::tuple{dispid::kBlackLevel, "Black Level", 150},
                                               std::tuple{dispid::kWhiteClip, "White Clip", 160},
                                               std::tuple{dispid::kAGCLevel, "AGC Level", 122}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetI2(property), value);
        // The default also replaces the bad text in the profile, so the next start reads a value
        // that the property takes.
        EXPECT_EQ(Remembered(key), std::to_string(value));
    }
    EXPECT_EQ(Text(id::kBlackLevelField), "150");
    EXPECT_EQ(Text(id::kWhiteClipField), "160");
}

}  // namespace
}  // namespace k4test
