/*
 * Keeps a local copy of a camera's settings and texts in step with the camera behind a COM port,
 * one library exchange at a time. A table ties each setting to its storage, command and hook, so
 * ReadSetting and WriteSetting serve them all, and ReadAll and WriteAll walk fixed lists of them.
 * Exchanges other than the online probe are reported to the log hook; a failed one leads to
 * CheckOnline, whose probe decides whether the connection is dropped. Hooks run synchronously
 * inside these calls and may connect again, so a generation counter tells an outer call that it
 * has been overtaken.
 */
#include "camif/CCamIf.h"

#include <array>

#include "camif/IdentityText.h"
#include "camif/OptionTables.h"
#include "comm/VekK4Comm.h"
#include "platform/automation/TextEscape.h"

namespace {

constexpr auto kRead = CCamIf::ExchangeDirection::kRead;
constexpr auto kWrite = CCamIf::ExchangeDirection::kWrite;

// Fixed visiting orders of the whole-set transfers.
constexpr std::array kReadAllOrder{
    CameraSetting::kShutterSpeed,    CameraSetting::kBinning,
    CameraSetting::kPartialScan,     CameraSetting::kTriggerType,
    CameraSetting::kTriggerPolarity, CameraSetting::kWhiteClip,
    CameraSetting::kBlackLevel,      CameraSetting::kRearPotSelect,
    CameraSetting::kManualGainLevel, CameraSetting::kEENWEN,
    CameraSetting::kAGCLevel,        CameraSetting::kGainControl,
    CameraSetting::kGamma,           CameraSetting::kProgrammableExposure,
    CameraSetting::kShutterMode,     CameraSetting::kWENPolarity,
    CameraSetting::kHDSynchronous,   CameraSetting::kSyncSignalOutput,
    CameraSetting::kPixelClockOut,
};
constexpr std::array kWriteAllOrder{
    CameraSetting::kWENPolarity,
    CameraSetting::kBinning,
    CameraSetting::kTriggerPolarity,
    CameraSetting::kPartialScan,
    CameraSetting::kTriggerType,
    CameraSetting::kWhiteClip,
    CameraSetting::kBlackLevel,
    CameraSetting::kManualGainLevel,
    CameraSetting::kEENWEN,
    CameraSetting::kAGCLevel,
    CameraSetting::kGainControl,
    CameraSetting::kGamma,
    CameraSetting::kProgrammableExposure,
    CameraSetting::kRearPotSelect,
    CameraSetting::kShutterMode,
    CameraSetting::kShutterSpeed,
    CameraSetting::kHDSynchronous,
    CameraSetting::kSyncSignalOutput,
    CameraSetting::kPixelClockOut,
};
// These prove the lengths only: a list that names one setting twice and leaves another out still
// compiles, so look for duplicates when editing an order.
static_assert(kReadAllOrder.size() == kCameraSettingCount);
static_assert(kWriteAllOrder.size() == kCameraSettingCount);

// The result line of the command log; each message is exactly 46 characters.
std::string_view ResultText(int result) {
    // A malformed reply and a refused command share one text, so the log does not tell them apart;
    // the returned code does. A code without a case gives an empty text, which leaves a bare line
    // break in the log.
    switch (result) {
        case VEKK4_OK:
            return "COMPLETE";
        case VEKK4_NO_REPLY:
            return "Timeout waiting for answer *******************";
        case VEKK4_NOT_CONNECTED:
            return "Operation failed. The Camera is offline ******";
        case VEKK4_MALFORMED_REPLY:
        case VEKK4_NOT_ACKNOWLEDGED:
            return "Unknown Command ******************************";
        default:
            return "";
    }
}

// Folds a sequence of steps into the result of the whole: the code of the last
// step that failed, or 0.
struct StepOutcome {
    int result = 0;
    bool failed = false;
    // A later success does not clear an earlier failure: codes 0, 3, 0, 5, 0 end with result 5 and
    // failed set.
    void Record(int code) {
        if (code != 0) {
            result = code;
            failed = true;
        }
    }
};

}  // namespace

