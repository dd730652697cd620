// k4tool's main window in-process on Qt's offscreen platform (an 800 x 600 screen),
// against a simulated camera on COM1: where it stands, how it ends, its status bar, what
// the event list shows of a call, and what the call panel gives for a property, a method
// with out-parameters and an automation error.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "comm/VekK4Comm.h"
#include "hosts/k4tool/CallPanel.h"
#include "hosts/k4tool/EventListPanel.h"
#include "hosts/k4tool/LinkStatusBar.h"
#include "hosts/k4tool/MainWindow.h"
#include "hosts/k4tool/WirePanel.h"
#include "module/XVekK4Module.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/ScriptedPrompts.h"
#include "platform/profile/PrivateProfile.h"
#include "resources/DialogTemplates.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/HeldByChild.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/DarkPalette.h"
#include "ui/property/PropertyFrame.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using platform::profile::ControlProfileFile;
using platform::profile::GetPrivateProfileInt;
using platform::profile::GetPrivateProfileString;
using platform::profile::WritePrivateProfileString;

class K4toolWindow : public ::testing::Test {
protected:
    // The application comes from tests/ui/GuiEnvironment.cpp.
    // The window on the profile as it stands, shown and settled.
    k4tool::MainWindow& Open() { return Open(prompts_); }
    // The same, its Wire panel on `trace`.
    k4tool::MainWindow& Open(const k4tool::WireTraceFile& trace) { return Open(prompts_, &trace); }
    k4tool::MainWindow& Open(automation::PromptService& prompts,
                             const k4tool::WireTraceFile* trace = nullptr) {
        window_ = std::make_unique<k4tool::MainWindow>(
            [this](automation::PromptService& controlPrompts) {
                return xvekk4::CreateControlWithWindows(controlPrompts, desktop_);
            },
            prompts, desktop_, trace);
        window_->show();
        QApplication::processEvents();
        return *window_;
    }

    // Brings the Wire panel's tab to the front, which shows the panel.
    k4tool::WirePanel& ShowWireTab() {
        k4tool::WirePanel& wire = window_->wirePanel();
        window_->findChild<QTabWidget*>("eventTabs")->setCurrentWidget(&wire);
        return wire;
    }

    // Fills the fields in order, then gets (or calls) the member.
    QString Call(const QString& member, const QStringList& fields, bool put = false) {
        k4tool::CallPanel& panel = window_->callPanel();
        EXPECT_TRUE(panel.SelectMember(member)) << member.toStdString();
        for (int i = 0; i < fields.size(); ++i)
            panel.ArgumentField(i)->setText(fields[i]);
        put ? panel.Put() : panel.Get();
        return panel.ResultText();
    }

    k4test::IsolatedEnvironment environment_;
    k4test::SimulatedCameraOnPort camera_{environment_, 1};
    automation::ScriptedPrompts prompts_;
    automation::RecordingDesktop desktop_;
    std::unique_ptr<k4tool::MainWindow> window_;
};

// Whether `widget` is one of the control's tool windows. By class name: the module has
// a copy of the class of its own, which qobject_cast in this program would not know.
bool IsToolWindow(const QWidget* widget) {
    return widget->inherits("ui::CToolWindow");
}

// How many of the control's tool windows there are, and how many are shown.
int ToolWindowCount(bool shownOnly) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += IsToolWindow(widget) && (!shownOnly || widget->isVisible()) ? 1 : 0;
    return count;
}

// Runs the event loop until `condition` holds, for at most five seconds.
bool Eventually(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 5000);
}

// The visible top-level window titled `title`, if any.
QWidget* ShownWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == title) return widget;
    }
    return nullptr;
}

// The frame of a window inside the screen's available area.
bool WhollyOnScreen(const QWidget& window) {
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

TEST_F(K4toolWindow, StandsAtTheProfilePositionWithTheToolWindowsOfTheProfile) {
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftX", "25", profile));
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftY", "40", profile));
    ASSERT_TRUE(WritePrivateProfileString("About", "Is Visible", "1", profile));
    k4tool::MainWindow& window = Open();
    EXPECT_EQ(window.windowTitle(), "RM-K4 Camera Control Tool");
    EXPECT_EQ(window.geometry().topLeft(), QPoint(25, 40));
    // The control has its window inside the main window, which applied the show flags.
    ASSERT_NE(window.controlWindow(), nullptr);
    EXPECT_TRUE(window.isAncestorOf(window.controlWindow()));
    EXPECT_NE(ShownWindow("About"), nullptr);
    EXPECT_EQ(ShownWindow("Camera Control"), nullptr);

    window.setGeometry(QRect(QPoint(120, 70), window.size()));
    QApplication::processEvents();
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftX", 0, profile), 120);
    EXPECT_EQ(GetPrivateProfileInt("Main", "TopLeftY", 0, profile), 70);
}

// The container's "Properties" verb: the frame shows the show properties as they stand,
// and clearing "Communication" and OK hides that tool window.
TEST_F(K4toolWindow, PropertiesOpensTheFrameThatShowsAndHidesTheToolWindows) {
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("Communication", "Is Visible", "1", profile));
    k4tool::MainWindow& window = Open();
    QApplication::processEvents();
    ASSERT_NE(ShownWindow("Communication"), nullptr);
    bool checkedWhenOpened = false;
    QTimer::singleShot(0, [&] {
        auto* frame = qobject_cast<ui::PropertyFrame*>(QApplication::activeModalWidget());
        ASSERT_NE(frame, nullptr);
        auto* communication = frame->findChild<QCheckBox*>("id261");
        ASSERT_NE(communication, nullptr);
        checkedWhenOpened = communication->isChecked();
        QTest::mouseClick(communication, Qt::LeftButton);
        frame->okButton()->click();
    });
    window.propertiesAction()->trigger();
    EXPECT_TRUE(checkedWhenOpened);
    EXPECT_EQ(ShownWindow("Communication"), nullptr);
    EXPECT_EQ(GetPrivateProfileString("Communication", "Is Visible", "", profile), "0");
}

