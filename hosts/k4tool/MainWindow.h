// k4tool's main window "RM-K4 Camera Control Tool": it hosts the XVekK4 control as a
// container does, with the control's window on top and, below it, the call panel and
// the list of fired events. It stands where GetMainWindowDefaultPosition says and
// keeps every move through SetMainWindowDefaultPosition, both called as any host calls
// them. The position is that of the client area, without the frame. Without a saved
// position it stands clear of the tool windows' toolbar-covering default places.
// Its status bar shows the link; closing it (or Quit) destroys the control and ends
// the application.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include "hosts/k4ctl/Report.h"
#include "hosts/k4ctl/Session.h"
#include "platform/automation/Argument.h"
#include "platform/automation/ControlBase.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/PromptService.h"

class QAction;
class QTimer;

namespace k4tool {

class CallPanel;
class EventListPanel;
class LinkStatusBar;
class OperatorWaitCursor;
class WirePanel;
class WireTraceFile;

inline constexpr const char* kMainWindowTitle = "RM-K4 Camera Control Tool";

class MainWindow final : public QMainWindow, private automation::EventSink {
public:
    // Creates the control with `createControl`, which may throw (the error reaches the
    // caller), and gives it its window when it has a user interface. `prompts` shows
    // the control's message boxes, `desktop` opens the manual; both must outlive the
    // window. `wireTrace` feeds the Wire panel (none: the panel has no feed) and must
    // outlive the window too.
    MainWindow(const k4ctl::ControlFactory& createControl, automation::PromptService& prompts,
               automation::DesktopService& desktop, const WireTraceFile* wireTrace = nullptr);
    // Destroys the control's window, disconnects from its events, then lets it go.
    ~MainWindow() override;

    // The control, until the window is closed (which destroys it): null afterwards.
    automation::ControlBase* control() noexcept { return control_.get(); }
    // The control's window with its toolbar panel, from the first show on; null before,
    // and for a control without one.
    QWidget* controlWindow() const { return controlWindow_; }
    CallPanel& callPanel() noexcept { return *callPanel_; }
    EventListPanel& eventList() noexcept { return *eventList_; }
    LinkStatusBar& linkStatus() noexcept { return *linkStatus_; }
    WirePanel& wirePanel() noexcept { return *wirePanel_; }

    // Runs one call as the call panel does: its events listed under it.
    k4ctl::CallOutcome Run(const k4ctl::ResolvedCall& call);

    // The container's "Properties" verb: the control's property frame (Control menu).
    QAction* propertiesAction() const noexcept { return properties_; }

    // Ends the program on a request from outside (a termination signal), when nobody
    // may be there to answer a dialog: each dialog that waits is answered as its Cancel
    // or No would answer it, then the close waits for the operation, as any close does.
    void EndOnRequest();

protected:
    // Closing ends the program: the control goes (its port and tool windows with it,
    // writing nothing to the profile), then the application quits. A close during an
    // operation is kept until the operation has returned.
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // The first show gives the control its window.
    void showEvent(QShowEvent* event) override;

private:
    void OnEvent(automation::DispId dispid) override;
    void OnError(const automation::ErrorEvent& error, bool& cancelDisplay) override;

    void BuildMenus(automation::PromptService& prompts, automation::DesktopService& desktop);
    QWidget* BuildCentralWidget(automation::PromptService& prompts, const WireTraceFile* wireTrace);
    void CreateControlWindow();
    void MoveToDefaultPosition();
    void PlaceForFirstStart();
    void KeepOnScreen();
    void SavePosition(QPoint position);
    void DestroyControl();
    void TellIfProfileIsReadOnly();
    // Closes the open menus and rejects every modal dialog, so that their event loops
    // return.
    static void DismissDialogs();

    // Counts a call of k4tool's own while it runs.
    class CallScope;
    // Whether the control is inside an operation that it must outlive: a call of
    // k4tool's own, a prompt of any operation (its event loop), or a port search whose
    // progress window has disabled the window it was started from (each lets events in,
    // so a close or a status read can come in between).
    bool OperationRunning() const;

    // The link's state and the camera's identity in the status bar, read once the
    // current step has returned to the event loop.
    void ScheduleLinkStatus();
    void ShowLinkStatus();
    void ReadLinkStatus();
    void ShowWhyOffline(int comPort);
    void ReadIdentity();
    // A call of k4tool's own; the automation error's text in the status bar.
    std::optional<automation::Variant> Query(std::string_view name, automation::InvokeKind kind,
                                             const std::vector<automation::Argument>& args = {});

    std::unique_ptr<automation::ControlBase> control_;
    QWidget* controlBox_ = nullptr;  // holds the control's window
    bool controlWindowCreated_ = false;
    QPointer<QWidget> controlWindow_;
    automation::ConnectionCookie connection_ = 0;
    CallPanel* callPanel_ = nullptr;
    EventListPanel* eventList_ = nullptr;
    WirePanel* wirePanel_ = nullptr;
    QAction* properties_ = nullptr;
    LinkStatusBar* linkStatus_ = nullptr;
    OperatorWaitCursor* waitCursor_ = nullptr;
    std::size_t callsRun_ = 0;
    int callDepth_ = 0;                    // calls of k4tool's own under way
    QTimer* keptClose_ = nullptr;          // runs while a close waits for an operation
    bool endRequested_ = false;            // a close that dismisses the dialogs in its way
    std::optional<QPoint> savedPosition_;  // what the profile holds, as far as we know
    bool linkStatusPending_ = false;
    int identityPort_ = 0;  // the port whose camera's identity is shown; 0: none since on line
};

}  // namespace k4tool
