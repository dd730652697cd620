// What the control shows on its pages: every hook reaches the display operation of
// the page that shows its value, with that value, and nothing reaches a page that is
// not attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/ControlWindows.h"
#include "control/ToolWindowPages.h"
#include "tests/control/ControlFixture.h"

namespace k4test {
namespace {

using Calls = std::vector<std::string>;

// Booleans are turned into words before logging. Passed to PageLog::Add directly, a bool would be
// promoted to int and logged as 1 or 0, indistinguishable from a number.
std::string Shown(bool value) {
    return value ? "true" : "false";
}

// One log for the three pages, each display call as "page.Operation(value)", so that a
// test sees the order across pages too.
class PageLog {
public:
    void Add(const std::string& operation, const std::string& value) {
        // The value is logged verbatim, including any line breaks, so expected strings have to
        // spell out the \r\n of a camera message.
        calls_.push_back(operation + "(" + value + ")");
    }
    void Add(const std::string& operation, int value) { Add(operation, std::to_string(value)); }
    // Hands out the calls and leaves an empty log in one step, so each Take covers just what
    // happened since the last one.
    Calls Take() { return std::exchange(calls_, {}); }

private:
    Calls calls_;
};

class RecordingCameraControlPage final : public xvekk4::CameraControlPageView {
public:
    // The page keeps a reference to the log, which therefore has to outlive it.
    explicit RecordingCameraControlPage(PageLog& log) : log_(log) {}

    void ShowOnlineState(bool online) override { log_.Add("camera.Online", Shown(online)); }
    // Shutter speed and trigger type arrive as display texts, while partial scan and binning
    // arrive as indexes. The expected strings in SettingCases follow that difference.
    void UpdateShutterSpeed(const std::string& text) override {
        log_.Add("camera.ShutterSpeed", text);
    }
    void UpdateTriggerType(const std::string& text) override {
        log_.Add("camera.TriggerType", text);
    }
    void UpdateTriggerPolarity(int value) override { log_.Add("camera.TriggerPolarity", value); }
    void UpdateWENPolarity(int value) override { log_.Add("camera.WENPolarity", value); }
    void UpdateEENWEN(int value) override { log_.Add("camera.EENWEN", value); }
    void UpdateShutterMode(int value) override { log_.Add("camera.ShutterMode", value); }
    void UpdateProgrammableExposure(int value) override {
        log_.Add("camera.ProgrammableExposure", value);
    }
    void UpdateGainControl(int value) override { log_.Add("camera.GainControl", value); }
    void UpdateHDSynchronous(int value) override { log_.Add("camera.HDSynchronous", value); }
    void UpdateSyncSignalOutput(int value) override { log_.Add("camera.SyncSignalOutput", value); }
    void UpdatePixelClockOut(int value) override { log_.Add("camera.PixelClockOut", value); }
    void UpdatePartialScan(int index) override { log_.Add("camera.PartialScan", index); }
    void UpdateBinning(int index) override { log_.Add("camera.Binning", index); }
    void UpdateWhiteClip(int value) override { log_.Add("camera.WhiteClip", value); }
    void UpdateBlackLevel(int value) override { log_.Add("camera.BlackLevel", value); }
    void UpdateManualGainLevel(int value) override { log_.Add("camera.ManualGainLevel", value); }
    void UpdateRearPotSelect(int value) override { log_.Add("camera.RearPotSelect", value); }
    void UpdateGamma(int value) override { log_.Add("camera.Gamma", value); }
    void UpdateAGCLevel(int value) override { log_.Add("camera.AGCLevel", value); }

private:
    PageLog& log_;
};

class RecordingCommunicationPage final : public xvekk4::CommunicationPageView {
public:
    explicit RecordingCommunicationPage(PageLog& log) : log_(log) {}

    void ShowOnlineState(bool online) override { log_.Add("communication.Online", Shown(online)); }
    void ShowSynchronizedStatus(bool value) override {
        log_.Add("communication.Synchronized", Shown(value));
    }
    void ShowSendingStatus(bool value) override { log_.Add("communication.Sending", Shown(value)); }
    void ShowReceivingStatus(bool value) override {
        log_.Add("communication.Receiving", Shown(value));
    }
    void ShowComPort(int port) override { log_.Add("communication.ComPort", port); }
    void ShowEEPROMCurrentArea(int area) override {
        log_.Add("communication.EEPROMCurrentArea", area);
    }
    void AddControlToolMessage(std::string text) override {
        log_.Add("communication.Message", text);
    }

private:
    PageLog& log_;
};

class RecordingAboutPage final : public xvekk4::AboutPageView {
public:
    explicit RecordingAboutPage(PageLog& log) : log_(log) {}

