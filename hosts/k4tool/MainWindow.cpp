#include "hosts/k4tool/MainWindow.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "hosts/k4tool/CallPanel.h"
#include "hosts/k4tool/EventListPanel.h"
#include "module/XVekK4Module.h"
#include "platform/automation/Argument.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"
#include "ui/Help.h"
#include "ui/property/PropertyFrame.h"

namespace k4tool {
namespace {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;

// The toolbar panel's template: 264 x 25 dialog units.
constexpr QSize kControlSize(396, 41);

std::int16_t ToI2(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

MainWindow::MainWindow(const k4ctl::ControlFactory& createControl,
                       automation::PromptService& prompts, automation::DesktopService& desktop)
    : control_(createControl(prompts)) {
    if (!control_) throw k4ctl::ControlCreationError("the module's factory gave no control");
    connection_ = control_->Connect(*this, automation::StockEvents::kIncluded);
    setWindowTitle(kMainWindowTitle);
    setCentralWidget(BuildCentralWidget());
    BuildMenus(prompts, desktop);
    resize(sizeHint().expandedTo(QSize(760, 540)));
    MoveToDefaultPosition();
}

MainWindow::~MainWindow() {
    delete controlWindow_.data();  // the window's destruction comes before the control's
    control_->Disconnect(connection_);
}

k4ctl::CallOutcome MainWindow::Run(const k4ctl::ResolvedCall& call) {
    eventList_->BeginCall(
        QString::fromLatin1(call.text.data(), static_cast<qsizetype>(call.text.size())));
    k4ctl::CallOutcome outcome = k4ctl::InvokeCall(*control_, callsRun_++, call);
    eventList_->EndCall(outcome);
    return outcome;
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
}

void MainWindow::OnError(const automation::ErrorEvent& error, bool& cancelDisplay) {
    static_cast<void>(cancelDisplay);  // the control shows its message box as well
    eventList_->AddEvent({automation::kDispidErrorEvent, "Error", error});
}

void MainWindow::BuildMenus(automation::PromptService& prompts,
                            automation::DesktopService& desktop) {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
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

QWidget* MainWindow::BuildCentralWidget() {
    auto* central = new QWidget(this);
    controlBox_ = new QGroupBox("XVekK4 control", central);
    auto* controlLayout = new QHBoxLayout(controlBox_);
    controlLayout->addStretch();

    eventList_ = new EventListPanel(central);
    callPanel_ = new CallPanel(
        control_->dispatchTable(), [this](const k4ctl::ResolvedCall& call) { return Run(call); },
        central);
    auto* callBox = new QGroupBox("Call a property or method", central);
    auto* callLayout = new QVBoxLayout(callBox);
    callLayout->addWidget(callPanel_);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->addWidget(callBox);
    splitter->addWidget(eventList_);
    splitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(central);
    layout->addWidget(controlBox_);
    layout->addWidget(splitter, 1);
    return central;
}

void MainWindow::MoveToDefaultPosition() {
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
}

void MainWindow::SavePosition(QPoint position) {
    if (savedPosition_ == position) return;  // an entry is written when it changes
    try {
        control_->Invoke("SetMainWindowDefaultPosition", InvokeKind::kMethod,
                         {Variant(ToI2(position.x())), Variant(ToI2(position.y()))});
        savedPosition_ = position;
    } catch (const automation::AutomationError&) {
        // Not saved: the next move tries again.
    }
}

}  // namespace k4tool