// A saved position that would put part of the window off the screen (a larger screen
// before) is pulled onto it.
TEST_F(K4toolWindow, ASavedPositionOffTheScreenComesBackOntoIt) {
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftX", "700", profile));
    ASSERT_TRUE(WritePrivateProfileString("Main", "TopLeftY", "500", profile));
    EXPECT_TRUE(WhollyOnScreen(Open()));
}

// The first start: the tool windows at their default places (all shown here) leave the
// toolbar free, and the window lies wholly on the 800 x 600 screen. Its position is
// written only once the operator moves it.
TEST_F(K4toolWindow, AFirstStartKeepsTheToolbarClearOfTheToolWindows) {
    const ControlProfileFile profile;
    for (const char* section : {"Shutter", "Communication", "About"})
        ASSERT_TRUE(WritePrivateProfileString(section, "Is Visible", "1", profile));
    k4tool::MainWindow& window = Open();
    ASSERT_TRUE(Eventually([] { return ToolWindowCount(true) == 3; }));
    ASSERT_NE(window.controlWindow(), nullptr);
    const QRect toolbar(window.controlWindow()->mapToGlobal(QPoint(0, 0)),
                        window.controlWindow()->size());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!IsToolWindow(widget)) continue;
        EXPECT_FALSE(widget->frameGeometry().intersects(toolbar))
            << widget->windowTitle().toStdString();
    }
    EXPECT_TRUE(WhollyOnScreen(window));
    window_.reset();
    EXPECT_EQ(GetPrivateProfileString("Main", "TopLeftX", "none", profile), "none");
}

// A user ID of 3,000 characters: the panel shows its beginning (the whole in the
// tooltip and the event list) and the window stays as wide as its screen allows.
TEST_F(K4toolWindow, ALongTextInTheCallPanelLeavesTheWindowOnItsScreen) {
    k4tool::MainWindow& window = Open();
    const QString text(3000, 'x');
    const QString shown = Call("UserID", {'"' + text + '"'}, true);
    EXPECT_TRUE(shown.contains(text));
    QApplication::processEvents();
    EXPECT_TRUE(WhollyOnScreen(window)) << window.frameGeometry().width();
    EXPECT_TRUE(window.eventList().Lines().join('\n').contains(text));
}

// Made as small as it goes, the window still shows every line of its wrapping texts: a
// member's signature and help, a call's outcome, the Wire panel's refusal and note.
TEST_F(K4toolWindow, TheSmallestWindowCutsNoLineOfItsTexts) {
    k4tool::MainWindow& window = Open();
    k4tool::WirePanel& wire = ShowWireTab();
    wire.commandField().setText("UD=\u0141ine 3, a user ID the camera cannot take");
    wire.SendTypedLine();
    Call("GetMinMaxBlackLevel", {"_", "_"});
    window.resize(1, 1);
    QApplication::processEvents();
    QApplication::processEvents();
    for (const char* name : {"signature", "result", "wireOutcome", "wireNote"}) {
        SCOPED_TRACE(name);
        const auto* label = window.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << label->text().toStdString() << " at " << label->width() << " px";
    }
}

// Quit (Ctrl+Q) or closing the main window, with every tool window shown, ends the event
// loop with 0 and destroys the control: its tool windows go, its port is free again and
// the profile is untouched.
TEST_F(K4toolWindow, QuitOrClosingDestroysTheControlAndEndsTheApplication) {
    const ControlProfileFile profile;
    for (const char* section : {"Shutter", "Communication", "About"})
        ASSERT_TRUE(WritePrivateProfileString(section, "Is Visible", "1", profile));
    struct Way {
        const char* name;
        std::function<void(k4tool::MainWindow&)> end;
    };
    const Way ways[] = {
        {"Ctrl+Q",
         [](k4tool::MainWindow& window) {
             window.callPanel().setFocus();
             QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
         }},
        {"the close box", [](k4tool::MainWindow& window) { window.close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        window_.reset();
        k4tool::MainWindow& window = Open();
        ASSERT_TRUE(Eventually([] { return ToolWindowCount(true) == 3; }));
        ASSERT_EQ(VekK4InitComm(1), VEKK4_NOT_CONNECTED) << "the control holds COM1";
        // The About page has remembered the camera's identity.
        ASSERT_TRUE(
            Eventually([&window] { return !window.linkStatus().IdentityText().isEmpty(); }));
        const std::string before = k4test::ReadBytes(profile.path());
        // The shortcut is the main window's: the tool windows that opened above it give
        // the activation back first.
        ASSERT_TRUE(Eventually([&window] {
            window.windowHandle()->requestActivate();
            return QGuiApplication::focusWindow() == window.windowHandle();
        }));
        QTimer::singleShot(0, &window, [&window, &way] { way.end(window); });
        QTimer guard;  // not ended: fail
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(10'000);
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(window.control(), nullptr);
        EXPECT_EQ(ToolWindowCount(false), 0);
        EXPECT_EQ(VekK4InitComm(1), VEKK4_OK);
        EXPECT_EQ(VekK4ExitComm(1), VEKK4_OK);
        EXPECT_EQ(k4test::ReadBytes(profile.path()), before);
    }
}

// A search from the call panel with its progress window, which disables the main window
// and pumps events while it runs.
void ClickSearch(k4tool::CallPanel& panel) {
    ASSERT_TRUE(panel.SelectMember("AutoSearchComPort"));
    const QStringList fields = {"2", "6", "1"};
    for (int i = 0; i < fields.size(); ++i)
        panel.ArgumentField(i)->setText(fields[i]);
    QTest::mouseClick(panel.findChild<QPushButton*>("get"), Qt::LeftButton);
}

// The window manager's close while the search's progress window is up is kept until the
// search has returned: the control outlives the search, then goes, and the application
// ends.
TEST_F(K4toolWindow, AWindowManagersCloseDuringASearchWaitsForItsEnd) {
    k4tool::MainWindow& window = Open();
    bool closedWhileDisabled = false;
    bool controlOutlivedTheClose = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window.isEnabled() || closedWhileDisabled) return;
        closedWhileDisabled = true;
        window.windowHandle()->close();
        controlOutlivedTheClose = window.control() != nullptr;
    });
    closer.start(1);
    QTimer::singleShot(0, &window, [&window] { ClickSearch(window.callPanel()); });
    QTimer guard;  // not ended: fail
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10'000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(closedWhileDisabled);
    EXPECT_TRUE(controlOutlivedTheClose);
    EXPECT_EQ(window.callPanel().ResultText(), "AutoSearchComPort(2, 6, 1) -> 0");
    EXPECT_EQ(window.control(), nullptr);
    EXPECT_EQ(ToolWindowCount(false), 0);
}