// One row per setting: where it is stored, how it is exchanged, which hook reports it.
struct CCamIf::SettingRow {
    // RowOf uses the enumerator's value as the index into the table; this field exists so that the
    // compile-time check can compare the two.
    CameraSetting setting;
    int CCamIf::*value;
    std::string CCamIf::*text;  // text member of a list-valued setting, or null
    CameraCommand command;
    bool bracketsReceiving;  // the read reports Receiving around its query
    void (CCamIf::*hook)();
};

const CCamIf::SettingRow& CCamIf::RowOf(CameraSetting setting) {
    using S = CameraSetting;
    static constexpr std::array<SettingRow, kCameraSettingCount> kRows{{
        {S::kShutterSpeed, &CCamIf::ShutterSpeedIndex, &CCamIf::ShutterSpeedStr,
         VEKK4_CMD_SHUTTER_SPEED, true, &CCamIf::OnShutterSpeedChanged},
        {S::kTriggerType, &CCamIf::TriggerTypeIndex, &CCamIf::TriggerTypeStr,
         VEKK4_CMD_TRIGGER_TYPE, true, &CCamIf::OnTriggerTypeChanged},
        {S::kPartialScan, &CCamIf::PartialScanIndex, &CCamIf::PartialScanStr,
         VEKK4_CMD_PARTIAL_SCAN, true, &CCamIf::OnPartialScanChanged},
        {S::kBinning, &CCamIf::BinningIndex, &CCamIf::BinningStr, VEKK4_CMD_BINNING, true,
         &CCamIf::OnBinningChanged},
        {S::kTriggerPolarity, &CCamIf::TriggerPolarity, nullptr, VEKK4_CMD_TRIGGER_POLARITY, true,
         &CCamIf::OnTriggerPolarityChanged},
        {S::kWENPolarity, &CCamIf::WENPolarity, nullptr, VEKK4_CMD_WEN_POLARITY, true,
         &CCamIf::OnWENPolarityChanged},
        {S::kEENWEN, &CCamIf::EENWEN, nullptr, VEKK4_CMD_EEN_WEN, true, &CCamIf::OnEENWENChanged},
        {S::kRearPotSelect, &CCamIf::RearPotSelect, nullptr, VEKK4_CMD_REAR_POT_SELECT, true,
         &CCamIf::OnRearPotSelectChanged},
        {S::kGamma, &CCamIf::Gamma, nullptr, VEKK4_CMD_GAMMA, true, &CCamIf::OnGammaChanged},
        {S::kAGCLevel, &CCamIf::AGCLevel, nullptr, VEKK4_CMD_AGC_LEVEL, true,
         &CCamIf::OnAGCLevelChanged},
        {S::kWhiteClip, &CCamIf::WhiteClip, nullptr, VEKK4_CMD_WHITE_CLIP, true,
         &CCamIf::OnWhiteClipChanged},
        {S::kBlackLevel, &CCamIf::BlackLevel, nullptr, VEKK4_CMD_BLACK_LEVEL, true,
         &CCamIf::OnBlackLevelChanged},
        {S::kManualGainLevel, &CCamIf::ManualGainLevel, nullptr, VEKK4_CMD_MANUAL_GAIN_LEVEL, true,
         &CCamIf::OnManualGainLevelChanged},
        {S::kShutterMode, &CCamIf::ShutterMode, nullptr, VEKK4_CMD_SHUTTER_MODE, true,
         &CCamIf::OnShutterModeChanged},
        // The programmable-exposure read is the one without the receiving bracket.
        {S::kProgrammableExposure, &CCamIf::ProgrammableExposure, nullptr,
         VEKK4_CMD_PROGRAMMABLE_EXPOSURE, false, &CCamIf::OnProgrammableExposureChanged},
        {S::kGainControl, &CCamIf::GainControl, nullptr, VEKK4_CMD_GAIN_CONTROL, true,
         &CCamIf::OnGainControlChanged},
        {S::kHDSynchronous, &CCamIf::HDSynchronous, nullptr, VEKK4_CMD_HD_SYNCHRONOUS, true,
         &CCamIf::OnHDSynchronousChanged},
        {S::kSyncSignalOutput, &CCamIf::SyncSignalOutput, nullptr, VEKK4_CMD_SYNC_SIGNAL_OUTPUT,
         true, &CCamIf::OnSyncSignalOutputChanged},
        {S::kPixelClockOut, &CCamIf::PixelClockOut, nullptr, VEKK4_CMD_PIXEL_CLOCK_OUT, true,
         &CCamIf::OnPixelClockOutChanged},
    }};
    // Lookup is by position, so a misplaced row would silently exchange one setting under
    // another's command. A row left out fails here too: the array is then filled up with a zeroed
    // row whose setting is enumerator 0 at a later index.
    static_assert(
        [] {
            for (std::size_t i = 0; i < kRows.size(); ++i) {
                if (kRows[i].setting != static_cast<CameraSetting>(i)) return false;
            }
            return true;
        }(),
        "rows must follow the order of CameraSetting");
    return kRows[static_cast<std::size_t>(setting)];
}

