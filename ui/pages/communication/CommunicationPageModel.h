// The Communication page without its widgets: its fields, its display operations
// (called by the control's hooks), the operator's actions, the initialisation and the
// two timers. The window (CCommunicationPage) shows the fields and hands clicks and
// timer ticks over; every action is one property or method call on the control.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "control/ToolWindowPages.h"
#include "platform/automation/PromptService.h"
#include "ui/pages/OwnerControl.h"
#include "ui/pages/PageTimer.h"
#include "ui/pages/communication/CommunicationRules.h"
#include "ui/pages/communication/MessageLog.h"

namespace ui {

enum class Activity { kSending, kReceiving };

// The page's fields, as the window shows them.
struct CommunicationFields {
    std::vector<std::string> portEntries;  // entry i is port entry i
    int portEntry = -1;                    // selected entry; -1 none
    std::string onlineText;
    bool onlineIcon = false;  // the on-line icon, else the off-line one
    std::string activityText;
    Activity activity = Activity::kSending;  // which icon
    bool activityShown = false;              // text and icon
    std::string synchronizedText;
    bool synchronizedIcon = false;  // the synchronised icon, else the other
    std::vector<std::string> areaEntries;
    int areaEntry = -1;  // 0 factory, 1..3 user areas; -1 none
    bool storeEnabled = true;
    std::string eepromAreaText;
    bool errorIndicatorOn = false;  // bitmap 286 in control 1120
};

// The list selections as the operator left them in the window.
struct CommunicationSelections {
    int portEntry = -1;
    int areaEntry = -1;
};

// The window side of the page.
class CommunicationDisplay {
public:
    virtual ~CommunicationDisplay() = default;
    // Shows the fields and the log in the controls.
    virtual void Refresh() = 0;
    // The selections of the two lists.
    virtual CommunicationSelections ReadSelections() const = 0;
};

struct CommunicationTimings {
    std::chrono::milliseconds activityHideDelay = communication::kActivityHideDelay;
    std::chrono::milliseconds linkCheckPeriod = communication::kLinkCheckPeriod;
};

class CommunicationPageModel final : public xvekk4::CommunicationPageView {
public:
    // `isVisible` gives the page's "Is Visible" flag; the timers call OnActivityTimer
    // and OnLinkCheckTimer. All references must outlive the model.
    CommunicationPageModel(OwnerControl control, CommunicationDisplay& display,
                           PageTimer& activityTimer, PageTimer& linkCheckTimer,
                           std::function<bool()> isVisible, CommunicationTimings timings = {});

    const CommunicationFields& fields() const noexcept { return fields_; }
    const MessageLog& messages() const noexcept { return messages_; }

    // The page's own initialisation, after the page base's: lists, show flag, the
    // profile's port (errors swallowed), timers, power-up area.
    void Initialize(bool isVisibleFlag);

    // ---- Display operations.
    void ShowOnlineState(bool online) override;
    void ShowSynchronizedStatus(bool synchronized) override;
    void ShowSendingStatus(bool sending) override;
    void ShowReceivingStatus(bool receiving) override;
    void ShowComPort(int port) override;
    void ShowEEPROMCurrentArea(int area) override;
    void AddControlToolMessage(std::string text) override;
    void ShowErrorIndicator(bool on);
    // After a failed operation: the log line for -6, then the error indicator.
    void ReportFailure(int status);

    // ---- The operator's actions. Errors raised by the control are shown in a box.
    void OnPortSelected();
    void OnAutoSearch();
    void OnSynchronizeCamera();
    void OnSynchronizeProgram();
    void OnWriteSettingsFile();
    void OnReadSettingsFile();
    void OnAreaSelected();
    void OnStore();
    void OnLoad();
    void OnGetArea();
    void OnWriteCameraData();
    void OnWriteMessages();
    void OnClearMessages();
    // The frame's close box: hides the window through ShowCommunicationWnd.
    void RequestHide();

    // ---- Timers.
    void OnActivityTimer();
    void OnLinkCheckTimer();

private:
    void ReadSelections();
    // A camera operation with the wait cursor; a result other than 0 is reported.
    void RunReported(automation::DispId method, const std::vector<automation::Argument>& args = {});
    void ShowActivity(Activity activity);
    void EndActivity();

    OwnerControl control_;
    CommunicationDisplay& display_;
    PageTimer& activityTimer_;
    PageTimer& linkCheckTimer_;
    std::function<bool()> isVisible_;
    CommunicationTimings timings_;
    CommunicationFields fields_;
    MessageLog messages_;
};

}  // namespace ui
