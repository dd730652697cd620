#include "hosts/k4tool/MainWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "camif/CCamIf.h"
#include "control/XVekK4TypeLib.h"
#include "hosts/k4ctl/PlainReport.h"
#include "hosts/k4tool/CallPanel.h"
#include "hosts/k4tool/EventListPanel.h"
#include "hosts/k4tool/Latin1Text.h"
#include "hosts/k4tool/LinkStatusBar.h"
#include "hosts/k4tool/OperatorWaitCursor.h"
#include "hosts/k4tool/ScreenPlacement.h"
#include "hosts/k4tool/WirePanel.h"
#include "module/XVekK4Module.h"
#include "platform/automation/Argument.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/TextEscape.h"
#include "platform/automation/Variant.h"
#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/serial/PortDiagnosis.h"
#include "ui/Help.h"
#include "ui/property/PropertyFrame.h"

namespace k4tool {
namespace {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;

// The toolbar panel's template: 264 x 25 dialog units.
constexpr QSize kControlSize(396, 41);

// How often the start looks whether the window is on the screen yet.
constexpr int kExposurePollMs = 20;
// How often a close kept during an operation looks whether the operation has ended.
constexpr int kCloseRetryMs = 50;

// The events after which the status bar reads the link again.
constexpr automation::DispId kLinkEvents[] = {xvekk4::event::kOnlineStatusChanged,
                                              xvekk4::event::kSynchronizedStatusChanged,
                                              xvekk4::event::kComPortChanged};

// The frame a window manager adds above the client area, for a placement made before
// the window manager has said: a title bar and a border.
int EstimatedTitleHeight() {
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
}

// Whether `widget` is one of the control's tool windows. By class name: the module that
// the ProgID loads has its own copy of the class, which qobject_cast would not know.
bool IsToolWindow(const QWidget& widget) {
    return widget.inherits("ui::CToolWindow");
}

// The control's tool windows (top-level windows without owner).
std::vector<QWidget*> ToolWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (IsToolWindow(*widget)) windows.push_back(widget);
    }
    return windows;
}