CCamIf::~CCamIf() {
    // Virtual calls in a destructor reach this class's versions, so a derived class's hooks do not
    // hear of this disconnect. One that needs them has to disconnect in its own destructor.
    Disconnect();
}

// ---- Hooks: the base versions.
void CCamIf::OnOnlineStatusChanged(int) {}
// This hook and the two below carry state besides being notifications: the base versions set the
// Synchronized, Sending and Receiving members. An override that does not call its base version
// leaves those members unchanged.
void CCamIf::OnSynchronizedStatusChanged(int synchronized) {
    Synchronized = synchronized;
}
void CCamIf::OnSendingToCamStatusChanged(int sending) {
    Sending = sending;
}
void CCamIf::OnReceiveFromCamStatusChanged(int receiving) {
    Receiving = receiving;
}
void CCamIf::OnComPortChanged() {}
void CCamIf::OnShutterSpeedChanged() {}
void CCamIf::OnTriggerTypeChanged() {}
void CCamIf::OnTriggerPolarityChanged() {}
void CCamIf::OnWENPolarityChanged() {}
void CCamIf::OnEENWENChanged() {}
void CCamIf::OnShutterModeChanged() {}
void CCamIf::OnProgrammableExposureChanged() {}
void CCamIf::OnGainControlChanged() {}
void CCamIf::OnHDSynchronousChanged() {}
void CCamIf::OnSyncSignalOutputChanged() {}
void CCamIf::OnPixelClockOutChanged() {}
void CCamIf::OnPartialScanChanged() {}
void CCamIf::OnBinningChanged() {}
void CCamIf::OnWhiteClipChanged() {}
void CCamIf::OnBlackLevelChanged() {}
void CCamIf::OnManualGainLevelChanged() {}
void CCamIf::OnRearPotSelectChanged() {}
void CCamIf::OnGammaChanged() {}
void CCamIf::OnAGCLevelChanged() {}
void CCamIf::OnUserIDChanged() {}
void CCamIf::OnCameraIDChanged() {}
void CCamIf::OnModelNameChanged() {}
void CCamIf::OnEEPROMCurrentAreaChanged() {}
void CCamIf::OnControlToolMessage(std::string) {}

// ---- Connection.
int CCamIf::Connect(int port) {
    // A port out of range is refused before the generation moves, so such a call neither disturbs
    // an open connection nor counts as a newer connect when a hook makes it.
    if (port < kFirstPort || port > kLastPort) return VEKK4_INVALID_ARGUMENT;
    // A hook that connects on its own (while the old port closes, or when the port
    // changes) owns the connection from then on: opening this port too would leave a
    // second port open that nobody closes.
    const unsigned generation = ++connectGeneration_;
    if (Online) Disconnect();
    if (ConnectedSince(generation)) return lastConnectResult_;
    ComPort = port;
    OnComPortChanged();
    if (ConnectedSince(generation)) return lastConnectResult_;

    VekK4InitComm(port);  // the probe below decides, whatever the open said
    // Online has to be set before the probe: on failure CheckOnline relies on Disconnect to close
    // the port, and Disconnect does nothing while Online is 0.
    Online = 1;
    const int result = CheckOnline();
    if (ConnectedSince(generation)) return lastConnectResult_;
    // Recorded before the hooks below, so that a connect of theirs replaces it.
    lastConnectResult_ = result;
    // After a failed probe CheckOnline has already disconnected, so the call here finds Online at
    // 0 and returns without a second round of offline hooks.
    if (result != 0) {
        Disconnect();
    } else {
        OnOnlineStatusChanged(1);
    }
    return lastConnectResult_;
}