    void ShowOnlineState(bool online) override { log_.Add("about.Online", Shown(online)); }
    void ShowUserID(const std::string& text) override { log_.Add("about.UserID", text); }
    void ShowCameraID(const std::string& text) override { log_.Add("about.CameraID", text); }
    void ShowModelName(const std::string& text) override { log_.Add("about.ModelName", text); }

private:
    PageLog& log_;
};

class PagesTest : public ControlTest {
protected:
    // The control receives the addresses of the fixture's own pages; Detach replaces them with an
    // empty set, after which no page may be called.
    void Attach() { control_.AttachPages({&cameraControl_, &communication_, &about_}); }
    void Detach() { control_.AttachPages({}); }

    // Has to be declared before the pages: members are initialized in declaration order, and the
    // three below bind a reference to this log.
    PageLog log_;
    RecordingCameraControlPage cameraControl_{log_};
    RecordingCommunicationPage communication_{log_};
    RecordingAboutPage about_{log_};
};

// Every setting: a value its property takes (offline, so nothing is sent) and the
// update it must reach. The values differ, so that an update given another setting's
// value shows.
struct SettingCase {
    DispId property;
    // Holds an I2 or a text, depending on what the property is given.
    Variant value;
    // The complete log line, page and operation included, so a right value sent to the wrong page
    // does not match.
    std::string update;
};

const std::vector<SettingCase>& SettingCases() {
    // Built on the first call and then shared by both loops of the test. Some rows check a
    // conversion: shutter speed index 3 must show as the text 1/100, and in the other direction
    // the text "Vertical Binning" must show as index 1. The plain numbers run from 21 to 35
    // without a repeat.
    static const std::vector<SettingCase> cases{
        {dispid::kShutterSpeedIndex, I2{3}, "camera.ShutterSpeed(1/100)"},
        {dispid::kTriggerTypeIndex, I2{5}, "camera.TriggerType(Start-Stop)"},
        {dispid::kPartialScanIndex, I2{2}, "camera.PartialScan(2)"},
        {dispid::kBinningIndex, I2{3}, "camera.Binning(3)"},
        {dispid::kTriggerPolarity, I2{21}, "camera.TriggerPolarity(21)"},
        {dispid::kWENPolarity, I2{22}, "camera.WENPolarity(22)"},
        {dispid::kEENWEN, I2{23}, "camera.EENWEN(23)"},
        {dispid::kRearPotSelect, I2{24}, "camera.RearPotSelect(24)"},
        {dispid::kGamma, I2{25}, "camera.Gamma(25)"},
        {dispid::kAGCLevel, I2{26}, "camera.AGCLevel(26)"},
        {dispid::kWhiteClip, I2{27}, "camera.WhiteClip(27)"},
        {dispid::kBlackLevel, I2{28}, "camera.BlackLevel(28)"},
        {dispid::kManualGainLevel, I2{29}, "camera.ManualGainLevel(29)"},
        {dispid::kShutterMode, I2{30}, "camera.ShutterMode(30)"},
        {dispid::kProgrammableExposure, I2{31}, "camera.ProgrammableExposure(31)"},
        {dispid::kGainControl, I2{32}, "camera.GainControl(32)"},
        {dispid::kHDSynchronous, I2{33}, "camera.HDSynchronous(33)"},
        {dispid::kSyncSignalOutput, I2{34}, "camera.SyncSignalOutput(34)"},
        {dispid::kPixelClockOut, I2{35}, "camera.PixelClockOut(35)"},
        {dispid::kShutterSpeedStr, Variant("1/500"), "camera.ShutterSpeed(1/500)"},
        {dispid::kBinningStr, Variant("Vertical Binning"), "camera.Binning(1)"},
        {dispid::kUserID, Variant("Line 4"), "about.UserID(Line 4)"},
    };
    return cases;
}

TEST_F(PagesTest, EverySettingReachesItsUpdateWithItsValue) {
    Attach();
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.update);
        Put(c.property, c.value);
        // Compares the whole list, so a second update, or one on another page, fails as surely as
        // a missing one.
        EXPECT_EQ(log_.Take(), Calls{c.update});
    }
    // The same writes are repeated without pages. They must still be accepted, but leave the log
    // empty.
    Detach();
    for (const SettingCase& c : SettingCases()) {
        SCOPED_TRACE(c.update);
        Put(c.property, c.value);
        EXPECT_EQ(log_.Take(), Calls{}) << "no page attached";
    }
}

