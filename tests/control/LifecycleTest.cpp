// The lifecycle of the full control with recording fakes of its windows: creation
// order, show flags against buttons, windows and "Is Visible", window creation and
// destruction, drawing, the toolbar commands, SetWindowPosTopBottom, and deletion.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/ControlWindows.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/control/ControlFixture.h"

namespace k4test {
namespace {

namespace profile = platform::profile;
using xvekk4::PixelRect;
using Calls = std::vector<std::string>;

// Takes the control through attaching its windows, creating and destroying its own window,
// drawing, toolbar commands, repositioning and deletion, with fakes in place of real windows. The
// fakes write their calls to a shared list, and a frame being created calls back into the
// control's properties, so the control is re-entered in the middle of its own work. The tests
// compare that list with the fakes' flags and the profile. AttachWindows has to come before
// OnCreate or OnDraw for the frames to take part. Index 0, 1 and 2 stand for these sections in
// this order throughout.
constexpr std::array<const char*, 3> kSections = {"Shutter", "Communication", "About"};
// Has to keep the order of kSections, or a frame would read one window's "Is Visible" and set
// another window's flag.
constexpr std::array<DispId, 3> kShowProperties = {
    dispid::kShowCameraControlWnd, dispid::kShowCommunicationWnd, dispid::kShowAboutWnd};

// The default makes a key that was never written distinguishable from a stored "0".
std::string ProfileValue(std::string_view section, std::string_view key) {
    return profile::GetPrivateProfileString(section, key, "<missing>", profile::ProfilePath());
}

// A frame whose page initialises as the pages do: it hands "Is Visible" to its show
// property, and the Communication page connects on the profile's "ComPort".
class FakeFrame final : public xvekk4::ToolWindowFrame {
public:
    FakeFrame(std::size_t index, automation::ControlBase& control, Calls& calls)
        : index_(index), control_(control), calls_(calls) {}

    // Follows the order of a page's start: the window exists first, then the show flag is put, and
    // only then does the Communication page try its port.
    void CreateWithPage(bool alwaysOnTop) override {
        calls_.push_back("create " + std::string(kSections[index_]) +
                         (alwaysOnTop ? " on top" : ""));
        // Set before the puts below because they can come back to this frame: on recreation "hide
        // Shutter" directly follows "create Shutter on top".
        exists_ = true;
        shown = false;
        const bool visible = profile::GetPrivateProfileInt(kSections[index_], "Is Visible", 0,
                                                           profile::ControlProfileFile()) != 0;
        control_.Invoke(kShowProperties[index_], InvokeKind::kPropertyPut,
                        {Argument(Variant(visible))});
        if (index_ == 1) {
            const int port = profile::GetPrivateProfileInt("Communication", "ComPort", 1,
                                                           profile::ControlProfileFile());
            // A port without a camera makes the put raise an error. Uncaught, it would leave this
            // method and reach AttachWindows in the many tests that start no camera.
            try {
                control_.Invoke(dispid::kComPort, InvokeKind::kPropertyPut,
                                {Argument(Variant(I2(port)))});
            } catch (const AutomationError&) {
                // The page swallows a camera that does not answer.
            }
        }
    }
    bool WindowExists() const override { return exists_; }
    void DestroyWindow() override {
        calls_.push_back("destroy " + std::string(kSections[index_]));
        exists_ = false;
        shown = false;
    }
    void ShowWindow(bool show) override {
        calls_.push_back(std::string(show ? "show " : "hide ") + kSections[index_]);
        shown = show;
    }
    // Not entered in the call list, so the expected lists hold window operations only.
    void SetPageVisible(bool visible) override { pageVisible = visible; }
    // The close box: the page's RequestHide.
    void Close() {
        // Goes through the property instead of ShowWindow, so that the control updates its flag,
        // the button and the profile as well.
        control_.Invoke(kShowProperties[index_], InvokeKind::kPropertyPut,
                        {Argument(Variant(false))});
    }

    // Kept apart from pageVisible so that a test notices when the control updates the window but
    // not the page, or the reverse.
    bool shown = false;
    bool pageVisible = false;

private:
    std::size_t index_;
    automation::ControlBase& control_;
    Calls& calls_;
    bool exists_ = false;
};

class FakePanel final : public xvekk4::ToolBarPanel {
public:
    explicit FakePanel(Calls& calls) : calls_(calls) {}