// Prompts that each run an event loop of their own, as a message box does, and call
// `during` from inside it; every question is answered No.
class PromptsInTheirOwnLoop final : public automation::PromptService {
public:
    explicit PromptsInTheirOwnLoop(std::function<void()> during) : during_(std::move(during)) {}

    void ShowMessage(std::string_view, std::string_view) override { Run(); }
    automation::Answer AskYesNo(std::string_view, std::string_view) override {
        Run();
        return automation::Answer::kNo;
    }
    automation::FileDialogResult AskFileName(const automation::FileDialogRequest&) override {
        Run();
        return automation::FileDialogResult::Cancelled();
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    int shown() const { return shown_; }

private:
    void Run() {
        ++shown_;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, during_);
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::function<void()> during_;
    int shown_ = 0;
};

// Qt's quit closes every window even from inside a prompt of an operation (a signal
// to end, the end of the session): the close is kept until the operation has returned,
// here the Communication page's search with its questions, and then the control goes
// and the application ends.
TEST_F(K4toolWindow, AQuitDuringAToolWindowsPromptWaitsForTheOperationsEnd) {
    ASSERT_TRUE(
        WritePrivateProfileString("Communication", "Is Visible", "1", ControlProfileFile()));
    k4tool::MainWindow* opened = nullptr;
    bool controlOutlivedTheQuit = true;
    PromptsInTheirOwnLoop prompts([&] {
        QCoreApplication::quit();
        controlOutlivedTheQuit = controlOutlivedTheQuit && opened->control() != nullptr;
    });
    k4tool::MainWindow& window = Open(prompts);
    opened = &window;
    ASSERT_TRUE(Eventually([] { return ShownWindow("Communication") != nullptr; }));
    auto* search =
        ShownWindow("Communication")
            ->findChild<QPushButton*>(QString("id%1").arg(resources::communication_page::kAuto));
    ASSERT_NE(search, nullptr);
    QTimer::singleShot(0, search, [search] { QTest::mouseClick(search, Qt::LeftButton); });
    QTimer guard;  // not ended: fail
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10'000);
    EXPECT_EQ(QApplication::exec(), 0);
    // The camera found and declined, then none found.
    EXPECT_EQ(prompts.shown(), 2);
    EXPECT_TRUE(controlOutlivedTheQuit);
    EXPECT_EQ(window.control(), nullptr);
    EXPECT_EQ(ToolWindowCount(false), 0);
}

// A termination signal may come with nobody there to answer a dialog (the session
// ends): the dialogs that wait, here a question with the property frame over it, are
// answered as Cancel and No would answer them, and the program ends.
TEST_F(K4toolWindow, AnEndRequestedFromOutsideAnswersTheDialogsInItsWay) {
    k4tool::MainWindow& window = Open();
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QTimer::singleShot(0, &window, [&] {
        QTimer::singleShot(0, &window, [&window] { window.EndOnRequest(); });
        answer = QMessageBox::question(&window, "k4tool", "Go on?");
    });
    QTimer::singleShot(0, &window, [&window] { window.propertiesAction()->trigger(); });
    QTimer guard;  // not ended: fail
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    guard.start(10'000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_NE(answer, QMessageBox::Yes);
    EXPECT_EQ(window.control(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The status bar reads the link once the search has returned, not from inside its
// progress window's event pumping.
TEST_F(K4toolWindow, TheStatusBarReadsTheLinkOnceASearchHasReturned) {
    k4tool::MainWindow& window = Open();
    // k4tool's own reads, each listed under a line of its own.
    const auto statusReads = [&window] {
        const QStringList lines = window.eventList().Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const QString& line) { return line.startsWith("k4tool"); });
    };
    ASSERT_TRUE(Eventually([&] { return statusReads() >= 1; }));
    QApplication::processEvents();
    const auto before = statusReads();
    ClickSearch(window.callPanel());
    EXPECT_EQ(statusReads(), before) << window.eventList().Lines().join('\n').toStdString();
    EXPECT_TRUE(Eventually([&] { return statusReads() > before; }));
    EXPECT_EQ(window.linkStatus().LinkText(), "Off-line");
}

// The status bar shows the port, the link and, read at start-up, the camera's identity,
// which the About page shows too; a failed call leaves its text there.
TEST_F(K4toolWindow, TheStatusBarShowsTheLinkTheIdentityAndTheLastFailure) {
    k4tool::MainWindow& window = Open();
    k4tool::LinkStatusBar& status = window.linkStatus();
    EXPECT_TRUE(Eventually([&] { return status.IdentityText() == "RM-K4 K4-0000001"; }))
        << status.IdentityText().toStdString();
    EXPECT_EQ(status.PortText(), "COM1");
    EXPECT_EQ(status.LinkText(), "On-line");
    // k4tool's own reads are listed as such, their events under them.
    EXPECT_TRUE(window.eventList().Lines().contains(
        "k4tool's status bar: COM1 On-line, Not Synchronized, RM-K4 K4-0000001"))
        << window.eventList().Lines().join('\n').toStdString();
    EXPECT_EQ(status.SyncText(), "Not Synchronized");
    bool aboutShowsId = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() != "About") continue;
        for (const QLineEdit* field : widget->findChildren<QLineEdit*>())
            aboutShowsId = aboutShowsId || field->text() == "K4-0000001";
    }
    EXPECT_TRUE(aboutShowsId);

    Call("ReadAllFromCamera", {});
    EXPECT_TRUE(Eventually([&] { return status.SyncText() == "Synchronized"; }))
        << status.SyncText().toStdString();
    Call("BlackLevel", {"256"}, true);
    EXPECT_TRUE(status.FailureText().contains("Invalid input parameter"))
        << status.FailureText().toStdString();

    camera_->InjectFault("SH?", k4sim::Fault::Silent(), 1);
    Call("GetIsOnline", {});
    EXPECT_TRUE(Eventually([&] { return status.LinkText() == "Off-line"; }))
        << status.LinkText().toStdString();
    EXPECT_EQ(status.SyncText(), "Not Synchronized");
    EXPECT_EQ(status.IdentityText(), "");
    // A camera that merely stopped answering adds no cause of the platform's to the last
    // failure.
    EXPECT_TRUE(status.FailureText().contains("Invalid input parameter"))
        << status.FailureText().toStdString();
    // The camera back on the same port: its identity is read again.
    camera_->UpdateModel([](k4sim::CameraModel& model) {
        model.SetIdentity({.firmwareVersion = 131, .cameraId = "K4-0000002", .modelName = "RM-K4"});
    });
    Call("ComPort", {"1"}, true);
    EXPECT_TRUE(Eventually([&] { return status.IdentityText() == "RM-K4 K4-0000002"; }))
        << status.IdentityText().toStdString();
}

// Off line at the start, whose connect says nothing, the status bar names what the
// platform knows of the port: another program holds it, or it has no device.
TEST_F(K4toolWindow, OffLineAtTheStartTheStatusBarSaysWhyThePortCannotBeUsed) {
    int master = -1;
    int slave = -1;
    char device[256] = {};
    ASSERT_EQ(openpty(&master, &slave, device, nullptr, nullptr), 0);
    const std::string heldDevice = device;
    const k4test::HeldByChild holder([&heldDevice] {
        const int fd = open(heldDevice.c_str(), O_RDWR | O_NOCTTY);
        return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    });
    ASSERT_TRUE(holder.acquired());
    environment_.LinkCom(2, heldDevice);
    environment_.LinkCom(3, environment_.root() / "unplugged");
    const struct {
        const char* port;
        QString cause;
    } cases[] = {{"2", "COM2 is held by "}, {"3", "COM3: no such device ("}};
    const ControlProfileFile profile;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        ASSERT_TRUE(WritePrivateProfileString("Communication", "ComPort", c.port, profile));
        const k4tool::LinkStatusBar& status = Open().linkStatus();
        EXPECT_TRUE(Eventually([&] { return status.FailureText().startsWith(c.cause); }))
            << status.FailureText().toStdString();
        EXPECT_EQ(status.LinkText(), "Off-line");
        window_.reset();
    }
    // Once the camera answers on the port (plugged in, chosen again), the line that said
    // why it could not be used goes.
    const k4tool::LinkStatusBar& status = Open().linkStatus();
    ASSERT_TRUE(Eventually([&] { return status.FailureText().startsWith("COM3: no such"); }));
    environment_.LinkCom(3, std::filesystem::read_symlink(environment_.portsDir() / "COM1"));
    Call("ComPort", {"3"}, true);
    EXPECT_TRUE(Eventually([&] { return status.LinkText() == "On-line"; }));
    EXPECT_EQ(status.FailureText(), "");
    close(slave);
    close(master);
}