int CCamIf::Disconnect() {
    if (!Online) return VEKK4_NOT_CONNECTED;
    const int result = VekK4ExitComm(ComPort);
    // Cleared before the hooks run, so a hook that calls Disconnect again returns at once instead
    // of closing the port twice. Synchronized is also cleared directly, which holds even where an
    // override of the hook does not pass the call on.
    Online = 0;
    Synchronized = 0;
    const unsigned generation = connectGeneration_;
    OnSynchronizedStatusChanged(0);
    // A hook that connected again has announced its own state: an offline after it
    // would contradict that.
    if (!ConnectedSince(generation)) OnOnlineStatusChanged(0);
    return result;
}

// Probes the line with a shutter speed query whose value is thrown away; only the result code
// counts. The exchange methods call this after a failure to tell one bad answer from a lost
// camera: if the probe succeeds the connection stays, if it fails the port is closed. They still
// return their own error code, not the probe's, except that LoadSettingsFromArea returns what
// ReadAll gives.
int CCamIf::CheckOnline() {
    // A hook that connects on its own has probed its port already: probing again, or
    // going offline on this probe's failure, would end that connection.
    const unsigned generation = connectGeneration_;
    OnSendingToCamStatusChanged(1);
    if (ConnectedSince(generation)) return lastConnectResult_;
    int ignoredValue = 0;
    const int result = VekK4GetCameraData(ComPort, VEKK4_CMD_SHUTTER_SPEED, &ignoredValue);
    OnSendingToCamStatusChanged(0);
    if (ConnectedSince(generation)) return lastConnectResult_;
    if (result != 0) Disconnect();
    return result;
}

void CCamIf::ReportExchange(ExchangeDirection direction, std::string_view mnemonic, int value,
                            std::string_view valueText, int result) {
    // Numbers and texts share this path. A text exchange passes NoNumber, so an empty text is
    // shown as nothing after the equals sign rather than as a number. Escaping keeps control
    // characters in a camera's text from breaking the log's lines.
    const std::string shownValue = valueText.empty() && value != NoNumber
                                       ? std::to_string(value)
                                       : automation::EscapeControlCharacters(valueText);
    const std::string resultLine = std::string(ResultText(result)) + "\r\n";
    std::string text;
    // A shutter speed read that yields 5 is logged as "SH?" and "SH=5" on two lines, a failed one
    // as "SH?" and the result text. A write of 5 is logged as "SH=5" followed by the result text,
    // "COMPLETE" on success.
    if (direction == kRead) {
        text = std::string(mnemonic) + "?\r\n" +
               (result == 0 ? std::string(mnemonic) + "=" + shownValue + "\r\n" : resultLine);
    } else if (direction == kWrite) {
        text = std::string(mnemonic) + "=" + shownValue + "\r\n" + resultLine;
    }
    OnControlToolMessage(std::move(text));
}

// ---- Single settings.
int& CCamIf::ValueOf(CameraSetting setting) {
    return this->*RowOf(setting).value;
}

// Keeps the index and its text in step, without calling the hook; callers notify afterwards, so
// the hook sees both updated. A row with a text member must have an option table, and the value
// must already be known to be in it: both callers that take a value from outside check that first.
void CCamIf::StoreSetting(CameraSetting setting, int value) {
    const SettingRow& row = RowOf(setting);
    this->*row.value = value;
    if (row.text != nullptr)
        this->*row.text = std::string(camif::OptionsOf(setting)->TextAt(value));
}

void CCamIf::NotifySettingChanged(CameraSetting setting) {
    (this->*RowOf(setting).hook)();
}