    bool CreateWindow() override {
        calls_.push_back("create panel");
        // A refused creation is still recorded in the list but leaves no window behind.
        exists_ = creatable;
        return creatable;
    }
    bool WindowExists() const override { return exists_; }
    void DestroyWindow() override {
        calls_.push_back("destroy panel");
        exists_ = false;
    }
    void SetButtonChecked(std::size_t index, bool checked) override { buttons[index] = checked; }
    void MoveTo(PixelRect bounds) override { movedTo = bounds; }

    bool creatable = true;
    std::array<bool, 3> buttons{};
    // Stays empty until the first MoveTo, so a panel that was never sized differs from one moved
    // to an empty rectangle.
    std::optional<PixelRect> movedTo;

private:
    Calls& calls_;
    bool exists_ = false;
};

struct FakeWindowsState {
    Calls calls;
    // Counts installs minus removals: 1 means one hook is in place, and a second install without a
    // removal would show as 2.
    int hooks = 0;
};

// Shares its state with the test, since the fixture's control (and with it these
// windows) goes after the test's own members.
class FakeWindows final : public xvekk4::ControlWindows {
public:
    FakeWindows(automation::ControlBase& control, std::shared_ptr<FakeWindowsState> state)
        : state_(std::move(state)),
          frames_{FakeFrame(0, control, state_->calls), FakeFrame(1, control, state_->calls),
                  FakeFrame(2, control, state_->calls)},
          panel_(state_->calls) {}
    // The body runs before the members are destroyed, so the list is still there to take this
    // entry.
    ~FakeWindows() override { state_->calls.push_back("windows deleted"); }

    // The covariant return type lets tests reach shown and Close without a cast.
    FakeFrame& Frame(std::size_t index) override { return frames_[index]; }
    FakePanel& Panel() override { return panel_; }
    xvekk4::ToolWindowPages Pages() override { return {}; }
    // With no factory there is no progress window, and the bulk write in SetWindowPosTopBottomTest
    // has to succeed without one.
    xvekk4::ProgressWindowFactory ProgressWindows() override { return nullptr; }
    void InstallMessageHook() override { ++state_->hooks; }
    void RemoveMessageHook() override { --state_->hooks; }

private:
    // Declared first because the frames and the panel keep references into this state. Members are
    // built in order and destroyed in reverse, so the list outlives them.
    std::shared_ptr<FakeWindowsState> state_;
    std::array<FakeFrame, 3> frames_;
    FakePanel panel_;
};

class LifecycleTest : public ControlTest {
protected:
    // Constructs the full control on the profile as it stands.
    void AttachWindows() {
        auto windows = std::make_unique<FakeWindows>(control_, state_);
        // A borrowed pointer, taken before ownership moves to the control, and usable only while
        // the control keeps these windows.
        windows_ = windows.get();
        control_.AttachWindows(std::move(windows));
    }
    // Call it before AttachWindows if the pages are to see the value, since they read the profile
    // while they are created.
    void WriteProfile(std::string_view section, std::string_view key, std::string_view value) {
        ASSERT_TRUE(
            profile::WritePrivateProfileString(section, key, value, profile::ProfilePath()));
    }
    // What each tool window shows: its window, its button, its page flag, its
    // "Is Visible".
    struct Visibility {
        bool shown;
        bool button;
        bool page;
        std::string isVisible;
        friend bool operator==(const Visibility&, const Visibility&) = default;
    };
    Visibility VisibilityOf(std::size_t index) {
        // Needs AttachWindows first, because windows_ is null until then.
        return {windows_->Frame(index).shown, windows_->Panel().buttons[index],
                windows_->Frame(index).pageVisible, ProfileValue(kSections[index], "Is Visible")};
    }