// A click of the operator's that talks to the camera runs under the wait cursor, which
// goes once the step has returned: on the call panel, and in a tool window (Black
// Level's up arrow).
TEST_F(K4toolWindow, AnOperatorsStepRunsUnderTheWaitCursor) {
    class CursorDuringEvents final : public automation::EventSink {
    public:
        void OnEvent(automation::DispId) override {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            shapes.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
        }
        std::vector<Qt::CursorShape> shapes;
    };
    const ControlProfileFile profile;
    ASSERT_TRUE(WritePrivateProfileString("Shutter", "Is Visible", "1", profile));
    k4tool::MainWindow& window = Open();
    ASSERT_TRUE(Eventually([] { return ToolWindowCount(true) == 1; }));
    window.callPanel().SelectMember("BlackLevel");
    window.callPanel().ArgumentField(0)->setText("90");
    QWidget* upDown = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (IsToolWindow(top) && top->isVisible()) upDown = top->findChild<QWidget*>("id1122");
    }
    ASSERT_NE(upDown, nullptr);
    struct Click {
        const char* what;
        QWidget* widget;
        QPoint at;
    };
    QWidget* put = window.callPanel().findChild<QPushButton*>("put");
    const Click clicks[] = {
        {"Put", put, put->rect().center()},
        {"Black Level's up arrow", upDown, QPoint(upDown->width() / 2, upDown->height() / 4)},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        CursorDuringEvents sink;
        const auto cookie = window.control()->Connect(sink, automation::StockEvents::kIncluded);
        QTest::mouseClick(click.widget, Qt::LeftButton, {}, click.at);
        window.control()->Disconnect(cookie);
        ASSERT_FALSE(sink.shapes.empty());
        for (const Qt::CursorShape shape : sink.shapes)
            EXPECT_EQ(shape, Qt::WaitCursor);
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// A profile that cannot be written (here a directory in its place) is told once: in the
// status bar and on standard error, with its path.
TEST_F(K4toolWindow, AProfileThatCannotBeWrittenIsTold) {
    const ControlProfileFile profile;
    std::filesystem::create_directories(profile.path());
    testing::internal::CaptureStderr();
    k4tool::MainWindow& window = Open();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string path = profile.path().string();
    EXPECT_NE(err.find("k4tool: The profile " + path + " cannot be written"), std::string::npos)
        << err;
    EXPECT_TRUE(window.linkStatus().FailureText().contains(QString::fromStdString(path)));
}

TEST_F(K4toolWindow, HelpOpensTheManualsContentsThroughTheDesktop) {
    k4tool::MainWindow& window = Open();
    QAction* manual = nullptr;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == "Operator's &Manual") manual = action;
    }
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->shortcut(), QKeySequence(QKeySequence::HelpContents));
    manual->trigger();
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_TRUE(desktop_.opened[0].starts_with("address file:///")) << desktop_.opened[0];
    EXPECT_TRUE(desktop_.opened[0].ends_with("/docs/manual/index.html")) << desktop_.opened[0];

    // F1 on the control's toolbar panel opens the contents once, not once for the panel
    // and once more for the host's menu.
    desktop_.opened.clear();
    QApplication::setActiveWindow(&window);
    ASSERT_NE(window.controlWindow(), nullptr);
    QWidget* panel = window.controlWindow()->findChild<QWidget*>();
    ASSERT_NE(panel, nullptr);
    panel->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_F1);
    EXPECT_EQ(desktop_.opened.size(), 1u) << ::testing::PrintToString(desktop_.opened);
}

