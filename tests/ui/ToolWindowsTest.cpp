// The tool windows of the full control on Qt: show flags against windows, buttons and
// "Is Visible"; the page base's position and clamping; frames at their saved position,
// moves recorded, sizes and z-order; the design-time picture; deleting the control.
#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QToolBar>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "control/XVekK4TypeLib.h"
#include "tests/ui/UiFixture.h"
#include "ui/CProgressDlg.h"
#include "ui/CToolBarPanel.h"
#include "ui/CToolWindow.h"
#include "ui/Help.h"
#include "ui/dialog/DialogBuilder.h"

namespace k4test {
namespace {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;
namespace dispid = xvekk4::dispid;

// The index is shared: section i here belongs to toolWindow(i), page(i) and toolBar.button(i). A
// change of order would compare one window with another window's profile section.
constexpr std::array<const char*, 3> kSections = {"Shutter", "Communication", "About"};

class ToolWindowsTest : public UiTest {};

// Each case starts from a profile of its own, performs one action and then compares four views of
// the same flag: the window itself, its toolbar button, the page's flag and the "Is Visible" text
// in the profile. All four must agree, whichever route changed the flag.
TEST_F(ToolWindowsTest, ShowFlagsFollowButtonsCloseBoxAndProfile) {
    enum class Action { kNone, kCommunicationButtonOnce, kCommunicationButtonTwice, kCloseAbout };
    struct Case {
        const char* name;
        bool aboutVisibleInProfile;
        Action action;
        // Both arrays follow the order of kSections. The profile text is "0" even for a window
        // that was never opened, and not "<missing>", so the flag must have been written by the
        // time of the checks.
        std::array<bool, 3> shown;
        std::array<const char*, 3> isVisible;
    };
    constexpr Case kCases[] = {
        {"empty profile", false, Action::kNone, {false, false, false}, {"0", "0", "0"}},
        {"About visible in the profile",
         true,
         Action::kNone,
         {false, false, true},
         {"0", "0", "1"}},
        {"Communication button once",
         false,
         Action::kCommunicationButtonOnce,
         {false, true, false},
         {"0", "1", "0"}},
        {"Communication button twice",
         false,
         Action::kCommunicationButtonTwice,
         {false, false, false},
         {"0", "0", "0"}},
        {"About closed by its close box",
         true,
         Action::kCloseAbout,
         {false, false, false},
         {"0", "0", "0"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new environment in each round keeps the flags that one case leaves in its profile from
        // the next. The profile is filled before the control is built, since the control is made
        // on what it finds there.
        IsolatedEnvironment env;
        if (c.aboutVisibleInProfile) WriteProfile("About", "Is Visible", "1");
        UiControl control(prompts_, desktop_);
        // The three windows exist as soon as the interface is attached, but even About with a
        // saved "1" has to wait for CreateWindow before it shows.
        for (std::size_t i = 0; i < 3; ++i) {
            ASSERT_NE(control.ui().toolWindow(i), nullptr);
            EXPECT_FALSE(control.ui().toolWindow(i)->isVisible()) << "hidden until the window";
        }
        // Declared after the control, so it is destroyed first and takes its child, the control's
        // window, along while the control still exists.
        QWidget host;
        control.CreateWindow(host);
        ASSERT_TRUE(control.window()->created());
        ui::CTipToolBar& toolBar = control.ui().panelWindow()->toolBar();
        switch (c.action) {
            case Action::kNone:
                break;
            case Action::kCommunicationButtonOnce:
                // trigger() on a checkable action flips its checked state and emits triggered, as
                // a click by the user does.
                toolBar.button(1)->trigger();
                break;
            case Action::kCommunicationButtonTwice:
                toolBar.button(1)->trigger();
                // Without this look in between, a button that did nothing at all would pass,
                // because two clicks must end in the same state as none.
                EXPECT_EQ(ProfileValue("Communication", "Is Visible"), "1");
                toolBar.button(1)->trigger();
                break;
            case Action::kCloseAbout:
                // close() sends the close event that a click on the close box would send, so the
                // window's own handler has to update the button and the profile.
                control.ui().toolWindow(2)->close();
                break;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(kSections[i]);
            EXPECT_EQ(control.ui().toolWindow(i)->isVisible(), c.shown[i]);
            EXPECT_EQ(toolBar.button(i)->isChecked(), c.shown[i]);
            EXPECT_EQ(control.ui().page(i).visibleFlag(), c.shown[i]);
            EXPECT_EQ(ProfileValue(kSections[i], "Is Visible"), c.isVisible[i]);
        }
    }
}

TEST_F(ToolWindowsTest, ToolbarButtonsHaveTheirImagesAndTooltips) {
    UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    ui::CTipToolBar& toolBar = control.ui().panelWindow()->toolBar();
    const std::array<QString, 3> kTips = {"Camera Control", "Camera Communication",
                                          "About RM-K4 Camera Control Tool"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(toolBar.button(i)->toolTip(), kTips[i]);
        // The action's data carries the command number at the same index, which ties button i to
        // tool window i. Being checkable lets the button stay pressed while its window shows.
        EXPECT_EQ(toolBar.button(i)->data().toInt(), xvekk4::kToolWindowCommands[i]);
        EXPECT_TRUE(toolBar.button(i)->isCheckable());
    }
}

// The upper limit is the screen size less 5: on 1024 x 768, x = 1019 and y = 763 are kept, while
// 1020 and 764 each fall back to 100. Negative values are kept as they are. Numbers are read from
// the leading digits after any blanks, so "250abc" gives 250 and " 40" gives 40, and a nonzero
// flag such as "7" or "-1" means visible.
TEST(PagePlacementTest, PositionDefaultsClampingAndVisibleFlag) {
    struct Case {
        const char* x;  // nullptr: the key is missing
        const char* y;
        const char* isVisible;
        ui::PagePlacement expected;
    };
    // On a screen of 1024 x 768.
    constexpr Case kCases[] = {
        {nullptr, nullptr, nullptr, {{100, 100}, false}},
        {"-50", "-3000", "0", {{-50, -3000}, false}},
        {"1019", "763", "1", {{1019, 763}, true}},  // screen size - 5 stays
        {"1020", "764", "7", {{100, 100}, true}},   // beyond it goes back to 100
        {"250abc", " 40", "-1", {{250, 40}, true}},
        {"x", "", "no", {{0, 0}, false}},  // no digits: 0
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << (c.x ? c.x : "missing") << ", " << (c.y ? c.y : "-"));
        IsolatedEnvironment env;
        // A nullptr leaves the key out altogether, which tests the default of 100 apart from a
        // value that is present but reads as 0.
        if (c.x) WriteProfile("About", "TopLeftX", c.x);
        if (c.y) WriteProfile("About", "TopLeftY", c.y);
        if (c.isVisible) WriteProfile("About", "Is Visible", c.isVisible);
        // The screen size is passed in, so the result does not depend on the screen of the machine
        // that runs the test.
        EXPECT_EQ(ui::ReadPagePlacement("About", 1024, 768), c.expected);
    }
}

// A page of the base's behaviour only, on the About template.
class PlainPage final : public ui::CToolWindowPage {
public:
    // The using-declaration below makes SetSectionName public for the tests. A page on which it is
    // never called keeps the name "Not Defined!".
    explicit PlainPage(ui::PageServices services) : CToolWindowPage(100, services) {}
    using CToolWindowPage::SetSectionName;
};

TEST_F(ToolWindowsTest, PageWithoutSectionKeepsItsPositionUnderNotDefined) {
    xvekk4::CXVekCamCtrl control(prompts_);
    PlainPage page({control, prompts_, desktop_});
    EXPECT_EQ(page.sectionName(), "Not Defined!");
    // A page ignores SavePosition until it is initialised, so that a stray early move cannot
    // overwrite the stored position before it has been read.
    page.SavePosition(5, 6);
    EXPECT_EQ(ProfileValue("Not Defined!", "TopLeftX"), "<missing>") << "not initialised yet";

    // Written after the page was constructed and still found, so the position is read during
    // CreateWithPage and not in the constructor. Only x is stored; y is missing and takes its
    // default, which gives {30, 100}.
    WriteProfile("Not Defined!", "TopLeftX", "30");
    ui::CToolWindow frame(desktop_, prompts_);
    ASSERT_TRUE(frame.CreateWithPage(page, "Plain", false));
    EXPECT_TRUE(page.isInitialised());
    EXPECT_EQ(page.savedPosition(), (ui::SavedPosition{30, 100}));
    // From here on a position goes both to the profile and to the page's own copy, and the checks
    // below look at each.
    page.SavePosition(-7, 12);
    EXPECT_EQ(ProfileValue("Not Defined!", "TopLeftX"), "-7");
    EXPECT_EQ(ProfileValue("Not Defined!", "TopLeftY"), "12");
    EXPECT_EQ(page.savedPosition(), (ui::SavedPosition{-7, 12}));
}

TEST_F(ToolWindowsTest, FrameAtTheSavedPositionSizedToItsPageAndRecordingMoves) {
    xvekk4::CXVekCamCtrl control(prompts_);
    PlainPage page({control, prompts_, desktop_});
    page.SetSectionName("About");
    WriteProfile("About", "TopLeftX", "240");
    WriteProfile("About", "TopLeftY", "-20");
    // The page is declared outside the loop and serves one frame after another. The second round
    // still expects 240 and -20, so creating, showing and destroying a frame must leave the saved
    // position alone.
    for (const bool onTop : {false, true}) {
        SCOPED_TRACE(onTop ? "always on top" : "normal");
        ui::CToolWindow frame(desktop_, prompts_);
        ASSERT_TRUE(frame.CreateWithPage(page, "About", onTop));
        EXPECT_EQ(frame.windowTitle(), "About");
        EXPECT_EQ(frame.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_TRUE(frame.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_TRUE(frame.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(frame.pos(), QPoint(240, -20)) << "the outer corner, before it is shown";
        frame.show();
        // Showing a window may bring move events with it. They are handled here, so that one
        // wrongly recorded as a move by the user would have reached the profile before the check.
        QCoreApplication::processEvents();
        EXPECT_EQ(ProfileValue("About", "TopLeftX"), "240") << "appearing is no move";
        // The frame takes its client size from the page, and the page sits at its origin, so
        // nothing of the page is cut off and no margin is left.
        EXPECT_EQ(frame.size(), page.window()->size());
        EXPECT_EQ(page.window()->geometry().topLeft(), QPoint(0, 0));
    }
    ui::CToolWindow frame(desktop_, prompts_);
    ASSERT_TRUE(frame.CreateWithPage(page, "About", false));
    frame.show();
    QCoreApplication::processEvents();
    // The frame has been shown and its first events are done, so this move is told apart from
    // appearing and must be recorded.
    frame.move(300, 310);
    QCoreApplication::processEvents();
    EXPECT_EQ(ProfileValue("About", "TopLeftX"), "300");
    EXPECT_EQ(ProfileValue("About", "TopLeftY"), "310");
}

TEST_F(ToolWindowsTest, EscHidesEnterDoesNothingF1OpensTheSection) {
    // With the saved flag at "1" the Communication window opens together with the control, so no
    // button needs to be pressed first.
    WriteProfile("Communication", "Is Visible", "1");
    UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    ui::CToolWindow* frame = control.ui().toolWindow(1);
    ASSERT_TRUE(frame->isVisible());

    // sendEvent delivers the key at once and straight to the frame, so the test does not depend on
    // which window has the keyboard focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(frame->isVisible());

    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &f1);
    QKeyEvent panelF1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(control.ui().panelWindow(), &panelF1);
    // The order of the records is the order of the keys: entry 0 comes from the Communication
    // frame and names its section, entry 1 comes from the panel and names the manual as a whole.
    ASSERT_EQ(desktop_.opened.size(), 2u) << testing::PrintToString(desktop_.opened);
    EXPECT_TRUE(desktop_.opened[0].ends_with("/docs/manual/index.html#communication"))
        << desktop_.opened[0];
    EXPECT_TRUE(desktop_.opened[1].ends_with("/docs/manual/index.html")) << desktop_.opened[1];
    EXPECT_TRUE(desktop_.opened[0].starts_with("address file://"));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc has to end in the same state as the close box: window hidden, "0" in the profile and the
    // button released.
    QCoreApplication::sendEvent(frame, &esc);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(ProfileValue("Communication", "Is Visible"), "0");
    EXPECT_FALSE(control.ui().panelWindow()->toolBar().button(1)->isChecked());
}

TEST_F(ToolWindowsTest, PanelFillsTheControlWindow) {
    UiControl control(prompts_, desktop_);
    ui::CXVekCamCtrlWindow& window = control.CreateWindow(host_);
    EXPECT_EQ(window.size(), QSize(175, 30));
    // Qt holds back the resize event of a widget that is not visible until it is shown. The host
    // is therefore shown and the window rendered before the panel's geometry is checked.
    window.resize(300, 40);
    host_.show();
    QImage image(window.size(), QImage::Format_ARGB32);
    window.render(&image);
    EXPECT_EQ(control.ui().panelWindow()->geometry(), QRect(0, 0, 300, 40));
}

TEST(DesignTimeDrawingTest, WhiteBoundsEllipseAndCentredText) {
    // This test has no UiTest fixture to make the application, and fonts need one to exist before
    // they are used.
    TestApplication();
    IsolatedEnvironment env;
    automation::ScriptedPrompts prompts;
    xvekk4::CXVekCamCtrl control(prompts);  // no windows: the designer's picture
    QImage image(320, 80, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    {
        // The block destroys the painter and so ends painting on the image before any pixel is
        // read.
        QPainter painter(&image);
        painter.setFont(ui::DialogFont());
        ui::DrawControl(control, painter, QRect(10, 10, 300, 60));
    }
    EXPECT_TRUE(control.ShowFlagsApplied());
    // Dark green is (0, 128, 0), whose qGray is 64, so the untouched background counts as dark as
    // well. The test tells ink from paper only inside the bounds, where the control has painted
    // white.
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::darkGreen).rgb()) << "outside the bounds untouched";
    EXPECT_EQ(image.pixel(11, 11), QColor(Qt::white).rgb()) << "corner inside the bounds";
    EXPECT_TRUE(dark(10, 40)) << "the ellipse touches the left edge at mid height";
    EXPECT_TRUE(dark(160, 10)) << "and the top edge at mid width";
    // The text: the centre is (160, 40), its box runs from y = 20 down, centred.
    int textLeft = 320, textRight = 0, textTop = 80;
    for (int y = 15; y < 65; ++y) {
        for (int x = 40; x < 280; ++x) {
            if (!dark(x, y)) continue;
            // Skip the ellipse's outline near its edge.
            const double ex = (x - 159.5) / 150.0, ey = (y - 39.5) / 30.0;
            // The bounds cover x 10 to 309 and y 10 to 69, which gives the centre (159.5, 39.5)
            // and half axes of 150 and 30. On the outline the sum is about 1: the pixel (10, 40)
            // gives 0.99 and is skipped. A text pixel at (160, 22) gives 0.34 and counts.
            if (ex * ex + ey * ey > 0.8) continue;
            textLeft = std::min(textLeft, x);
            textRight = std::max(textRight, x);
            textTop = std::min(textTop, y);
        }
    }
    ASSERT_LT(textLeft, textRight) << "some text was drawn";
    EXPECT_NEAR((textLeft + textRight) / 2.0, 160, 3) << "horizontally centred";
    // The first inked row may lie up to 4 pixels below the top of the box, since letters seldom
    // reach the top of their line.
    EXPECT_GE(textTop, 20) << "at the top of its box";
    EXPECT_LE(textTop, 24);
}

// Reads the file raw, so that any changed byte shows, line ends included. A file that cannot be
// opened gives an empty string.
std::string ProfileBytes() {
    std::ifstream in(profile::ProfilePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two windows are open and one has been moved, so a teardown that took the usual hiding route
// would set their flags to "0". Deleting the control has to leave the flags at "1", so that the
// windows are shown again next time.
TEST_F(ToolWindowsTest, DeletingTheControlWritesNothingToTheProfile) {
    WriteProfile("Shutter", "Is Visible", "1");
    WriteProfile("About", "Is Visible", "1");
    auto control = std::make_unique<UiControl>(prompts_, desktop_);
    control->CreateWindow(host_);
    host_.show();
    // The move is made and its events handled before the snapshot. Otherwise a late recording of
    // it would look like a write by the deletion.
    control->ui().toolWindow(0)->move(150, 160);
    QCoreApplication::processEvents();
    const std::string before = ProfileBytes();
    // The time is compared as well as the bytes, because writing the same values again would leave
    // the contents equal.
    const auto writtenAt = std::filesystem::last_write_time(profile::ProfilePath());

    // Delete resets the control and clears the pointer to its interface, so control() and ui() of
    // the helper must not be called after this. Only the control's window remains, which holds on
    // to a control that is gone and must still be deleted without trouble.
    control->Delete();
    QCoreApplication::processEvents();
    control->DeleteWindow();  // the host deletes the window after the control
    QCoreApplication::processEvents();

    EXPECT_EQ(ProfileBytes(), before);
    EXPECT_EQ(std::filesystem::last_write_time(profile::ProfilePath()), writtenAt);
}

TEST_F(ToolWindowsTest, SetWindowPosTopBottomMakesNewTopMostFrames) {
    UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    control.control().OnCommand(32771);
    control.control().OnCommand(32785);
    // The call goes through the automation entry point, as a script's would, with a 32-bit 1 as
    // its argument and a 16-bit 0 expected back.
    const Variant result = control.control().Invoke(
        dispid::kSetWindowPosTopBottom, InvokeKind::kMethod, {Argument(Variant(std::int32_t{1}))});
    EXPECT_EQ(result, Variant(std::int16_t{0}));
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kSections[i]);
        // The frame is asked for after the call, so that the one checked is the one the interface
        // holds now and not a pointer from before the change.
        ui::CToolWindow* frame = control.ui().toolWindow(i);
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(ProfileValue(kSections[i], "Is Visible"), "0");
        EXPECT_FALSE(control.ui().panelWindow()->toolBar().button(i)->isChecked());
    }
}

// Renders the panel, a tool window with its page and the progress dialog; with
// K4_UI_SNAPSHOTS set, into PNG files in that directory for a look.
TEST_F(ToolWindowsTest, RendersThePanelAFrameAndTheProgressDialog) {
    WriteProfile("Communication", "Is Visible", "1");
    UiControl control(prompts_, desktop_);
    ui::CXVekCamCtrlWindow& window = control.CreateWindow(host_);
    window.resize(396, 41);
    host_.resize(420, 60);
    host_.show();
    // The dialog gets its owner through a function and not as a fixed pointer; here the function
    // gives the host form.
    ui::CProgressDlg progress([this] { return &host_; });
    progress.Create(1, 16);
    progress.ShowCancelButton(true);
    progress.Step();
    progress.SetStatusText("Check COM1 ...");
    const std::pair<const char*, QWidget*> kShots[] = {
        {"panel.png", &window},
        {"communication-window.png", control.ui().toolWindow(1)},
        {"progress-dialog.png", progress.window()},
    };
    // An unset variable and an empty one both give an empty string, and then no file is written;
    // the rendering itself is checked either way.
    const QString directory = qEnvironmentVariable("K4_UI_SNAPSHOTS");
    for (const auto& [name, widget] : kShots) {
        SCOPED_TRACE(name);
        // grab() paints the widget into a pixmap of its own, so windows that overlap on the screen
        // do not matter.
        const QPixmap shot = widget->grab();
        EXPECT_FALSE(shot.isNull());
        EXPECT_GT(shot.width(), 20);
        if (!directory.isEmpty()) {
            // QPixmap::save does not create directories, so the one named by the variable must
            // already exist or this expectation fails.
            EXPECT_TRUE(shot.save(directory + u'/' + QString(name)));
        }
    }
}

// A desktop without a program for any document.
class DesktopWithoutPrograms final : public automation::DesktopService {
public:
    // Both ways of opening fail, so the frame's request for a section and the panel's for the
    // whole manual end in the message box alike.
    bool OpenDocument(std::string_view) override { return false; }
    bool OpenAddress(std::string_view) override { return false; }
};

TEST_F(ToolWindowsTest, HelpThatNothingOpensNamesTheDocumentInAMessageBox) {
    WriteProfile("Communication", "Is Visible", "1");
    DesktopWithoutPrograms desktop;
    UiControl control(prompts_, desktop);
    control.CreateWindow(host_);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(control.ui().toolWindow(1), &f1);
    QKeyEvent panelF1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(control.ui().panelWindow(), &panelF1);
    // The text names the path of the manual's file without any fragment, so the frame's prompt and
    // the panel's must be the same although only the frame asked for a section.
    const std::string expected =
        "No program is set to open \"" + ui::ManualIndex().string() + "\".";
    ASSERT_EQ(prompts_.prompts().size(), 2u);
    for (const automation::PromptRecord& prompt : prompts_.prompts()) {
        EXPECT_EQ(prompt.kind, automation::PromptKind::kMessage);
        EXPECT_EQ(prompt.text, expected);
        EXPECT_EQ(prompt.caption, "XVekK4");
    }
}

// The manual is found relative to the file that holds the windows, whichever program
// loaded it: the module in its installed directory, or a program that links the
// windows in; the source tree's only for a file of the build tree.
TEST_F(ToolWindowsTest, TheManualLiesBesideTheModule) {
    const std::filesystem::path prefix = env_.root() / "prefix";
    const std::filesystem::path manual = prefix / "share/doc/vekk4/manual/index.html";
    // An ofstream does not create directories, so they are made first. The temporary stream on the
    // next line closes at the end of its statement, so the file is complete before the lookups.
    std::filesystem::create_directories(manual.parent_path());
    std::ofstream(manual) << "<html></html>";
    // The module and program files are never created here; the lookup starts from their paths
    // alone, and both directories must lead to the one manual under the prefix.
    EXPECT_EQ(ui::ManualIndexFor(prefix / K4_TEST_MODULE_DIR / "libXVekK4Ui.so"), manual);
    EXPECT_EQ(ui::ManualIndexFor(prefix / K4_TEST_BINDIR / "k4tool"), manual);
    // No manual lies near this path. What the lookup answers is left open, except that it must not
    // fall back to the source tree.
    const std::filesystem::path elsewhere = env_.root() / "other/lib/libXVekK4.so";
    EXPECT_FALSE(ui::ManualIndexFor(elsewhere).string().starts_with(K4_TEST_SOURCE_DIR));
    EXPECT_TRUE(ui::ManualIndex().string().starts_with(K4_TEST_SOURCE_DIR))
        << "a test program of the build tree";
}

// A saved position from which no part of the title bar would lie on a screen opens the
// window at the default position; every other position stays, negative edges too.
TEST(ToolWindowPlacement, APositionWhoseTitleBarIsOnNoScreenGivesWayToTheDefault) {
    // The second screen is the taller one, so a position at y = 700 can be reached only there.
    const QList<QRect> screens = {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
    const QSize frame(380, 200);
    const struct {
        ui::SavedPosition saved;
        ui::SavedPosition opened;
    } cases[] = {
        {{-50, 40}, {-50, 40}},      // partly left of the screen: kept
        {{-379, 0}, {-379, 0}},      // one pixel of the bar still on it
        {{1500, 700}, {1500, 700}},  // on the second screen only
        {{-380, 0}, {100, 100}},     // wholly left of every screen
        {{-100000, 5}, {100, 100}},  // beyond the window system's coordinates
        {{10, -30}, {100, 100}},     // the bar above the screen, the body on it
        {{10, -29}, {10, -29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.x << "," << c.saved.y);
        // The frame is 380 wide and its title bar 30 high. At x = -380 the bar covers columns -380
        // to -1 and misses the screen, while at -379 it reaches column 0. In the same way y = -30
        // covers rows -30 to -1, and -29 reaches row 0. A rejected position is replaced as a
        // whole, so {10, -30} loses its valid x too.
        EXPECT_EQ(ui::ReachablePosition(c.saved, frame, 30, screens), c.opened);
    }
}

// A toolbar button's accessible toggle is a click: the tool window appears and its
// button stays pressed with it, and toggling again hides both.
TEST_F(ToolWindowsTest, AccessibleToggleOfAToolbarButtonShowsAndHidesItsWindow) {
    UiControl control(prompts_, desktop_);
    control.CreateWindow(host_);
    host_.show();
    ui::CTipToolBar& toolBar = control.ui().panelWindow()->toolBar();
    // Accessibility tools see the button widget and not the QAction, so the widget that the
    // toolbar made for the action is looked up.
    QWidget* button = toolBar.widgetForAction(toolBar.button(1));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // The rounds build on each other: the first toggle shows the window, and the second starts
    // from that state and hides it.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(control.ui().toolWindow(1)->isVisible(), shown);
        EXPECT_EQ(toolBar.button(1)->isChecked(), shown);
        EXPECT_EQ(accessible->state().checked, shown);
        EXPECT_EQ(ProfileValue("Communication", "Is Visible"), shown ? "1" : "0");
    }
    EXPECT_EQ(accessible->text(QAccessible::Name), "Camera Communication");
}

}  // namespace
}  // namespace k4test