    std::shared_ptr<FakeWindowsState> state_ = std::make_shared<FakeWindowsState>();
    FakeWindows* windows_ = nullptr;
};

TEST_F(LifecycleTest, ShowFlagsButtonsWindowsAndIsVisible) {
    struct Case {
        const char* name;
        const char* aboutIsVisible;  // nullptr: the empty profile
        // A plain function pointer, so the lambdas of the cases cannot capture and receive what
        // they operate on as parameters.
        void (*operate)(xvekk4::CXVekCamCtrl& control, FakeWindows& windows);
        std::array<bool, 3> shown;
        std::array<const char*, 3> isVisible;
    };
    const Case kCases[] = {
        {"empty profile", nullptr, [](auto&, auto&) {}, {false, false, false}, {"0", "0", "0"}},
        {"About visible in the profile",
         "1",
         [](auto&, auto&) {},
         {false, false, true},
         {"0", "0", "1"}},
        {"Communication button once",
         nullptr,
         [](auto& control, auto&) { control.OnCommand(32784); },
         {false, true, false},
         {"0", "1", "0"}},
        {"Communication button twice",
         nullptr,
         [](auto& control, auto&) {
             // Each press reverses the flag, so the second one hides the window again and "Is
             // Visible" ends as "0".
             control.OnCommand(32784);
             control.OnCommand(32784);
         },
         {false, false, false},
         {"0", "0", "0"}},
        {"Camera Control and About buttons",
         nullptr,
         [](auto& control, auto&) {
             // 32771 belongs to index 0 and 32785 to index 2, while 32784 in the rows above is
             // index 1.
             control.OnCommand(32771);
             control.OnCommand(32785);
         },
         {true, false, true},
         {"1", "0", "1"}},
        {"About closed with its close box",
         "1",
         [](auto&, auto& windows) { windows.Frame(2).Close(); },
         {false, false, false},
         {"0", "0", "0"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own environment, so an "Is Visible" written by one cannot reach the
        // next. Locals are destroyed in reverse order, so the control goes before the prompts and
        // the environment.
        IsolatedEnvironment env;
        automation::ScriptedPrompts prompts;
        auto state = std::make_shared<FakeWindowsState>();
        xvekk4::CXVekCamCtrl control(prompts);
        // Writing the entry after the constructor is early enough, because it is read during
        // AttachWindows.
        if (c.aboutIsVisible) WriteProfile("About", "Is Visible", c.aboutIsVisible);
        auto windowsOwned = std::make_unique<FakeWindows>(control, state);
        FakeWindows& windows = *windowsOwned;
        control.AttachWindows(std::move(windowsOwned));
        // About is created before Communication, so creation does not follow the index. No show or
        // hide appears, as the flags put by the pages are only stored at this stage.
        EXPECT_EQ(state->calls, (Calls{"create Shutter", "create About", "create Communication"}));
        EXPECT_FALSE(windows.Frame(2).shown) << "nothing is shown before the control's window";
        ASSERT_EQ(control.OnCreate(), 0);
        EXPECT_EQ(state->hooks, 1);
        c.operate(control, windows);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(kSections[i]);
            EXPECT_EQ(windows.Frame(i).shown, c.shown[i]);
            EXPECT_EQ(windows.Panel().buttons[i], c.shown[i]);
            EXPECT_EQ(windows.Frame(i).pageVisible, c.shown[i]);
            // The cast relies on ToolWindow numbering its windows in the order of kSections.
            EXPECT_EQ(control.ShowFlag(static_cast<xvekk4::ToolWindow>(i)), c.shown[i]);
            // Even the empty profile ends with "0" and not "<missing>", so the flag is written
            // back without any user action.
            EXPECT_EQ(ProfileValue(kSections[i], "Is Visible"), c.isVisible[i]);
        }
    }
}

TEST_F(LifecycleTest, CommandsOutsideTheToolbarAreNotTheControls) {
    AttachWindows();
    // 32770 and 32772 are the direct neighbours of the Shutter command, and 32786 follows the
    // About command.
    for (const int command : {0, 32770, 32772, 32786}) {
        EXPECT_FALSE(control_.OnCommand(command)) << command;
    }
    // OnCreate has not run here, so a command changes its flag even without the control's window.
    EXPECT_TRUE(control_.OnCommand(32785));
    EXPECT_TRUE(control_.ShowFlag(xvekk4::ToolWindow::kAbout));
}

TEST_F(LifecycleTest, FlagsAreAppliedOnceByTheFirstCreationOrDrawing) {
    WriteProfile("Shutter", "Is Visible", "1");
    AttachWindows();
    EXPECT_FALSE(control_.ShowFlagsApplied());

    // Drawn without a window (a designer): the flags apply, the picture is to paint.
    const PixelRect bounds{0, 0, 175, 30};
    EXPECT_EQ(control_.OnDraw(bounds), xvekk4::DesignTimePictureOf(bounds));
    EXPECT_TRUE(control_.ShowFlagsApplied());
    EXPECT_EQ(VisibilityOf(0), (Visibility{true, false, true, "1"})) << "no panel to check yet";

    state_->calls.clear();
    ASSERT_EQ(control_.OnCreate(), 0);
    // Applying the flags a second time would add "show Shutter" to this list.
    EXPECT_EQ(state_->calls, Calls{"create panel"}) << "the flags are not applied again";
    EXPECT_EQ(VisibilityOf(0), (Visibility{true, true, true, "1"})) << "the button takes its flag";

    // With the panel, drawing only sizes it.
    EXPECT_EQ(control_.OnDraw({10, 20, 110, 60}), std::nullopt);
    EXPECT_EQ(windows_->Panel().movedTo, (PixelRect{10, 20, 110, 60}));

    // The window goes and comes back: the hook follows the window, the buttons the flags.
    control_.OnDestroy();
    EXPECT_EQ(state_->hooks, 0);
    EXPECT_FALSE(windows_->Panel().WindowExists());
    // The fake panel keeps its button states when its window is destroyed. Without this reset the
    // last check would pass on the old values.
    windows_->Panel().buttons = {};
    ASSERT_EQ(control_.OnCreate(), 0);
    EXPECT_EQ(state_->hooks, 1);
    EXPECT_EQ(windows_->Panel().buttons, (std::array<bool, 3>{true, false, false}));
}

TEST_F(LifecycleTest, APanelThatCannotBeCreatedFailsTheWindowCreation) {
    AttachWindows();
    windows_->Panel().creatable = false;
    EXPECT_EQ(control_.OnCreate(), -1);
    // The panel comes first in OnCreate: when it fails, neither the hook is installed nor the
    // flags are applied.
    EXPECT_EQ(state_->hooks, 0);
    EXPECT_FALSE(control_.ShowFlagsApplied());
}

TEST(DesignTimePictureTest, TextBoxAroundTheTruncatedCentre) {
    struct Case {
        PixelRect bounds;
        PixelRect textBox;
    };
    // The box reaches 120 to the left and right of the centre and 20 above and below it. In the
    // first row the centre (87, 15) gives 87 - 120 = -33, 15 - 20 = -5, 87 + 120 = 207 and 15 + 20
    // = 35.
    constexpr Case kCases[] = {
        {{0, 0, 175, 30}, {-33, -5, 207, 35}},   // 175 / 2 = 87, 30 / 2 = 15
        {{10, 20, 11, 21}, {-110, 0, 130, 40}},  // one pixel: 1 / 2 = 0
        {{0, 0, -7, -9}, {-123, -24, 117, 16}},  // -7 / 2 = -3 toward zero, not -4
        {{100, 50, 400, 250}, {130, 130, 370, 170}},
    };
    for (const Case& c : kCases) {
        const xvekk4::DesignTimePicture picture = xvekk4::DesignTimePictureOf(c.bounds);
        EXPECT_EQ(picture.background, c.bounds);
        EXPECT_EQ(picture.ellipse, c.bounds);
        EXPECT_EQ(picture.textBox, c.textBox);
    }
}

class SetWindowPosTopBottomTest : public LifecycleTest {
protected:
    // Two tool windows shown, the camera on COM3 synchronised.
    void SetUp() override {
        // Camera and profile have to be ready before AttachWindows, because the Communication page
        // connects to COM3 while it is created. The bulk write afterwards brings the synchronised
        // state.
        StartCamera(3);
        WriteProfile("Communication", "ComPort", "3");
        WriteProfile("Communication", "Is Visible", "1");
        WriteProfile("About", "Is Visible", "1");
        AttachWindows();
        ASSERT_EQ(control_.OnCreate(), 0);
        ASSERT_EQ(Call(dispid::kWriteAllToCamera), Variant(I2{0}));
        ASSERT_EQ(Call(dispid::kGetIsSynchronized), Variant(true));
        state_->calls.clear();
        sink_.Take();
    }
};

TEST_F(SetWindowPosTopBottomTest, RecreatesHiddenTopMostWindowsAndStaysSynchronised) {
    EXPECT_EQ(Call(dispid::kSetWindowPosTopBottom, {I4{1}}), Variant(I2{0}));
    const Events events = sink_.Take();
    ASSERT_FALSE(events.empty());
    // Connecting again does not by itself synchronise, so the control restores that state as its
    // last step.
    EXPECT_EQ(events.back(), ev::kSynchronizedStatusChanged);
    // Each page sets its flag again while it initialises, which hides its new window.
    EXPECT_EQ(state_->calls,
              (Calls{"hide Shutter", "destroy Shutter", "hide Communication",
                     "destroy Communication", "hide About", "destroy About",
                     "create Shutter on top", "hide Shutter", "create About on top", "hide About",
                     "create Communication on top", "hide Communication"}));
    // Communication and About were visible before the call. Hiding them stored "0", which the new
    // pages then read, so they do not come back on their own.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kSections[i]);
        EXPECT_EQ(VisibilityOf(i), (Visibility{false, false, false, "0"}));
    }
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(true));
    EXPECT_EQ(GetI2(dispid::kComPort), 3);
    EXPECT_EQ(Call(dispid::kGetIsSynchronized), Variant(true));
}

TEST_F(SetWindowPosTopBottomTest, ACameraThatDoesNotAnswerAgainIsNotSynchronised) {
    // The profile now names a port without a camera.
    WriteProfile("Communication", "ComPort", "4");
    // The result is 0 even though the camera is lost, because the page keeps the connection error
    // to itself.
    EXPECT_EQ(Call(dispid::kSetWindowPosTopBottom, {I4{0}}), Variant(I2{0}));
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(false));
    EXPECT_EQ(Call(dispid::kGetIsSynchronized), Variant(false));
    // The last entry is the hide that follows the creation, so the creation is last but one. An "
    // on top" suffix would fail the comparison.
    EXPECT_EQ(state_->calls.end()[-2], "create Communication") << "normal windows with 0";
}

