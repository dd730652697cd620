// The operator's actions on the page: each ends in one property set on the control,
// and what the camera receives is what a host's set would send.
#include "tests/ui/camera_control/PageModelFixture.h"

namespace k4test {
namespace {

// Each test starts with the page made and the camera connected. Several tests compare Received()
// with an exact list without clearing it first, so they count on nothing being in it once SetUp()
// is done.
class CameraControlActionsTest : public CameraControlPageModelTest {
protected:
    void SetUp() override {
        CreatePage();
        ConnectCamera();
    }
};

// One click and its outcome: the property the button sets, the value it holds afterwards, and the
// complete line the camera gets, line end included.
struct ClickCase {
    int button;
    DispId property;
    int value;
    const char* line;
};

// The cases run one after another on the same page with no reset, so a row builds on the ones
// before it. The second row takes the polarity from 1 back to 0, which covers both buttons of that
// pair.
TEST_F(CameraControlActionsTest, EachRadioButtonSetsItsPropertyOnceAndTheCameraGetsIt) {
    const ClickCase kClicks[] = {
        {id::kTriggerActiveH, dispid::kTriggerPolarity, 1, "TP=1\r\n"},
        {id::kTriggerActiveL, dispid::kTriggerPolarity, 0, "TP=0\r\n"},
        {id::kWENActiveH, dispid::kWENPolarity, 1, "WP=1\r\n"},
        {id::kWEN, dispid::kEENWEN, 1, "EW=1\r\n"},
        {id::kHDAsync, dispid::kHDSynchronous, 1, "HC=1\r\n"},
        {id::kSyncOutputOn, dispid::kSyncSignalOutput, 1, "SO=1\r\n"},
        {id::kPixelClockOn, dispid::kPixelClockOut, 1, "PC=1\r\n"},
        {id::kGamma045, dispid::kGamma, 1, "GS=1\r\n"},
        {id::kRearPotOn, dispid::kRearPotSelect, 1, "RP=1\r\n"},
        {id::kAutoGain, dispid::kGainControl, 1, "AS=1\r\n"},
    };
    // Trigger polarity is chosen in a trigger mode that has one.
    Put(dispid::kTriggerTypeIndex, I2(2));
    // Setting the trigger mode sends lines and fills the sink too; both are emptied so that the
    // first click is measured alone.
    camera().ClearReceived();
    sink_.Take();
    for (const ClickCase& click : kClicks) {
        SCOPED_TRACE(click.line);
        controls_.Click(click.button);
        EXPECT_EQ(GetI2(click.property), click.value);
        // Take() also empties the sink, so a size of 1 means one entry for this click and not a
        // running total.
        EXPECT_EQ(sink_.Take().size(), 1U);
        EXPECT_EQ(Received(), std::vector<std::string>{click.line});
        camera().ClearReceived();
    }
    // The last click chose auto gain. Here the camera's own state is read, which shows that the
    // line was understood and not just delivered.
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_GAIN_CONTROL), 1);
}

TEST_F(CameraControlActionsTest, TypedDigitsSetTheLevelAtOnce) {
    controls_.ClearField(id::kBlackLevelField);  // no number: the position stays 150
    controls_.Type(id::kBlackLevelField, "42");
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 42);
    // Three text changes give three sets. The emptied field holds no number, so the position of
    // 150 is sent again; then "4" and "42" are each sent as soon as they are typed.
    EXPECT_EQ(Received(), (std::vector<std::string>{"SU=150\r\n", "SU=4\r\n", "SU=42\r\n"}));
    EXPECT_EQ(Remembered("Black Level"), "42");

    // A number beyond the range leaves the up-down where it was.
    camera().ClearReceived();
    controls_.Type(id::kBlackLevelField, "9");
    // The field keeps what was typed: 42 followed by 9 reads 429, while the property and the line
    // sent stay at 42.
    EXPECT_EQ(Text(id::kBlackLevelField), "429");
    EXPECT_EQ(GetI2(dispid::kBlackLevel), 42);
    EXPECT_EQ(Received(), std::vector<std::string>{"SU=42\r\n"});
}

TEST_F(CameraControlActionsTest, UpDownArrowStepsTheLevel) {
    // A step moves the up-down, which rewrites its field, and that text change makes the page set
    // the property. From the default of 160 the three steps give 161, 160 and 159, one line each.
    controls_.Step(id::kWhiteClipUpDown, +1);
    EXPECT_EQ(GetI2(dispid::kWhiteClip), 161);
    controls_.Step(id::kWhiteClipUpDown, -1);
    controls_.Step(id::kWhiteClipUpDown, -1);
    EXPECT_EQ(GetI2(dispid::kWhiteClip), 159);
    EXPECT_EQ(Received(), (std::vector<std::string>{"WC=161\r\n", "WC=160\r\n", "WC=159\r\n"}));
}