std::int16_t ToI2(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

class MainWindow::CallScope {
public:
    explicit CallScope(MainWindow& window) : window_(window) { ++window_.callDepth_; }
    ~CallScope() { --window_.callDepth_; }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    MainWindow& window_;
};

MainWindow::MainWindow(const k4ctl::ControlFactory& createControl,
                       automation::PromptService& prompts, automation::DesktopService& desktop,
                       const WireTraceFile* wireTrace)
    : control_(createControl(prompts)) {
    if (!control_) throw k4ctl::ControlCreationError("the module's factory gave no control");
    connection_ = control_->Connect(*this, automation::StockEvents::kIncluded);
    setWindowTitle(kMainWindowTitle);
    setCentralWidget(BuildCentralWidget(prompts, wireTrace));
    linkStatus_ = new LinkStatusBar(this);
    setStatusBar(linkStatus_);
    if (const std::optional<Variant> port = Query("ComPort", InvokeKind::kPropertyGet))
        linkStatus_->ShowPort(port->ToI4());
    BuildMenus(prompts, desktop);
    resize(sizeHint().expandedTo(QSize(760, 540)));
    MoveToDefaultPosition();
    waitCursor_ = new OperatorWaitCursor(
        [this](const QWidget& widget) {
            // The tool windows, the control's own window and the call panel talk to the
            // camera; the menus, the event list and the window's frame do not.
            return IsToolWindow(*widget.window()) ||
                   (controlWindow_ && controlWindow_->isAncestorOf(&widget)) ||
                   callPanel_->isAncestorOf(&widget) || wirePanel_->isAncestorOf(&widget);
        },
        this);
    keptClose_ = new QTimer(this);
    keptClose_->setInterval(kCloseRetryMs);
    connect(keptClose_, &QTimer::timeout, this, [this] {
        // An operation that goes on after its dialog was dismissed may ask again.
        if (endRequested_) DismissDialogs();
        if (!OperationRunning()) close();
    });
    TellIfProfileIsReadOnly();
}

MainWindow::~MainWindow() {
    DestroyControl();
}

void MainWindow::DestroyControl() {
    if (!control_) return;
    delete controlWindow_.data();  // the window's destruction comes before the control's
    control_->Disconnect(connection_);
    control_.reset();
}

k4ctl::CallOutcome MainWindow::Run(const k4ctl::ResolvedCall& call) {
    eventList_->BeginCall(
        QString::fromLatin1(call.text.data(), static_cast<qsizetype>(call.text.size())));
    k4ctl::CallOutcome outcome = [&] {
        const CallScope scope(*this);
        return k4ctl::InvokeCall(*control_, callsRun_++, call);
    }();
    eventList_->EndCall(outcome);
    if (outcome.error) linkStatus_->ShowFailure(FromLatin1(k4ctl::FormatCallLine(outcome)));
    // A long text in the outcome must not have widened the window past its screen.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
    return outcome;
}

void MainWindow::EndOnRequest() {
    endRequested_ = true;
    DismissDialogs();
    close();
}

void MainWindow::DismissDialogs() {
    for (QWidget* popup; (popup = QApplication::activePopupWidget()) && popup->close();) {
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->isModal()) dialog->reject();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (OperationRunning()) {
        // Destroying the control now would pull it from under the operation: the close
        // is kept, and tried again until the operation has returned (a prompt's end, the
        // progress window's, sends this window no event).
        event->ignore();
        keptClose_->start();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    keptClose_->stop();
    DestroyControl();
    QCoreApplication::quit();
}

bool MainWindow::OperationRunning() const {
    if (callDepth_ > 0) return true;
    // A prompt of an operation, wherever it was started, runs an event loop of its own;
    // Qt's quit closes every window from inside it all the same.
    if (QThread::currentThread()->loopLevel() > 1) return true;
    // A port search's progress window disables the window it was started from (this
    // one, or a tool window) and pumps events.
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && !window->isEnabled();
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (controlWindowCreated_) return;
    controlWindowCreated_ = true;
    // Once the main window's own showing has gone out to the window system.
    QTimer::singleShot(0, this, [this] { CreateControlWindow(); });
}

void MainWindow::CreateControlWindow() {
    // As a container activates a control once its form is shown: the tool windows that
    // the profile shows then open above the main window, not behind it.
    auto* layout = static_cast<QHBoxLayout*>(controlBox_->layout());
    controlWindow_ = xvekk4::CreateControlWindow(*control_, controlBox_);
    if (controlWindow_) {
        // A container gives the control its extent; this one fits the toolbar panel.
        controlWindow_->setFixedSize(kControlSize);
        layout->insertWidget(0, controlWindow_);
        controlWindow_->show();
    } else {
        layout->insertWidget(0, new QLabel("The control has no user interface.", controlBox_));
    }
    // Now that the window manager has framed it.
    KeepOnScreen();
    // The link and the identity once the window is on the screen, drawn: with a slow
    // camera the reads take seconds, which the operator should spend looking at it.
    auto* exposed = new QTimer(this);
    connect(exposed, &QTimer::timeout, this, [this, exposed] {
        if (!windowHandle() || !windowHandle()->isExposed()) return;
        exposed->deleteLater();
        exposed->stop();
        ScheduleLinkStatus();
    });
    exposed->start(kExposurePollMs);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The client area's corner, not the frame's: a window manager learns the frame only
    // after placing the window, so a frame corner read back would drift on every start.
    if (isVisible()) SavePosition(geometry().topLeft());
}

void MainWindow::OnEvent(automation::DispId dispid) {
    const automation::MemberDescription* event = control_->eventTable().Find(dispid);
    eventList_->AddEvent({dispid, event ? std::string(event->name) : std::string(), {}});
    if (std::find(std::begin(kLinkEvents), std::end(kLinkEvents), dispid) != std::end(kLinkEvents))
        ScheduleLinkStatus();
}

void MainWindow::OnError(const automation::ErrorEvent& error, bool& cancelDisplay) {
    static_cast<void>(cancelDisplay);  // the control shows its message box as well
    eventList_->AddEvent({automation::kDispidErrorEvent, "Error", error});
    linkStatus_->ShowFailure(FromLatin1(error.description));
}

void MainWindow::ScheduleLinkStatus() {
    if (linkStatusPending_) return;
    linkStatusPending_ = true;
    // Not from inside the event: the operation that fired it is still running.
    QTimer::singleShot(0, this, [this] {
        linkStatusPending_ = false;
        // Inside a message box or progress window the operation is still running: the
        // link is read once it has ended.
        if (QApplication::activeModalWidget() || OperationRunning()) {
            QTimer::singleShot(200, this, [this] { ScheduleLinkStatus(); });
            return;
        }
        ShowLinkStatus();
    });
}

std::optional<Variant> MainWindow::Query(std::string_view name, InvokeKind kind,
                                         const std::vector<Argument>& args) {
    if (!control_) return std::nullopt;
    const CallScope scope(*this);
    try {
        return control_->Invoke(name, kind, args);
    } catch (const automation::AutomationError& error) {
        linkStatus_->ShowFailure(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) + ": " +
            FromLatin1(error.description()));
        return std::nullopt;
    }
}

void MainWindow::ShowLinkStatus() {
    if (!control_) return;
    // The calls are k4tool's own: their events are listed under a line that says so.
    eventList_->BeginCall("k4tool reads the link for its status bar");
    ReadLinkStatus();
    QString summary = "k4tool's status bar: " + linkStatus_->PortText() + " " +
                      linkStatus_->LinkText() + ", " + linkStatus_->SyncText();
    if (!linkStatus_->IdentityText().isEmpty()) summary += ", " + linkStatus_->IdentityText();
    eventList_->EndStep(summary);
}

void MainWindow::ReadLinkStatus() {
    const std::optional<Variant> port = Query("ComPort", InvokeKind::kPropertyGet);
    const std::optional<Variant> synchronized = Query("GetIsSynchronized", InvokeKind::kMethod);
    if (!port || !synchronized) return;
    const int comPort = port->ToI4();
    const bool isSynchronized = synchronized->ToBool();
    // Synchronized implies on line; otherwise the probe answers (at once when off line).
    bool online = isSynchronized;
    if (!online) {
        const std::optional<Variant> probe = Query("GetIsOnline", InvokeKind::kMethod);
        online = probe && probe->ToBool();
    }
    linkStatus_->ShowPort(comPort);
    linkStatus_->ShowOnline(online);
    linkStatus_->ShowSynchronized(isSynchronized);
    // Why the port could not be used is no longer true once the camera answers on it.
    if (online) linkStatus_->ClearPortProblem();
    if (!online) {
        // The camera that answers next, even on this port, may be another one.
        identityPort_ = 0;
        linkStatus_->ShowIdentity({}, {});
        ShowWhyOffline(comPort);
        return;
    }
    if (identityPort_ != comPort) {
        identityPort_ = comPort;
        ReadIdentity();
    }
}

void MainWindow::ShowWhyOffline(int comPort) {
    namespace serial = platform::serial;
    if (comPort <= 0) return;  // no port chosen yet
    // The start connects without a word: what the platform knows of the port (held by
    // another program, no device, no permission) is then the operator's only clue. A
    // camera that merely did not answer, "Off-line" says.
    const serial::PortDiagnosis diagnosis = serial::DiagnosePort(comPort);
    // Off line, the control has closed the port: a holder is another program.
    if (diagnosis.problem == serial::PortProblem::kNoneFound) return;
    // The line holds the system's bytes (a device's name, a program's): shown as the
    // platform's text, its control characters escaped.
    const std::string line =
        automation::EscapeControlCharacters(serial::DescribePortDiagnosis(comPort, diagnosis));
    linkStatus_->ShowPortProblem(
        QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size())));
}