// The value is stored only after the exchange and the table check have succeeded, so a failed read
// leaves the old value in place and does not fire the setting's hook. The receiving status is
// lowered before the result is examined, hence on failure too.
int CCamIf::ReadSetting(CameraSetting setting) {
    const SettingRow& row = RowOf(setting);
    if (row.bracketsReceiving) OnReceiveFromCamStatusChanged(1);
    int value = 0;
    int result = VekK4GetCameraData(ComPort, row.command, &value);
    if (row.bracketsReceiving) OnReceiveFromCamStatusChanged(0);
    // A list index the option table does not have is a malformed answer.
    const camif::OptionTable* options = camif::OptionsOf(setting);
    // Only list-valued settings are checked here; a plain number is taken as the library returned
    // it. The changed code also reaches the log, where an index outside the table appears as
    // "Unknown Command" instead of as a value.
    if (result == 0 && options != nullptr && !options->Contains(value)) {
        result = VEKK4_MALFORMED_REPLY;
    }
    ReportExchange(kRead, VekK4CommandMnemonic(row.command), value, {}, result);
    if (result != 0) {
        CheckOnline();
        return result;
    }
    StoreSetting(setting, value);
    NotifySettingChanged(setting);
    return 0;
}

// Works in the opposite order to ReadSetting: the value is stored and announced first, then sent.
// Written offline, a setting therefore keeps the new value and returns VEKK4_NOT_CONNECTED, and a
// later WriteAll can send it. A failed send does not restore the old value. An index outside the
// option table is refused before anything changes.
int CCamIf::WriteSetting(CameraSetting setting, int value) {
    const SettingRow& row = RowOf(setting);
    const camif::OptionTable* options = camif::OptionsOf(setting);
    if (options != nullptr && !options->Contains(value)) return VEKK4_INVALID_ARGUMENT;
    StoreSetting(setting, value);
    NotifySettingChanged(setting);
    // Tested after the hook, so a hook that disconnects also stops the send. What goes out is the
    // parameter, not the stored member, so a hook that changes the member does not change this
    // exchange.
    if (!Online) return VEKK4_NOT_CONNECTED;
    const int result = VekK4SendCameraData(ComPort, row.command, value);
    ReportExchange(kWrite, VekK4CommandMnemonic(row.command), value, {}, result);
    if (result != 0) CheckOnline();
    return result;
}

// ---- The whole set.
int CCamIf::ReadAll() {
    if (!Online) return VEKK4_NOT_CONNECTED;
    // A failing step does not stop the run. With identity texts the whole is 24 exchanges: 19
    // settings, the current area, the firmware version and three texts. The synchronized status is
    // raised only when none of them failed.
    StepOutcome outcome;
    for (const CameraSetting setting : kReadAllOrder)
        outcome.Record(ReadSetting(setting));
    outcome.Record(ReadEEPROMCurrentArea());
    outcome.Record(ReadFirmwareVersion());
    if (HasIdentityTexts()) {
        std::string text;
        outcome.Record(ReadUserID());
        outcome.Record(ReadModelName(text));
        const int cameraId = ReadCameraID(text);
        // The camera ID is the last step, so returning its code directly gives the same result as
        // recording it, and likewise skips the synchronized status.
        if (cameraId != 0) return cameraId;
    } else {
        // Without identity texts the stored ones are emptied and announced, so that those of a
        // camera connected earlier do not stay on display.
        UserID.clear();
        ModelName.clear();
        CameraID.clear();
        OnUserIDChanged();
        OnModelNameChanged();
        OnCameraIDChanged();
    }
    if (!outcome.failed) OnSynchronizedStatusChanged(1);
    return outcome.result;
}

int CCamIf::WriteAll() {
    if (!Online) return VEKK4_NOT_CONNECTED;
    // The last failure wins. If the third setting times out and the probe then disconnects, later
    // settings with valid values are still stored and announced but return VEKK4_NOT_CONNECTED,
    // and that code replaces the time-out in the result.
    StepOutcome outcome;
    for (const CameraSetting setting : kWriteAllOrder) {
        outcome.Record(WriteSetting(setting, ValueOf(setting)));
    }
    if (HasIdentityTexts()) {
        const int userId = WriteUserID(UserID);
        if (userId != 0) return userId;
    }
    if (!outcome.failed) OnSynchronizedStatusChanged(1);
    return outcome.result;
}

// ---- Settings areas and identity.
int CCamIf::StoreSettingsToArea(int area) {
    if (!Online) return VEKK4_NOT_CONNECTED;
    const int result = VekK4SendCameraData(ComPort, VEKK4_CMD_STORE_SETTINGS, area);
    ReportExchange(kWrite, VekK4CommandMnemonic(VEKK4_CMD_STORE_SETTINGS), area, {}, result);
    if (result != 0) CheckOnline();
    return result;
}