TEST_F(CameraControlActionsTest, ProgrammableExposureModeSetsTheModeThenTheExposure) {
    // Step() returns at once for a disabled control, so neither the model nor the camera hears of
    // it.
    controls_.Step(id::kProgrammableExposureUpDown, +1);  // disabled in normal mode
    EXPECT_TRUE(Received().empty());

    controls_.Click(id::kShutterModeProgrammable);
    EXPECT_EQ(GetI2(dispid::kShutterMode), 1);
    EXPECT_EQ(Received(), (std::vector<std::string>{"SM=1\r\n", "PE=0\r\n"}));
    camera().ClearReceived();
    // The field already shows 0, so the typed digit makes it "07", which is read as 7.
    controls_.Type(id::kProgrammableExposureField, "7");
    EXPECT_EQ(GetI2(dispid::kProgrammableExposure), 7);
    EXPECT_EQ(Text(id::kExposureTimeField), "0.43 ms");
    EXPECT_EQ(Received(), std::vector<std::string>{"PE=7\r\n"});
}

TEST_F(CameraControlActionsTest, ChoosingFromTheListsSetsTheIndex) {
    controls_.Choose(id::kShutterSpeedList, 3);
    EXPECT_EQ(Get(dispid::kShutterSpeedStr), Variant("1/100"));
    EXPECT_EQ(Received(), std::vector<std::string>{"SH=3\r\n"});

    camera().ClearReceived();
    controls_.Choose(id::kBinningList, 2);
    EXPECT_EQ(Get(dispid::kBinningStr), Variant("Horizontal Binning"));
    // Only the last line is compared, which leaves room for other settings to be sent ahead of it.
    EXPECT_EQ(Received().back(), "BI=2\r\n");

    // A partial scan that empties the speed list's first rows: the speed is sent again.
    camera().ClearReceived();
    controls_.Choose(id::kPartialScanList, 3);
    EXPECT_EQ(GetI2(dispid::kPartialScanIndex), 3);
    EXPECT_FALSE(Enabled(id::kBinningList));
    EXPECT_EQ(Received().back(), "SC=3\r\n");
    EXPECT_EQ(Selected(id::kShutterSpeedList), 3);

    // The camera ends with every setting that the trigger mode brought along.
    controls_.Choose(id::kTriggerModeList, 4);
    EXPECT_EQ(Get(dispid::kTriggerTypeStr), Variant("Long Time Exposure"));
    const auto current = camera().Model().Current();
    EXPECT_EQ(current.Get(VEKK4_CMD_TRIGGER_TYPE), 4);
    // Partial scan 3 was still in effect from the step above. Long time exposure allows the full
    // frame only, so both the camera and the list must be back at 0, and the trigger mode itself
    // goes out last.
    EXPECT_EQ(current.Get(VEKK4_CMD_PARTIAL_SCAN), 0);
    EXPECT_EQ(Selected(id::kPartialScanList), 0);
    EXPECT_EQ(Received().back(), "TR=4\r\n");
    EXPECT_TRUE(prompts_.prompts().empty());
}

TEST_F(CameraControlActionsTest, EmptyShutterRowCannotBeChosen) {
    Put(dispid::kPartialScanIndex, I2(1));
    camera().ClearReceived();
    // Half partial scan leaves row 1 empty and not selectable, so Choose() returns before it
    // selects anything or calls the model.
    controls_.Choose(id::kShutterSpeedList, 1);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(GetI2(dispid::kShutterSpeedIndex), 0);
}

TEST_F(CameraControlActionsTest, RefusedSetReachesTheOperatorAndTheOuterSetGoesOn) {
    // The fault lasts until it is cleared because the speed is sent twice in this test: once by
    // the operator's choice and once more inside the trigger mode's set.
    camera().InjectFault("SH=", k4sim::Fault::Refuse(), k4sim::FaultRule::kUntilCleared);
    controls_.Choose(id::kShutterSpeedList, 4);
    // Has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(prompts_.prompts().empty());
    EXPECT_EQ(prompts_.prompts().front().text, "Unknown Command");

    // Re-applying the speed is refused inside the trigger mode's set, which still goes
    // to the camera.
    controls_.Choose(id::kTriggerModeList, 1);
    EXPECT_EQ(camera().Model().Current().Get(VEKK4_CMD_TRIGGER_TYPE), 1);
    EXPECT_EQ(Received().back(), "TR=1\r\n");
}

TEST_F(CameraControlActionsTest, StatusBarFollowsTheLink) {
    EXPECT_EQ(controls_[id::kStatusBar].bitmap, id::kOnlineBitmap);
    // The bitmap is compared right after the call, so the page has to learn of the lost link
    // before Disconnect() returns.
    control_.Disconnect();
    EXPECT_EQ(controls_[id::kStatusBar].bitmap, id::kOfflineBitmap);
}

}  // namespace
}  // namespace k4test
