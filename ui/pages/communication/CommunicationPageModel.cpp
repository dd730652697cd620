/*
 * Holds the page's state in fields_ and messages_ and works between two partners, the control and
 * the display. An operator action reads the list selections if it needs them, then calls the
 * control, mostly inside ShowingErrors. The display operations change the state and then call
 * Refresh, so the window follows every such change. Initialize has to run once the window's
 * controls exist, because it fills the lists and reads their selections back.
 */
#include "ui/pages/communication/CommunicationPageModel.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "control/XVekK4TypeLib.h"
#include "platform/file/FileContent.h"
#include "platform/profile/PrivateProfile.h"
#include "ui/pages/PagePrompts.h"

namespace ui {

namespace dispid = xvekk4::dispid;
namespace profile = platform::profile;
using automation::Argument;
using automation::Variant;
using namespace communication;

// Only stores its arguments. The display may therefore still be under construction here, as it is
// when the page passes itself in; the first calls to it come from Initialize.
CommunicationPageModel::CommunicationPageModel(OwnerControl control, CommunicationDisplay& display,
                                               PageTimer& activityTimer, PageTimer& linkCheckTimer,
                                               std::function<bool()> isVisible,
                                               CommunicationTimings timings)
    : control_(control),
      display_(display),
      activityTimer_(activityTimer),
      linkCheckTimer_(linkCheckTimer),
      isVisible_(std::move(isVisible)),
      timings_(timings) {}

void CommunicationPageModel::Initialize(bool isVisibleFlag) {
    // A new window shows no activity until the next exchange.
    activityTimer_.Stop();
    fields_.activityShown = false;
    ShowErrorIndicator(false);
    const auto [firstPort, lastPort] = control_.MinMax(dispid::kGetMinMaxComPortId);
    fields_.portEntries = PortEntries(firstPort, lastPort);
    display_.Refresh();
    control_.Put(dispid::kShowCommunicationWnd, isVisibleFlag);

    // At start-up a port without camera, or one outside the list, is not worth a
    // message: the page simply shows the camera off line.
    const int port = profile::GetPrivateProfileInt(kSection, kComPortKey, kDefaultComPort,
                                                   profile::ControlProfileFile());
    control_.IgnoringErrors([this, port] { control_.Put(dispid::kComPort, std::int32_t{port}); });

    ShowSynchronizedStatus(false);
    linkCheckTimer_.Start(timings_.linkCheckPeriod);

    const auto [firstArea, lastArea] = control_.MinMax(dispid::kGetMinMaxUserSettingsId);
    fields_.areaEntries = AreaEntries(firstArea, lastArea);
    // The stored area number serves directly as list index, because "Factory" takes entry 0. With
    // user areas 1 to 3, a stored 2 selects "User 2".
    fields_.areaEntry =
        profile::GetProfileInt(kUserAreaSection, kSelectedUserAreaKey, kDefaultUserArea);
    // Entry 0 is the factory area, for which the Store button is disabled.
    fields_.storeEnabled = fields_.areaEntry != 0;
    display_.Refresh();
    // Reads back what the lists really selected after the Refresh. A stored area of 9 in a list of
    // four entries selects nothing in the combo box and comes back as -1.
    ReadSelections();

    control_.Call(dispid::kGetEEPROMCurrentAreaNo);
}

// ---- Display operations.

void CommunicationPageModel::ShowOnlineState(bool online) {
    fields_.onlineText = OnlineText(online);
    fields_.onlineIcon = online;
    display_.Refresh();
}

void CommunicationPageModel::ShowSynchronizedStatus(bool synchronized) {
    fields_.synchronizedText = SynchronizedText(synchronized);
    fields_.synchronizedIcon = synchronized;
    display_.Refresh();
}

void CommunicationPageModel::ShowSendingStatus(bool sending) {
    if (sending) {
        ShowActivity(Activity::kSending);
    } else {
        EndActivity();
    }
}

void CommunicationPageModel::ShowReceivingStatus(bool receiving) {
    if (receiving) {
        ShowActivity(Activity::kReceiving);
    } else {
        EndActivity();
    }
}

void CommunicationPageModel::ShowActivity(Activity activity) {
    fields_.activityText = activity == Activity::kSending ? "Sending" : "Receiving";
    fields_.activity = activity;
    fields_.activityShown = true;
    display_.Refresh();
}

void CommunicationPageModel::EndActivity() {
    // The indicator stays until the timer fires, so that the last of several quick
    // exchanges decides when it goes.
    activityTimer_.Start(timings_.activityHideDelay);
}

void CommunicationPageModel::ShowComPort(int port) {
    // Takes the list to start at COM1, so port 3 is entry 2. OnPortSelected does the reverse and
    // adds the 1 again.
    fields_.portEntry = port - 1;
    display_.Refresh();
    // A profile that cannot be written costs only the port at the next start.
    static_cast<void>(profile::WritePrivateProfileString(
        kSection, kComPortKey, std::to_string(port), profile::ControlProfileFile()));
}

void CommunicationPageModel::ShowEEPROMCurrentArea(int area) {
    // An area outside 0 to 3 gives an empty text, which is shown and written to the profile like
    // any other.
    fields_.eepromAreaText = EEPROMAreaText(area);
    display_.Refresh();
    static_cast<void>(
        profile::WriteProfileString(kSection, kEEPROMAreaKey, fields_.eepromAreaText));
}

void CommunicationPageModel::AddControlToolMessage(std::string text) {
    // A new message ends the error display of an earlier operation. RunReported therefore switches
    // the indicator on after its call has returned, when messages added during the call can no
    // longer switch it off.
    if (fields_.errorIndicatorOn) ShowErrorIndicator(false);
    messages_.Add(text);
    display_.Refresh();
}

void CommunicationPageModel::ShowErrorIndicator(bool on) {
    fields_.errorIndicatorOn = on;
    display_.Refresh();
}

// Adds a log line at most, and only for the status the log knows; the indicator is left as it is,
// and RunReported switches it on.
void CommunicationPageModel::ReportFailure(int status) {
    messages_.ReportFailure(status);
    display_.Refresh();
}

// ---- Actions.

void CommunicationPageModel::ReadSelections() {
    const CommunicationSelections selections = display_.ReadSelections();
    fields_.portEntry = selections.portEntry;
    fields_.areaEntry = selections.areaEntry;
}

// Result 0 is success and shows nothing. With -6 the log gets the offline line and the indicator
// goes on; with any other value only the indicator goes on. An error raised by the call skips all
// of this and reaches the ShowingErrors of the calling action.
void CommunicationPageModel::RunReported(automation::DispId method,
                                         const std::vector<Argument>& args) {
    int result = 0;
    {
        // The inner block ends the wait cursor before the result is reported, also when the call
        // raises an error.
        const automation::WaitCursor waiting(control_.prompts());
        result = control_.Call(method, args).ToI4();
    }
    if (result == 0) return;
    ReportFailure(result);
    ShowErrorIndicator(true);
}

void CommunicationPageModel::OnPortSelected() {
    control_.ShowingErrors([this] {
        ReadSelections();
        control_.Put(dispid::kComPort, std::int32_t{fields_.portEntry + 1});
    });
}

// Searches upward from the first port and asks about each camera found; a No continues with the
// port after it. With ports 1 to 4 and a camera on 3, the first call returns 3. After a No the
// next call starts at 4, and if it returns 0 the loop ends with the message that no camera was
// found.
void CommunicationPageModel::OnAutoSearch() {
    control_.ShowingErrors([this] {
        const auto [firstPort, lastPort] = control_.MinMax(dispid::kGetMinMaxComPortId);
        // The wait cursor shows only until the first question.
        auto waiting = std::make_unique<automation::WaitCursor>(control_.prompts());
        bool accepted = false;
        int port = firstPort;
        while (port != 0 && !accepted) {
            port = control_
                       .Call(dispid::kAutoSearchComPort,
                             {std::int16_t(port), std::int16_t(lastPort), std::int16_t{0}})
                       .ToI4();
            if (port == 0) break;
            waiting.reset();
            const std::string question =
                resources::FormatString(resources::StringId::kUseCameraFound, std::to_string(port));
            if (control_.prompts().AskYesNo(question, control_.applicationName()) ==
                automation::Answer::kYes) {
                // Selects the port in the list and writes it to the profile for the next start.
                ShowComPort(port);
                accepted = true;
            }
            ++port;
            // After a No to the last port there is nothing left to search. With a last port of 4,
            // port becomes 5 and is set to 0, which ends the loop.
            if (port > lastPort && !accepted) port = 0;
        }
        // Still needed when the search ends without a question, so that the message box does not
        // appear under the wait cursor.
        waiting.reset();
        if (!accepted) {
            control_.prompts().ShowMessage(
                resources::LoadString(resources::StringId::kNoCameraFound),
                control_.applicationName());
        }
    });
}

void CommunicationPageModel::OnSynchronizeCamera() {
    control_.ShowingErrors([this] { RunReported(dispid::kWriteAllToCamera); });
}

void CommunicationPageModel::OnSynchronizeProgram() {
    control_.ShowingErrors([this] { RunReported(dispid::kReadAllFromCamera); });
}

void CommunicationPageModel::OnWriteSettingsFile() {
    control_.ShowingErrors([this] {
        // A cancelled dialog gives no path, and the control is then not called.
        const auto path = ChooseFile(control_.prompts(), kSettingsFileSave);
        // The result is not looked at: a file that cannot be written raises an error.
        if (path) control_.Call(dispid::kWriteAllToFile, {*path});
    });
}

void CommunicationPageModel::OnReadSettingsFile() {
    control_.ShowingErrors([this] {
        const auto path = ChooseFile(control_.prompts(), kSettingsFileOpen);
        if (path) RunReported(dispid::kReadAllFromFile, {*path});
    });
}

// Choosing an area calls nothing on the control. It updates the Store button and remembers the
// entry for the next Initialize; OnLoad and OnStore do the transfer.
void CommunicationPageModel::OnAreaSelected() {
    control_.ShowingErrors([this] {
        ReadSelections();
        fields_.storeEnabled = fields_.areaEntry != 0;
        display_.Refresh();
        static_cast<void>(
            profile::WriteProfileInt(kUserAreaSection, kSelectedUserAreaKey, fields_.areaEntry));
    });
}

void CommunicationPageModel::OnStore() {
    control_.ShowingErrors([this] {
        ReadSelections();
        // The list entry is passed as the area number, so the list must keep "Factory" at 0 and
        // user area n at entry n.
        control_.Call(dispid::kStoreSettings, {std::int16_t(fields_.areaEntry)});
    });
}

void CommunicationPageModel::OnLoad() {
    control_.ShowingErrors([this] {
        ReadSelections();
        RunReported(dispid::kLoadSettings, {std::int16_t(fields_.areaEntry)});
    });
}

void CommunicationPageModel::OnGetArea() {
    // The area comes back through ShowEEPROMCurrentArea.
    control_.ShowingErrors([this] { control_.Call(dispid::kGetEEPROMCurrentAreaNo); });
}

void CommunicationPageModel::OnWriteCameraData() {
    control_.ShowingErrors([this] {
        const auto path = ChooseFile(control_.prompts(), kCameraDataSave);
        if (!path) return;
        // Created only after the file dialog has closed, so the wait cursor covers the writing and
        // not the operator's choice.
        const automation::WaitCursor waiting(control_.prompts());
        control_.Call(dispid::kWriteCameraDataToFile, {*path});
    });
}

void CommunicationPageModel::OnWriteMessages() {
    control_.ShowingErrors([this] {
        // With an empty log not even the file dialog opens.
        if (messages_.empty()) return;
        const auto path = ChooseFile(control_.prompts(), kMessagesSave);
        if (!path) return;
        const automation::WaitCursor waiting(control_.prompts());
        // Exactly the text shown; replaced atomically, so a failed write leaves an
        // older file whole.
        platform::ReplaceFileContent(*path, messages_.text());
    });
}

// Works on the page's own state alone and calls nothing on the control, so it needs no
// ShowingErrors.
void CommunicationPageModel::OnClearMessages() {
    ShowErrorIndicator(false);
    messages_.Clear();
    display_.Refresh();
}

void CommunicationPageModel::RequestHide() {
    control_.ShowingErrors([this] { control_.Put(dispid::kShowCommunicationWnd, false); });
}

// ---- Timers.

void CommunicationPageModel::OnActivityTimer() {
    // A page timer repeats until stopped, which the link check relies on. This one has to fire
    // once per delay, so it stops itself.
    activityTimer_.Stop();
    fields_.activityShown = false;
    display_.Refresh();
}

void CommunicationPageModel::OnLinkCheckTimer() {
    // The timer keeps running while the page is hidden, but asks the camera nothing.
    if (!isVisible_()) return;
    // The returned value is dropped; the on-line text and icon change only through
    // ShowOnlineState.
    control_.ShowingErrors([this] { control_.Call(dispid::kGetIsOnline); });
}

}  // namespace ui