TEST_F(K4toolWindow, ListsTheEventsOfACallUnderIt) {
    Open();
    Call("ComPort", {"1"}, true);
    Call("BlackLevel", {"100"}, true);
    const QStringList lines = window_->eventList().Lines();
    const auto call = lines.indexOf("BlackLevel := 100");
    ASSERT_GE(call, 0) << lines.join('\n').toStdString();
    ASSERT_GT(lines.size(), call + 1);
    EXPECT_EQ(lines[call + 1], "    event BlackLevelChanged (11)");
    EXPECT_TRUE(lines.contains("    event OnlineStatusChanged (1)"))
        << lines.join('\n').toStdString();
    const auto received = k4test::ReceivedLineBytes(camera_.camera());
    EXPECT_NE(std::find(received.begin(), received.end(), "SU=100\r\n"), received.end());

    // A click and a shift-click choose the call with its first event; Ctrl+C copies them.
    auto* list = window_->findChild<QListWidget*>("events");
    ASSERT_NE(list, nullptr);
    const auto clickRow = [list](qsizetype row, Qt::KeyboardModifiers modifiers) {
        QListWidgetItem* item = list->item(static_cast<int>(row));
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(item).center());
    };
    clickRow(call, Qt::NoModifier);
    clickRow(call + 1, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "BlackLevel := 100\n    event BlackLevelChanged (11)\n");
}

// The event list follows the newest line and keeps it in sight. Long lines of a session
// (an error's outcome, the status bar's summary) widen the list's content past the
// view; the horizontal scroll bar that then comes once covered the newest line.
TEST_F(K4toolWindow, TheNewestEventLineStaysInSightAboveTheScrollBar) {
    k4tool::MainWindow& window = Open();
    window.resize(900, 560);
    Call("ComPort", {"1"}, true);
    Call("ReadAllFromCamera", {});  // lines enough for the list to scroll
    Call("ShowCameraControlWnd", {"true"}, true);
    QApplication::processEvents();
    Call("BlackLevel", {"256"}, true);
    QApplication::processEvents();
    auto* list = window.findChild<QListWidget*>("events");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->horizontalScrollBar()->isVisible());  // the case at issue
    QRect newest;
    EXPECT_TRUE(Eventually([&] {
        newest = list->visualItemRect(list->item(list->count() - 1));
        return newest.top() >= 0 && newest.bottom() < list->viewport()->height();
    })) << "newest line at y "
        << newest.top() << ".." << newest.bottom() << "; view " << list->viewport()->height()
        << " high";
}