// Against a camera on COM2 whose power-up area is 2: connecting, the status hooks, the
// identity texts and the power-up area, each step with the display calls it makes.
TEST_F(PagesTest, EveryLinkAndIdentityHookReachesItsPageWithItsValue) {
    k4sim::SimulatorOptions options;
    // The area has to be set before the options are moved into StartCamera on the next line.
    options.model.SetPowerUpArea(2);
    // This makes the simulated camera available on COM2 without connecting the control. The link
    // is opened by the first step, which sets the port property.
    StartCamera(2, std::move(options));
    // The order is part of the expectation: the communication page hears first, then the camera
    // page, then the about page.
    const Calls online = {"communication.Online(true)", "camera.Online(true)",
                          "about.Online(true)"};
    // Going offline also clears the synchronized display, ahead of the three online states. The
    // last step expects this list on both sides of ComPort(3), which makes 4 + 1 + 4 = 9 calls.
    const Calls offline = {"communication.Synchronized(false)", "communication.Online(false)",
                           "camera.Online(false)", "about.Online(false)"};
    // Flattens several call lists into one, keeping their order, so the shared online and offline
    // lists can be combined with single calls.
    auto join = [](std::initializer_list<Calls> parts) {
        Calls all;
        for (const Calls& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Step {
        std::string name;
        std::function<void()> run;
        Calls calls;
    };
    // The steps depend on one another and must stay in this order: the identity and area queries
    // need the link made by "connect", and the last step gives that link up. Its failing port
    // change must raise an error, which the step checks itself. The lambdas capture by reference
    // and are run once per pass.
    const std::vector<Step> steps{
        {"connect", [&] { Put(dispid::kComPort, I2{2}); },
         join({{"communication.ComPort(2)"}, online})},
        {"camera ID",
         [&] { Call(dispid::kGetCameraID, {Argument::Missing()}); },
         {"communication.Message(ID?\r\nID=K4-0000001\r\n)", "about.CameraID(K4-0000001)"}},
        {"model name",
         [&] { Call(dispid::kGetModelName, {Argument::Missing()}); },
         {"communication.Message(MD?\r\nMD=RM-K4\r\n)", "about.ModelName(RM-K4)"}},
        {"power-up area",
         [&] { Call(dispid::kGetEEPROMCurrentAreaNo); },
         {"communication.Message(EA?\r\nEA=2\r\n)", "communication.EEPROMCurrentArea(2)"}},
        {"synchronized",
         [&] { control_.OnSynchronizedStatusChanged(1); },
         {"communication.Synchronized(true)"}},
        {"activity while the Communication window is hidden",
         [&] {
             // The synchronized step before this one reached its page with the window equally
             // hidden, so the visibility flag holds back the sending and receiving displays but
             // not that one.
             control_.OnSendingToCamStatusChanged(1);
             control_.OnReceiveFromCamStatusChanged(1);
         },
         {}},
        {"activity while it is shown",
         [&] {
             // The flag has to be set before the hooks are called. Changing it makes no display
             // call of its own, since the step expects just the two activity lines.
             Put(dispid::kShowCommunicationWnd, true);
             control_.OnSendingToCamStatusChanged(1);
             // Uses 0 where the sending hook gets 1, so the step covers both conversions to bool
             // and would reveal swapped values.
             control_.OnReceiveFromCamStatusChanged(0);
             // Hides the window again, so that the next step and the second pass find the flag as
             // the first pass did.
             Put(dispid::kShowCommunicationWnd, false);
         },
         {"communication.Sending(true)", "communication.Receiving(false)"}},
        {"a port without camera",
         [&] { EXPECT_TRUE(ErrorOf([&] { Put(dispid::kComPort, I2{3}); })); },
         join({offline, {"communication.ComPort(3)"}, offline})},
    };
    // Both passes run the full sequence against the camera. In the second one the steps do the
    // same work, but each must leave the log empty.
    for (const bool attached : {true, false}) {
        SCOPED_TRACE(attached ? "pages attached" : "no page attached");
        if (attached) {
            Attach();
        } else {
            Detach();
        }
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.run();
            EXPECT_EQ(log_.Take(), attached ? step.calls : Calls{});
        }
    }
}

// Tool windows whose windows the test destroys and makes again; their pages record.
class RecordingWindows final : public xvekk4::ControlWindows {
public:
    // Reduces a tool window to the one fact the test needs, whether it exists. Visibility calls
    // are accepted and ignored.
    struct Frame final : xvekk4::ToolWindowFrame {
        void CreateWithPage(bool) override { exists = true; }
        bool WindowExists() const override { return exists; }
        void DestroyWindow() override { exists = false; }
        void ShowWindow(bool) override {}
        void SetPageVisible(bool) override {}
        // Starts false, so a frame counts as having no window until CreateWithPage is called on
        // it.
        bool exists = false;
    };
    // A tool bar that cannot be created and reports no window, which keeps it out of what the test
    // observes.
    struct Panel final : xvekk4::ToolBarPanel {
        bool CreateWindow() override { return false; }
        bool WindowExists() const override { return false; }
        void DestroyWindow() override {}
        void SetButtonChecked(std::size_t, bool) override {}
        void MoveTo(xvekk4::PixelRect) override {}
    };

    explicit RecordingWindows(xvekk4::ToolWindowPages pages) : pages_(pages) {}

    // Inside the class this function hides the struct of the same name, which is why the members
    // below have to say "struct Frame" and "struct Panel". The at() throws for an index above 2.
    Frame& Frame(std::size_t index) override { return frames_.at(index); }
    xvekk4::ToolBarPanel& Panel() override { return panel_; }
    xvekk4::ToolWindowPages Pages() override { return pages_; }
    xvekk4::ProgressWindowFactory ProgressWindows() override { return nullptr; }
    void InstallMessageHook() override {}
    void RemoveMessageHook() override {}

private:
    // Plain pointers to the fixture's pages; this class does not own them.
    xvekk4::ToolWindowPages pages_;
    std::array<struct Frame, 3> frames_;
    struct Panel panel_;
};

// The pages of the control's own tool windows hear of changes, and keep log lines,
// only while their windows exist: not between a window's destruction and its
// re-creation.
TEST_F(PagesTest, ToolWindowPagesAreUpdatedOnlyWhileTheirWindowsExist) {
    auto owned = std::make_unique<RecordingWindows>(
        xvekk4::ToolWindowPages{&cameraControl_, &communication_, &about_});
    // Taken before ownership moves to the control. Moving the unique_ptr does not move the object,
    // so the reference stays usable while the control keeps the windows.
    RecordingWindows& windows = *owned;
    control_.AttachWindows(std::move(owned));
    StartCamera(1);
    // Chosen so that each page has something to show: the port change concerns the communication
    // page, the black level the camera page and the camera ID the about page.
    const auto changes = [&] {
        Put(dispid::kComPort, I2{1});
        Put(dispid::kBlackLevel, I2{28});
        control_.OnCameraIDChanged();
    };
    // Pairs a frame's index with the log prefix of the page it hosts: frame 0 holds the camera
    // page, 1 the communication page and 2 the about page.
    const struct {
        std::size_t destroyed;
        const char* page;
    } cases[] = {{0, "camera."}, {1, "communication."}, {2, "about."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        windows.Frame(c.destroyed).DestroyWindow();
        // Throws away lines from attaching, from the previous case or from the destruction itself,
        // so that just the calls made by changes() are judged.
        log_.Take();
        changes();
        const Calls calls = log_.Take();
        // rfind with position 0 tries a match only at the start, which makes it a prefix test: for
        // "about.CameraID(...)" and the prefix "camera." it gives npos, not 0, so the call is
        // allowed. Calls to the two other pages may appear here.
        for (const std::string& call : calls)
            EXPECT_NE(call.rfind(c.page, 0), 0U) << call;
        // Brings the window back both to show that updates resume and to leave this frame existing
        // for the next case.
        windows.Frame(c.destroyed).CreateWithPage(false);
        changes();
        const Calls again = log_.Take();
        // One call with the page's prefix is enough, since the log also holds the lines of the
        // other pages.
        EXPECT_TRUE(std::ranges::any_of(
            again, [&](const std::string& call) { return call.rfind(c.page, 0) == 0; }));
    }
}

}  // namespace
}  // namespace k4test