void MainWindow::ReadIdentity() {
    // k4tool's own step, but it blocks the window as the operator's do.
    waitCursor_->Begin();
    linkStatus_->ShowIdentity({}, {});
    const std::optional<Variant> firmware = Query("GetFirmwareVersion", InvokeKind::kMethod);
    if (!firmware) return;
    if (firmware->ToI4() < CCamIf::kFirstFirmwareWithIdentity) {
        linkStatus_->ShowIdentity({}, QStringLiteral("firmware %1").arg(firmware->ToI4()));
        return;
    }
    Variant cameraId{std::string()};
    Variant modelName{std::string()};
    const std::optional<Variant> idRead =
        Query("GetCameraID", InvokeKind::kMethod, {Argument::ByRef(cameraId)});
    const std::optional<Variant> modelRead =
        Query("GetModelName", InvokeKind::kMethod, {Argument::ByRef(modelName)});
    // Reading UserID asks the camera; the About page shows what it answers.
    Query("UserID", InvokeKind::kPropertyGet);
    const auto text = [](const std::optional<Variant>& read, const Variant& value) {
        return read && read->ToI4() == 0 ? FromLatin1(value.ToBstr()) : QString();
    };
    linkStatus_->ShowIdentity(text(idRead, cameraId), text(modelRead, modelName));
}

void MainWindow::BuildMenus(automation::PromptService& prompts,
                            automation::DesktopService& desktop) {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* quit = file->addAction("&Quit", this, &QWidget::close);
    // Ctrl+Q also where the desktop's key scheme has no Quit key (the Windows scheme, and
    // the platforms without a desktop).
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcuts(quitKeys);
    QMenu* control = menuBar()->addMenu("&Control");
    properties_ = control->addAction("&Properties...");
    connect(properties_, &QAction::triggered, this,
            [this, &prompts] { ui::ShowPropertyFrame(*control_, prompts, this); });
    QMenu* help = menuBar()->addMenu("&Help");
    QAction* manual = help->addAction("Operator's &Manual");
    // As F1 on the toolbar panel: the manual's contents. The tool windows open the
    // section of their own in their own F1.
    manual->setShortcut(QKeySequence::HelpContents);
    connect(manual, &QAction::triggered, this,
            [&desktop] { desktop.OpenAddress(ui::ManualAddress()); });
}