TEST_F(LifecycleTest, WithoutWindowsSetWindowPosTopBottomLeavesTheConnection) {
    ConnectCamera(2);
    ASSERT_EQ(Call(dispid::kWriteAllToCamera), Variant(I2{0}));
    // With no windows attached no page is created again, so nothing reconnects the port and the
    // link stays as it was.
    EXPECT_EQ(Call(dispid::kSetWindowPosTopBottom, {I4{1}}), Variant(I2{0}));
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(true));
    EXPECT_EQ(Call(dispid::kGetIsSynchronized), Variant(true));
}

// The whole profile file, byte for byte.
std::string ProfileBytes() {
    std::ifstream in(profile::ProfilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(ControlDeletionTest, DeletingTheControlWritesNothingToTheProfile) {
    IsolatedEnvironment env;
    SimulatedCameraRack cameras(env);
    cameras.Start(1);
    automation::ScriptedPrompts prompts;
    auto state = std::make_shared<FakeWindowsState>();
    ASSERT_TRUE(
        profile::WritePrivateProfileString("About", "Is Visible", "1", profile::ProfilePath()));
    // Held by pointer so that the test decides when the control is deleted.
    auto control = std::make_unique<xvekk4::CXVekCamCtrl>(prompts);
    control->AttachWindows(std::make_unique<FakeWindows>(*control, state));
    ASSERT_EQ(control->OnCreate(), 0);
    // Together with About from the profile, two windows are now visible, so a deletion that stored
    // hidden flags would change the file.
    control->OnCommand(32771);
    control->OnDestroy();
    const std::string before = ProfileBytes();
    // An empty or unreadable file would compare equal afterwards and prove nothing.
    ASSERT_FALSE(before.empty());
    const auto writtenAt = std::filesystem::last_write_time(profile::ProfilePath());
    state->calls.clear();

    control.reset();

    EXPECT_EQ(state->calls, Calls{"windows deleted"});
    EXPECT_EQ(ProfileBytes(), before);
    // The time also catches a rewrite with identical bytes, which the comparison above would miss.
    EXPECT_EQ(std::filesystem::last_write_time(profile::ProfilePath()), writtenAt);
    // This test has no fixture whose destructor closes the ports, so COM1, opened through the
    // page's default port, is closed here.
    VekK4ExitComm(1);
}

}  // namespace
}  // namespace k4test