TEST_F(K4toolWindow, CallPanelShowsResultsOutParametersAndErrors) {
    Open();
    struct Case {
        QString member;
        QStringList fields;
        bool put;
        QString shown;
    };
    const Case cases[] = {
        {"BlackLevel", {"120"}, true, "BlackLevel := 120"},
        {"blacklevel", {}, false, "BlackLevel = 120"},
        {"GetMinMaxBlackLevel",
         {"_", "_"},
         false,
         "GetMinMaxBlackLevel(_, _) -> 0  [0, 255]\npMin = 0, pMax = 255"},
        // An out-parameter left empty at the end is missing: the control answers -1.
        {"GetMinMaxBlackLevel",
         {"_", ""},
         false,
         "GetMinMaxBlackLevel(_) -> -1  [0, missing]\npMin = 0, pMax = missing"},
        {"GetValidShutterSpeed",
         {"4", "_"},
         false,
         "GetValidShutterSpeed(4, _) -> 0  [\"1/250\"]\nShutterStr = \"1/250\""},
        {"BlackLevel",
         {"65636"},
         true,
         "BlackLevel := 65636  error 0x8002000A: Overflow: VT_I4 65636 does not fit VT_I2 "
         "(value of BlackLevel)"},
        {"BlackLevel",
         {"256"},
         true,
         "BlackLevel := 256  error 0x800A017C: Invalid input parameter (XVekK4)"},
        // An initial value that an out-parameter's type cannot hold calls nothing.
        {"GetMinMaxBlackLevel", {"_:abc", "_"}, false, "Not called: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member.toStdString() + " " + c.fields.join(',').toStdString());
        const QString shown = Call(c.member, c.fields, c.put);
        if (c.shown.startsWith("Not called")) {
            EXPECT_TRUE(shown.startsWith(c.shown)) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.shown);
        }
    }
}

// An error's colour is the palette's: a dark red on a light palette, a light red that
// reads on a dark one.
TEST_F(K4toolWindow, CallPanelShowsErrorsInThePalettesErrorColour) {
    struct Case {
        bool dark;
        const char* colour;
    };
    for (const Case& c : {Case{false, "#b00000"}, Case{true, ""}}) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        std::optional<k4test::DarkPaletteScope> dark;
        if (c.dark) dark.emplace();
        Open();
        Call("BlackLevel", {"256"}, true);
        const auto* result = window_->callPanel().findChild<QLabel*>("result");
        ASSERT_NE(result, nullptr);
        const QColor shown = result->palette().color(QPalette::WindowText);
        if (c.dark) {
            // A light red, unlike the light palette's dark red, which is lost on dark grey.
            EXPECT_GT(shown.lightness(), 127) << shown.name().toStdString();
            EXPECT_GT(shown.red(), shown.green());
        } else {
            EXPECT_EQ(shown.name(), QString(c.colour));
        }
        Call("BlackLevel", {"100"}, true);
        EXPECT_TRUE(result->styleSheet().isEmpty());
        window_.reset();
    }
}

TEST_F(K4toolWindow, CallPanelPassesFileNamesAsTheirBytesAndCameraTextsAsLatin1) {
    Open();
    Call("ComPort", {"1"}, true);
    camera_->ClearReceived();
    Call("UserID", {QString::fromUtf8("caf\u00e9")}, true);
    // The camera refuses the byte, but it is the one byte of the text.
    const auto received = camera_->ReceivedLines();
    EXPECT_TRUE(std::any_of(received.begin(), received.end(),
                            [](const auto& line) { return line.bytes.ends_with("=caf\xE9\r\n"); }));
    camera_->ClearReceived();
    EXPECT_TRUE(Call("UserID", {QString::fromUtf8("\u20ac")}, true).startsWith("Not called: "))
        << "a character beyond U+00FF is refused, not sent as '?'";
    const auto afterRefusal = camera_->ReceivedLines();
    EXPECT_TRUE(std::none_of(afterRefusal.begin(), afterRefusal.end(),
                             [](const auto& line) { return line.bytes.ends_with("=?\r\n"); }));

    const QString folder =
        QFile::decodeName(QByteArray::fromStdString(environment_.root().string()));
    Call("WriteAllToFile", {folder + QString::fromUtf8("/caf\u00e9.cam")});
    EXPECT_TRUE(std::filesystem::is_regular_file(environment_.root() / "caf\xC3\xA9.cam"))
        << "the name's UTF-8 bytes, as every other program writes them";
}

// The access keys live in `window` as it is shown: the menu bar's and those of the
// shown buttons and labels. Each key with the texts that have it.
std::map<QString, QStringList> LiveAccessKeys(QMainWindow& window) {
    std::map<QString, QStringList> keys;
    const auto add = [&keys](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty()) keys[key.toString()].append(text);
    };
    for (const QAction* menu : window.menuBar()->actions())
        add(menu->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window)) add(button->text());
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy() && label->isVisibleTo(&window)) add(label->text());
    }
    return keys;
}