QWidget* MainWindow::BuildCentralWidget(automation::PromptService& prompts,
                                        const WireTraceFile* wireTrace) {
    auto* central = new QWidget(this);
    // A slim frame rather than a titled box: the toolbar then sits high enough that
    // the tool windows at their default places leave it free (800 x 600 included).
    auto* frame = new QFrame(central);
    frame->setFrameShape(QFrame::StyledPanel);
    controlBox_ = frame;
    controlBox_->setObjectName("controlBox");
    auto* controlLayout = new QHBoxLayout(controlBox_);
    controlLayout->setContentsMargins(2, 2, 2, 2);
    controlLayout->addStretch();
    controlLayout->addWidget(new QLabel("XVekK4 control", controlBox_));

    eventList_ = new EventListPanel(central);
    callPanel_ = new CallPanel(
        control_->dispatchTable(), [this](const k4ctl::ResolvedCall& call) { return Run(call); },
        central);
    auto* callBox = new QGroupBox("Call a property or method", central);
    auto* callLayout = new QVBoxLayout(callBox);
    callLayout->addWidget(callPanel_);
    wirePanel_ = new WirePanel(
        wireTrace,
        [this] {
            const std::optional<Variant> port = Query("ComPort", InvokeKind::kPropertyGet);
            return port ? port->ToI4() : 0;
        },
        prompts, central);
    auto* tabs = new QTabWidget(central);
    tabs->setObjectName("eventTabs");
    tabs->addTab(eventList_, "Events");
    tabs->addTab(wirePanel_, "Wire");
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->addWidget(callBox);
    splitter->addWidget(tabs);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(controlBox_);
    layout->addWidget(splitter, 1);
    return central;
}

void MainWindow::MoveToDefaultPosition() {
    const platform::profile::ProfileSnapshot profile{platform::profile::ControlProfileFile()};
    const bool firstStart = profile.GetString("Main", "TopLeftX", "").empty() &&
                            profile.GetString("Main", "TopLeftY", "").empty();
    if (firstStart) {
        PlaceForFirstStart();
        return;
    }
    Variant x;
    Variant y;
    try {
        control_->Invoke("GetMainWindowDefaultPosition", InvokeKind::kMethod,
                         {Argument::ByRef(x), Argument::ByRef(y)});
    } catch (const automation::AutomationError&) {
        return;  // the window manager places it
    }
    const QPoint position(x.ToI4(), y.ToI4());
    savedPosition_ = position;
    // A position on no screen (a monitor since removed) would hide the window.
    if (QGuiApplication::screenAt(position)) setGeometry(QRect(position, size()));
    KeepOnScreen();
}

void MainWindow::PlaceForFirstStart() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    ensurePolished();
    layout()->activate();
    // Frames as they will be once shown: before that a window manager has not added its
    // title bar, so it is estimated.
    const int title = EstimatedTitleHeight();
    const QRect toolbar(
        controlBox_->mapTo(this, controlBox_->contentsRect().topLeft()) + QPoint(0, title),
        kControlSize);
    std::vector<QRect> tools;
    for (const QWidget* tool : ToolWindows())
        tools.push_back(QRect(tool->pos(), tool->size() + QSize(0, title)));
    const QSize extra(0, title);
    const QRect frame =
        FirstStartFrame(screen->availableGeometry(), size() + extra,
                        minimumSizeHint().expandedTo(minimumSize()) + extra, toolbar, tools);
    resize(frame.size() - extra);
    move(frame.topLeft());
}

void MainWindow::KeepOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QSize border = frame.size() - size();
    const QRect fitted = FitInside(frame, available, minimumSizeHint() + border);
    if (fitted == frame) return;
    resize(fitted.size() - border);
    move(fitted.topLeft());
}

void MainWindow::SavePosition(QPoint position) {
    if (!control_ || savedPosition_ == position) return;  // written when it changes
    try {
        control_->Invoke("SetMainWindowDefaultPosition", InvokeKind::kMethod,
                         {Variant(ToI2(position.x())), Variant(ToI2(position.y()))});
        savedPosition_ = position;
    } catch (const automation::AutomationError&) {
        // Not saved: the next move tries again.
    }
}

void MainWindow::TellIfProfileIsReadOnly() {
    const std::filesystem::path path = platform::profile::ProfilePath();
    std::error_code error;
    // A profile yet to be made goes into a directory that its first write creates.
    if (!std::filesystem::exists(path.parent_path(), error)) return;
    try {
        platform::CheckCanReplace(path);
    } catch (const platform::FileError& failure) {
        const QString text =
            QString(
                "The profile %1 cannot be written (%2): window positions and settings "
                "are not kept.")
                .arg(QString::fromLocal8Bit(path.c_str()),
                     QString::fromLocal8Bit(failure.code().message().c_str()));
        linkStatus_->ShowFailure(text);
        std::fprintf(stderr, "k4tool: %s\n", qPrintable(text));
    }
}

}  // namespace k4tool