// Loading an area changes the settings inside the camera, so the local copy is read anew
// afterwards. The load's own result goes to the log and to CheckOnline, while the return value is
// ReadAll's; if the probe disconnected, that is VEKK4_NOT_CONNECTED.
int CCamIf::LoadSettingsFromArea(int area) {
    if (!Online) return VEKK4_NOT_CONNECTED;
    OnReceiveFromCamStatusChanged(1);
    const int result = VekK4SendCameraData(ComPort, VEKK4_CMD_LOAD_SETTINGS, area);
    OnReceiveFromCamStatusChanged(0);
    ReportExchange(kWrite, VekK4CommandMnemonic(VEKK4_CMD_LOAD_SETTINGS), area, {}, result);
    if (result != 0) CheckOnline();
    return ReadAll();
}

int CCamIf::ReadEEPROMCurrentArea() {
    if (!Online) return VEKK4_NOT_CONNECTED;
    int value = 0;
    const int result = VekK4GetCameraData(ComPort, VEKK4_CMD_EEPROM_CURRENT_AREA, &value);
    ReportExchange(kRead, VekK4CommandMnemonic(VEKK4_CMD_EEPROM_CURRENT_AREA), value, {}, result);
    if (result != 0) {
        CheckOnline();
        return result;
    }
    EEPROMCurrentArea = value;
    OnEEPROMCurrentAreaChanged();
    return 0;
}

// Has no online test of its own and no hook: the new number is simply there for whoever reads the
// member next. A failed query keeps the previous number.
int CCamIf::ReadFirmwareVersion() {
    int value = 0;
    const int result = VekK4GetCameraData(ComPort, VEKK4_CMD_FIRMWARE_VERSION, &value);
    ReportExchange(kRead, VekK4CommandMnemonic(VEKK4_CMD_FIRMWARE_VERSION), value, {}, result);
    if (result != 0) {
        CheckOnline();
        return result;
    }
    FirmwareVersion = value;
    return 0;
}

// The shared path of the three identity texts; they differ in query, member and hook. On failure
// neither the member nor the caller's copy is touched.
int CCamIf::ReadIdentityText(const camif::IdentityTextQuery& query, std::string& store,
                             void (CCamIf::*hook)(), std::string* copyOut) {
    std::string text;
    OnReceiveFromCamStatusChanged(1);
    const int result = camif::QueryIdentityText(query, ComPort, text);
    OnReceiveFromCamStatusChanged(0);
    ReportExchange(kRead, VekK4CommandMnemonic(query.command), NoNumber, text, result);
    if (result != 0) {
        CheckOnline();
        return result;
    }
    // The copy has to come before the move, which leaves the local text unspecified, and both come
    // before the hook, so that it finds the new text in the member.
    if (copyOut != nullptr) *copyOut = text;
    store = std::move(text);
    (this->*hook)();
    return 0;
}

int CCamIf::ReadCameraID(std::string& text) {
    return ReadIdentityText(camif::kCameraIdQuery, CameraID, &CCamIf::OnCameraIDChanged, &text);
}

int CCamIf::ReadModelName(std::string& text) {
    return ReadIdentityText(camif::kModelNameQuery, ModelName, &CCamIf::OnModelNameChanged, &text);
}

int CCamIf::ReadUserID() {
    return ReadIdentityText(camif::kUserIdQuery, UserID, &CCamIf::OnUserIDChanged, nullptr);
}

// Taken by value because WriteAll passes the UserID member itself: the copy keeps the move below
// from moving the member into itself. As in WriteSetting, the text is stored and announced even
// when offline.
int CCamIf::WriteUserID(std::string text) {
    UserID = std::move(text);
    OnUserIDChanged();
    if (!Online) return VEKK4_NOT_CONNECTED;
    // The empty text is not sent and counts as accepted.
    const int result = UserID.empty() ? 0 : VekK4SetUserID(ComPort, UserID.c_str());
    // An empty text is logged as an empty value with "COMPLETE", although no exchange took place.
    ReportExchange(kWrite, VekK4CommandMnemonic(VEKK4_CMD_USER_ID), NoNumber, UserID, result);
    if (result != 0) CheckOnline();
    return result;
}