// Two texts with one access key make the key only move the focus between them, and
// neither acts: with a property or a method chosen, on either tab, each key is one
// text's, and Alt with its letter acts.
TEST_F(K4toolWindow, EveryAccessKeyOfTheMainWindowActs) {
    k4tool::MainWindow& window = Open();
    auto* tabs = window.findChild<QTabWidget*>("eventTabs");
    ASSERT_NE(tabs, nullptr);
    for (const QString member : {"BlackLevel", "GetMinMaxBlackLevel"}) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            SCOPED_TRACE(member.toStdString() + " on the tab " + tabs->tabText(tab).toStdString());
            ASSERT_TRUE(window.callPanel().SelectMember(member));
            tabs->setCurrentIndex(tab);
            for (const auto& [key, texts] : LiveAccessKeys(window))
                EXPECT_EQ(texts.size(), 1)
                    << key.toStdString() << ": " << texts.join(", ").toStdString();
        }
    }

    // Through the keyboard, with the Wire tab shown: Put, the wire's pause, and a call. A
    // button's access key clicks it once it has shown itself pressed.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(window.callPanel().SelectMember("BlackLevel"));
    window.callPanel().ArgumentField(0)->setText("77");
    QTest::keyClick(window.windowHandle(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(Eventually([&] { return window.callPanel().ResultText() == "BlackLevel := 77"; }))
        << window.callPanel().ResultText().toStdString();
    QTest::keyClick(window.windowHandle(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(
        Eventually([&] { return window.findChild<QPushButton*>("wirePause")->isChecked(); }));
    ASSERT_TRUE(window.callPanel().SelectMember("GetMinMaxBlackLevel"));
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(Eventually([&] {
        return window.callPanel().ResultText().startsWith("GetMinMaxBlackLevel(");
    })) << window.callPanel().ResultText().toStdString();
}

// From the keyboard alone: Tab goes from the member down its fields to the buttons, and
// Enter in a field runs what it is for (a property's new value is put, a method called);
// in the Wire panel it goes as the panel reads.
TEST_F(K4toolWindow, TabGoesDownTheCallPanelAndEnterRunsTheField) {
    k4tool::MainWindow& window = Open();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    k4tool::CallPanel& panel = window.callPanel();
    // Tab from the focus, once for each name: the names of the widgets the focus reaches.
    const auto tabsReach = [&window](const QStringList& names) {
        for (const QString& next : names) {
            QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
        }
    };
    const struct {
        const char* member;
        QStringList order;  // the focus after each Tab from the member
        int typedInto;      // the field that gets "66" and Enter
        QString shown;
    } cases[] = {
        {"BlackLevel", {"argument0", "get", "put"}, 0, "BlackLevel := 66"},
        {"GetMinMaxBlackLevel",
         {"argument0", "argument1", "get"},
         1,
         "GetMinMaxBlackLevel(_, _:66) -> 0  [0, 255]\npMin = 0, pMax = 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        ASSERT_TRUE(panel.SelectMember(c.member));
        QApplication::processEvents();  // the new fields are shown
        panel.findChild<QWidget*>("member")->setFocus();
        tabsReach(c.order);
        QLineEdit* field = panel.ArgumentField(c.typedInto);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "66");
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(panel.ResultText(), c.shown);
    }

    // The Wire panel: its buttons, the lines, the command line and Send.
    k4tool::WirePanel& wire = ShowWireTab();
    QApplication::processEvents();
    wire.findChild<QWidget*>("wirePause")->setFocus();
    tabsReach({"wireClear", "wireSave", "wire", "wireCommand", "wireSend"});
}

}  // namespace

namespace {

// Whether another test ran before this one in this process. The library takes its
// trace file at the process's first exchange: after another test's exchanges, a wire
// test would read a file that the library never writes. ctest runs each test in a
// process of its own.
bool AnotherTestRanBefore() {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const testing::TestInfo* current = unit.current_test_info();
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            if (&test != current && test.result()->start_timestamp() != 0) return true;
        }
    }
    return false;
}

constexpr const char* kWireTestAlone =
    "the library takes its trace file at the process's first exchange: run this test in a "
    "process of its own (as ctest does)";

// The Wire panel on a trace file of k4tool's own (named before the control opens COM1):
// the lines of a call, a typed query and set through the same exchange, refusals of
// lines that are no command, pause and save.
TEST_F(K4toolWindow, TheWirePanelShowsTheLinesAndSendsATypedOne) {
    if (AnotherTestRanBefore()) GTEST_SKIP() << kWireTestAlone;
    const std::unique_ptr<k4tool::WireTraceFile> trace = k4tool::WireTraceFile::ForThisProcess();
    ASSERT_NE(trace, nullptr);
    ASSERT_TRUE(trace->isOwn());
    k4tool::WirePanel& wire = Open(*trace).wirePanel();
    const auto shows = [&wire](const QString& part) {
        wire.ReadTrace();
        return wire.Entries().filter(part).size();
    };
    Call("BlackLevel", {"90"}, true);
    EXPECT_TRUE(Eventually([&] { return shows(" COM1 send SU=90\\r\\n") >= 1; }));
    EXPECT_GE(shows(" COM1 recv COMPLETE\\r\\n"), 1);

    struct Case {
        QString typed;
        QString outcome;
    };
    const Case cases[] = {
        {"su=77", "su=77  \u2192  COMPLETE"},
        {"SU?", "SU?  \u2192  77"},
        {"ID?", "ID?  \u2192  K4-0000001"},
        {"XX?", "Not sent: the camera has no command XX"},
        {"VN=3", "Not sent: VN cannot be set"},
        {"SU=abc", "Not sent: SU takes a whole number"},
        {"SU", "Not sent: not a command line: type XX? or XX=value, e.g. SH? or SU=100"},
        // A character the camera's 8-bit texts lack is refused, not sent as '?'.
        {"UD=\u0141ine 3",
         "Not sent: \"UD=\u0141ine 3\" has a character beyond U+00FF, which the camera's "
         "8-bit texts do not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        wire.commandField().setText(c.typed);
        QTest::keyClick(&wire.commandField(), Qt::Key_Return);
        EXPECT_EQ(wire.OutcomeText(), c.outcome);
    }
    EXPECT_EQ(shows(" COM1 send SU=77\\r\\n"), 1);
    EXPECT_EQ(shows(" COM1 send SU?\\r\\n"), 1);
    EXPECT_EQ(shows(" COM1 send UD="), 0);
    const qsizetype queries = shows(" COM1 send SH?\\r\\n");
    // The control learns of the typed set only at its next read.
    EXPECT_EQ(window_->control()->Invoke("BlackLevel", automation::InvokeKind::kPropertyGet).ToI4(),
              90);

    // A pause holds the new lines back and says so; a save meanwhile keeps them too.
    const auto heading = [&wire] {
        const auto* label = wire.findChild<QLabel*>("wireHeading");
        return label ? label->text() : QString("(no heading)");
    };
    const auto savedLines = [](const std::filesystem::path& path) {
        return QString::fromStdString(k4test::ReadBytes(path)).split('\n', Qt::SkipEmptyParts);
    };
    const std::filesystem::path saved = environment_.root() / "wire.txt";
    QTest::mouseClick(wire.findChild<QPushButton*>("wirePause"), Qt::LeftButton);
    EXPECT_EQ(heading(), "Lines on the wire: paused, 0 new lines held");
    const QStringList before = wire.Entries();
    wire.commandField().setText("SH?");
    wire.SendTypedLine();
    EXPECT_EQ(wire.Entries(), before);
    EXPECT_EQ(heading(), "Lines on the wire: paused, 2 new lines held");
    wire.SaveTo(saved);
    const QStringList savedWhilePaused = savedLines(saved);
    ASSERT_EQ(savedWhilePaused.size(), before.size() + 2);
    EXPECT_TRUE(savedWhilePaused.last().contains(" COM1 recv SH="))
        << savedWhilePaused.last().toStdString();
    QTest::mouseClick(wire.findChild<QPushButton*>("wirePause"), Qt::LeftButton);
    EXPECT_EQ(heading(), "Lines on the wire");
    EXPECT_EQ(shows(" COM1 send SH?\\r\\n"), queries + 1);

    wire.SaveTo(saved);
    EXPECT_EQ(savedLines(saved), wire.Entries());
    EXPECT_EQ(savedWhilePaused, wire.Entries());
    // A place that takes no file (a FIFO nobody reads) is refused at once, with the reason.
    const std::filesystem::path fifo = environment_.root() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    prompts_.QueueFileName(automation::FileDialogResult::Chosen(fifo.string()));
    QTest::mouseClick(wire.findChild<QPushButton*>("wireSave"), Qt::LeftButton);
    ASSERT_FALSE(prompts_.prompts().empty());
    EXPECT_EQ(prompts_.prompts().back().text, "The wire trace is not saved: cannot write \"" +
                                                  fifo.string() + "\": Invalid argument");
    window_.reset();
    unsetenv("VEKK4_TRACE");
}

// Shown, the panel follows the trace through a watch of its file: an exchange's lines
// arrive by themselves. Each emptying of the file is a change that the watch reports in
// turn; the panel must answer that report by leaving the empty file alone (it once
// emptied it again, and so on for ever: a busy loop that rewrote the file's times on the
// disk until k4tool ended).
TEST_F(K4toolWindow, AShownWirePanelFollowsTheTraceAndLeavesAnEmptiedFileAlone) {
    if (AnotherTestRanBefore()) GTEST_SKIP() << kWireTestAlone;
    const std::unique_ptr<k4tool::WireTraceFile> trace = k4tool::WireTraceFile::ForThisProcess();
    ASSERT_NE(trace, nullptr);
    Open(*trace);
    k4tool::WirePanel& wire = ShowWireTab();
    Call("BlackLevel", {"91"}, true);
    EXPECT_TRUE(
        Eventually([&wire] { return !wire.Entries().filter(" COM1 send SU=91\\r\\n").isEmpty(); }));

    const auto changed = [&trace] {
        struct stat status {};
        EXPECT_EQ(stat(trace->path().c_str(), &status), 0);
        return std::pair(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
    };
    wire.ReadTrace();
    ASSERT_EQ(std::filesystem::file_size(trace->path()), 0u);
    const auto emptied = changed();
    QTest::qSleep(30);  // past the file system's clock tick
    wire.ReadTrace();   // as the watch reports the emptying
    EXPECT_EQ(changed(), emptied) << "the panel emptied its empty trace file again";
    window_.reset();
    unsetenv("VEKK4_TRACE");
}

}  // namespace

namespace {

// A trace the user named that is no regular file (a FIFO) is refused, not opened: the
// open would wait for a writer, and k4tool would never show its window.
TEST_F(K4toolWindow, TheWirePanelRefusesAUsersTraceThatIsNoRegularFile) {
    const std::filesystem::path fifo = environment_.root() / "trace.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("VEKK4_TRACE", fifo.c_str(), 1);
    const std::unique_ptr<k4tool::WireTraceFile> trace = k4tool::WireTraceFile::ForThisProcess();
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(
        Open(*trace).wirePanel().OutcomeText(),
        "The wire trace " + QString::fromStdString(fifo.string()) + " is not a regular file.");
    window_.reset();
    unsetenv("VEKK4_TRACE");
}

// A trace the user named with VEKK4_TRACE: the panel shows this run's entries from it
// and leaves the file whole, the entries of earlier runs included.
TEST_F(K4toolWindow, TheWirePanelReadsTheUsersTraceWithoutEmptyingIt) {
    if (AnotherTestRanBefore()) GTEST_SKIP() << kWireTestAlone;
    const std::filesystem::path path = environment_.root() / "user.trace";
    const std::string earlier = "1.000 COM1 send SH?\\r\\n\n";
    k4test::WriteBytes(path, earlier);
    setenv("VEKK4_TRACE", path.c_str(), 1);
    const std::unique_ptr<k4tool::WireTraceFile> trace = k4tool::WireTraceFile::ForThisProcess();
    ASSERT_NE(trace, nullptr);
    EXPECT_FALSE(trace->isOwn());
    k4tool::WirePanel& wire = Open(*trace).wirePanel();
    wire.commandField().setText("SU?");
    wire.SendTypedLine();
    const QStringList entries = wire.Entries();
    EXPECT_FALSE(entries.contains(QString::fromStdString(earlier).trimmed()));
    EXPECT_EQ(entries.filter(" COM1 send SU?\\r\\n").size(), 1);
    const std::string file = k4test::ReadBytes(path);
    EXPECT_TRUE(file.starts_with(earlier));
    EXPECT_NE(file.find(" COM1 send SU?\\r\\n"), std::string::npos);
    window_.reset();
    unsetenv("VEKK4_TRACE");
}

}  // namespace
