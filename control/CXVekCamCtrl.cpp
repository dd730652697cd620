/*
 * Connects the automation interface of the control to the camera interface in CCamIf and to the
 * tool windows. Static tables pair dispatch IDs with ranges, stored members and writers, and
 * Bindings turns them into handlers when the control is constructed. A property set runs through a
 * range or text check, a CCamIf writer, RaiseOn and the modified flag; changes come back through
 * the On... hooks, which update a page if its window exists and in most cases fire an event.
 * AttachWindows supplies the windows and pages and is called at most once; without it the control
 * works headless. The show flags are recorded at once but reach the windows after the first
 * OnCreate or OnDraw.
 */
#include "control/CXVekCamCtrl.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "camif/OptionTables.h"
#include "control/XVekK4Guids.h"
#include "control/XVekK4TypeLib.h"
#include "platform/automation/TextEscape.h"
#include "platform/file/FileError.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/serial/PortDiagnosis.h"

namespace xvekk4 {
namespace {

using automation::Binding;
using automation::HResult;
using automation::kCtlEDeviceIoError;
using automation::kCtlEInvalidPropertyValue;
using resources::StringId;
namespace profile = platform::profile;

// Covers two of the four text properties of TextProperties; the partial scan and binning texts are
// not listed here.
constexpr automation::PredefinedStrings kPredefinedStrings[] = {
    {dispid::kShutterSpeedStr, camif::kShutterSpeedTexts},
    {dispid::kTriggerTypeStr, camif::kTriggerTypeTexts},
};

// Where the profile keeps the show flag of each tool window.
constexpr std::string_view kShowFlagSections[kToolWindowCount] = {"Shutter", "Communication",
                                                                  "About"};
// The same key is used in all three sections above. SetShowFlag picks the section by the window's
// index, so that array must stay in the order of ToolWindow.
constexpr std::string_view kIsVisibleKey = "Is Visible";
// The host's default position of its main window.
constexpr std::string_view kMainSection = "Main";
// X and Y are read from one snapshot and written in one call, so keep both keys in the same
// section and file.
constexpr std::string_view kTopLeftXKey = "TopLeftX";
constexpr std::string_view kTopLeftYKey = "TopLeftY";
// The fallback handed to GetInt for X and for Y alike, so a profile without the entries gives the
// position 100, 100.
constexpr int kDefaultTopLeft = 100;

// The 16-bit integer of the interface; a number beyond its range (a settings file may
// hold one) is given as the nearest one it has, never wrapped around.
std::int16_t ToI2(int value) {
    // The clamp works on the int, before the cast: 40000 becomes 32767 and -40000 becomes -32768.
    // Casting first would already have turned 40000 into -25536.
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

const automation::ControlDescription& XVekK4ControlDescription() {
    // Built on the first call and kept for the process, so the reference handed to ControlBase
    // stays valid for every control instance.
    static const automation::ControlDescription description{
        .moduleName = kModuleName,
        .dispatchInterface = kDispatchInterface,
        .eventInterface = kEventInterface,
        .predefinedStrings = kPredefinedStrings,
        .persistedVersion = {1, 0},
        .typeLibrary = &kTypeLibrary,
        .propertyPages = kPropertyPages,
    };
    return description;
}

// Bindings(*this) is evaluated before ControlBase is constructed, when the control's own members
// do not exist yet. The binding code may therefore capture the reference in its handlers but must
// not read or call anything through it. The handlers keep pointing at this object, so it must stay
// at its address.
CXVekCamCtrl::CXVekCamCtrl(automation::PromptService& prompts)
    : ControlBase(XVekK4ControlDescription(), Bindings(*this), prompts) {
    // A null factory selects the headless default, so AutoSearchComPort has something to call even
    // if no windows are ever attached.
    SetProgressWindowFactory(nullptr);
}

CXVekCamCtrl::~CXVekCamCtrl() {
    // The hooks find no page from here on; the pages' windows go first, while the
    // control they reach still stands.
    pages_ = {};
    // unique_ptr::reset sets windows_ to null before it deletes the old object, so
    // PageWindowExists answers true during the deletion. The page pointers cleared above are what
    // keeps a hook called at that moment from reaching a page that is being destroyed.
    windows_.reset();
}

void CXVekCamCtrl::SetProgressWindowFactory(ProgressWindowFactory factory) {
    // The default captures this, so a copy of the factory must not be called after the control is
    // gone.
    if (!factory) factory = [this] { return HeadlessProgress(); };
    progressWindowFactory_ = std::move(factory);
}

// ---- Tables.

std::span<const CXVekCamCtrl::NumericProperty> CXVekCamCtrl::NumericProperties() {
    using C = CXVekCamCtrl;
    using S = CameraSetting;
    using camif::RangeOf;
    // Each row holds the dispatch ID, the range tested before a write, the member a read returns
    // and the CCamIf writer. An empty range means that SetNumericProperty hands any 16-bit value
    // to the writer. Rows are found by dispatch ID, so their order is free, but the table must
    // keep static storage because the handlers hold references to its rows.
    static constexpr NumericProperty kProperties[] = {
        {dispid::kShutterSpeedIndex, RangeOf(S::kShutterSpeed), &C::ShutterSpeedIndex,
         &CCamIf::WriteShutterSpeed},
        {dispid::kTriggerTypeIndex, RangeOf(S::kTriggerType), &C::TriggerTypeIndex,
         &CCamIf::WriteTriggerType},
        {dispid::kTriggerPolarity, {}, &C::TriggerPolarity, &CCamIf::WriteTriggerPolarity},
        {dispid::kWhiteClip, RangeOf(S::kWhiteClip), &C::WhiteClip, &CCamIf::WriteWhiteClip},
        {dispid::kBlackLevel, RangeOf(S::kBlackLevel), &C::BlackLevel, &CCamIf::WriteBlackLevel},
        {dispid::kManualGainLevel, RangeOf(S::kManualGainLevel), &C::ManualGainLevel,
         &CCamIf::WriteManualGainLevel},
        // The writers of the two list indexes below ignore values outside their table.
        {dispid::kPartialScanIndex, {}, &C::PartialScanIndex, &CCamIf::WritePartialScan},
        {dispid::kShutterMode, {}, &C::ShutterMode, &CCamIf::WriteShutterMode},
        {dispid::kEENWEN, {}, &C::EENWEN, &CCamIf::WriteEENWEN},
        {dispid::kWENPolarity, {}, &C::WENPolarity, &CCamIf::WriteWENPolarity},
        {dispid::kProgrammableExposure, RangeOf(S::kProgrammableExposure), &C::ProgrammableExposure,
         &CCamIf::WriteProgrammableExposure},
        {dispid::kGainControl, {}, &C::GainControl, &CCamIf::WriteGainControl},
        {dispid::kRearPotSelect, {}, &C::RearPotSelect, &CCamIf::WriteRearPotSelect},
        {dispid::kGamma, {}, &C::Gamma, &CCamIf::WriteGamma},
        {dispid::kAGCLevel, RangeOf(S::kAGCLevel), &C::AGCLevel, &CCamIf::WriteAGCLevel},
        {dispid::kHDSynchronous, {}, &C::HDSynchronous, &CCamIf::WriteHDSynchronous},
        {dispid::kSyncSignalOutput, {}, &C::SyncSignalOutput, &CCamIf::WriteSyncSignalOutput},
        {dispid::kBinningIndex, {}, &C::BinningIndex, &CCamIf::WriteBinning},
        {dispid::kPixelClockOut, {}, &C::PixelClockOut, &CCamIf::WritePixelClockOut},
    };
    // Catches a setting added without a row here. It compares the counts alone, so a row entered
    // twice in place of another would still pass.
    static_assert(std::size(kProperties) == kCameraSettingCount);
    return kProperties;
}

const CXVekCamCtrl::NumericProperty& CXVekCamCtrl::NumericPropertyOf(automation::DispId dispid) {
    const auto properties = NumericProperties();
    const auto found = std::ranges::find(properties, dispid, &NumericProperty::dispid);
    // The dispatch IDs looked up here come from the text property table, so a miss is a mistake in
    // the tables and not bad input from the host.
    if (found == properties.end()) throw std::logic_error("no numeric property with this DISPID");
    return *found;
}

std::span<const CXVekCamCtrl::TextProperty> CXVekCamCtrl::TextProperties() {
    using C = CXVekCamCtrl;
    // Each row holds the text's dispatch ID, its option table, the dispatch ID of the index
    // property that carries out a write, and the member a read returns. The third column must name
    // a row of NumericProperties, or setting the text throws logic_error.
    static constexpr TextProperty kProperties[] = {
        {dispid::kShutterSpeedStr, &camif::kShutterSpeedOptions, dispid::kShutterSpeedIndex,
         &C::ShutterSpeedStr},
        {dispid::kTriggerTypeStr, &camif::kTriggerTypeOptions, dispid::kTriggerTypeIndex,
         &C::TriggerTypeStr},
        {dispid::kPartialScanStr, &camif::kPartialScanOptions, dispid::kPartialScanIndex,
         &C::PartialScanStr},
        {dispid::kBinningStr, &camif::kBinningOptions, dispid::kBinningIndex, &C::BinningStr},
    };
    return kProperties;
}

const CXVekCamCtrl::SettingAnnouncement& CXVekCamCtrl::AnnouncementOf(CameraSetting setting) {
    using Page = CameraControlPageView;
    using C = CXVekCamCtrl;
    using S = CameraSetting;
    // Each row pairs a setting with its event and with a function that shows the stored value on
    // the page. Shutter speed and trigger type pass their text, the other settings their number.
    // The lambdas capture nothing and get the control as an argument, which lets one static table
    // serve all instances.
    static constexpr SettingAnnouncement kAnnouncements[] = {
        {S::kShutterSpeed, event::kShutterSpeedChanged,
         [](Page& page, const C& c) { page.UpdateShutterSpeed(c.ShutterSpeedStr); }},
        {S::kTriggerType, event::kTriggerTypeChanged,
         [](Page& page, const C& c) { page.UpdateTriggerType(c.TriggerTypeStr); }},
        {S::kPartialScan, event::kPartialScanChanged,
         [](Page& page, const C& c) { page.UpdatePartialScan(c.PartialScanIndex); }},
        {S::kBinning, event::kBinningChanged,
         [](Page& page, const C& c) { page.UpdateBinning(c.BinningIndex); }},
        {S::kTriggerPolarity, event::kTriggerPolarityChanged,
         [](Page& page, const C& c) { page.UpdateTriggerPolarity(c.TriggerPolarity); }},
        {S::kWENPolarity, event::kWENPolarityChanged,
         [](Page& page, const C& c) { page.UpdateWENPolarity(c.WENPolarity); }},
        {S::kEENWEN, event::kEENWENChanged,
         [](Page& page, const C& c) { page.UpdateEENWEN(c.EENWEN); }},
        {S::kRearPotSelect, event::kRearPotSelectChanged,
         [](Page& page, const C& c) { page.UpdateRearPotSelect(c.RearPotSelect); }},
        {S::kGamma, event::kGammaChanged,
         [](Page& page, const C& c) { page.UpdateGamma(c.Gamma); }},
        {S::kAGCLevel, event::kAGCLevelChanged,
         [](Page& page, const C& c) { page.UpdateAGCLevel(c.AGCLevel); }},
        {S::kWhiteClip, event::kWhiteClipChanged,
         [](Page& page, const C& c) { page.UpdateWhiteClip(c.WhiteClip); }},
        {S::kBlackLevel, event::kBlackLevelChanged,
         [](Page& page, const C& c) { page.UpdateBlackLevel(c.BlackLevel); }},
        {S::kManualGainLevel, event::kManualGainLevelChanged,
         [](Page& page, const C& c) { page.UpdateManualGainLevel(c.ManualGainLevel); }},
        {S::kShutterMode, event::kShutterModeChanged,
         [](Page& page, const C& c) { page.UpdateShutterMode(c.ShutterMode); }},
        {S::kProgrammableExposure, event::kProgrammableExposureChanged,
         [](Page& page, const C& c) { page.UpdateProgrammableExposure(c.ProgrammableExposure); }},
        {S::kGainControl, event::kGainControlChanged,
         [](Page& page, const C& c) { page.UpdateGainControl(c.GainControl); }},
        {S::kHDSynchronous, event::kHDSynchronousChanged,
         [](Page& page, const C& c) { page.UpdateHDSynchronous(c.HDSynchronous); }},
        {S::kSyncSignalOutput, event::kSyncSignalOutputChanged,
         [](Page& page, const C& c) { page.UpdateSyncSignalOutput(c.SyncSignalOutput); }},
        {S::kPixelClockOut, event::kPixelClockOutChanged,
         [](Page& page, const C& c) { page.UpdatePixelClockOut(c.PixelClockOut); }},
    };
    static_assert(std::size(kAnnouncements) == kCameraSettingCount);
    // AnnouncementOf uses the setting's value as the row number without a search, so row i must
    // describe the setting with value i. Swapping the partial scan and binning rows, for example,
    // stops the build here instead of firing the wrong event.
    static_assert(
        [] {
            for (std::size_t i = 0; i < std::size(kAnnouncements); ++i) {
                if (kAnnouncements[i].setting != static_cast<CameraSetting>(i)) return false;
            }
            return true;
        }(),
        "announcements must follow the order of CameraSetting");
    // The caller must pass a real setting, not the count; there is no search that could miss.
    return kAnnouncements[static_cast<std::size_t>(setting)];
}

// ---- Bindings: one handler per member of _DXVekK4, made from the tables.

std::vector<Binding> CXVekCamCtrl::Bindings(CXVekCamCtrl& self) {
    std::vector<Binding> bindings;
    BindProperties(self, bindings);
    BindMethods(self, bindings);
    return bindings;
}

void CXVekCamCtrl::BindProperties(CXVekCamCtrl& self, std::vector<Binding>& bindings) {
    bindings.push_back(Binding::Property(dispid::kComPort, self, &CXVekCamCtrl::GetComPort,
                                         &CXVekCamCtrl::SetComPort));
    // These handlers read and write the recorded flag, not the window's actual state, so they also
    // work while no windows are attached.
    static constexpr std::pair<automation::DispId, ToolWindow> kShowFlags[] = {
        {dispid::kShowCameraControlWnd, ToolWindow::kCameraControl},
        {dispid::kShowCommunicationWnd, ToolWindow::kCommunication},
        {dispid::kShowAboutWnd, ToolWindow::kAbout},
    };
    for (const auto& [id, window] : kShowFlags) {
        bindings.push_back(Binding::Property(
            id, [&self, window] { return self.ShowFlag(window); },
            [&self, window](bool show) { self.SetShowFlag(window, show); }));
    }
    // The handlers capture the row by reference. That is valid after the loop because the span
    // refers to a static table; a table local to this function would leave them dangling.
    for (const NumericProperty& property : NumericProperties()) {
        bindings.push_back(Binding::Property(
            property.dispid, [&self, &property] { return self.GetNumericProperty(property); },
            [&self, &property](std::int16_t value) { self.SetNumericProperty(property, value); }));
    }
    for (const TextProperty& property : TextProperties()) {
        // A read returns a copy of the stored text and does not ask the camera, unlike the user ID
        // below.
        bindings.push_back(Binding::Property(
            property.dispid, [&self, &property] { return std::string(self.*property.text); },
            [&self, &property](const std::string& text) { self.SetTextProperty(property, text); }));
    }
    // Bound by hand because its getter queries the camera and its setter checks the text itself
    // instead of looking it up in an option table.
    bindings.push_back(Binding::Property(dispid::kUserID, self, &CXVekCamCtrl::GetUserIDProperty,
                                         &CXVekCamCtrl::SetUserIDProperty));
}

void CXVekCamCtrl::BindMethods(CXVekCamCtrl& self, std::vector<Binding>& bindings) {
    using C = CXVekCamCtrl;
    using S = CameraSetting;
    using camif::RangeOf;
    constexpr Range kSettingsArea{1, 3};
    // The ranges are dereferenced in a constant initialiser, so a setting for which RangeOf gives
    // none belongs in no row here. Partial scan and binning report a range to the host although
    // their rows in NumericProperties have none: their setters leave the test to the writer.
    static constexpr std::pair<automation::DispId, Range> kMinMax[] = {
        {dispid::kGetMinMaxComPortId, {CCamIf::kFirstPort, CCamIf::kLastPort}},
        {dispid::kGetMinMaxShutterSpeed, *RangeOf(S::kShutterSpeed)},
        {dispid::kGetMinMaxTriggerType, *RangeOf(S::kTriggerType)},
        {dispid::kGetMinMaxPartialScan, *RangeOf(S::kPartialScan)},
        {dispid::kGetMinMaxWhiteClip, *RangeOf(S::kWhiteClip)},
        {dispid::kGetMinMaxBlackLevel, *RangeOf(S::kBlackLevel)},
        {dispid::kGetMinMaxManualGainLevel, *RangeOf(S::kManualGainLevel)},
        {dispid::kGetMinMaxProgrammableExposure, *RangeOf(S::kProgrammableExposure)},
        {dispid::kGetMinMaxAGCLevel, *RangeOf(S::kAGCLevel)},
        {dispid::kGetMinMaxUserSettingsId, kSettingsArea},
        {dispid::kGetMinMaxPowerOnSettings, kSettingsArea},
        {dispid::kGetMinMaxBinning, *RangeOf(S::kBinning)},
    };
    for (const auto& [id, range] : kMinMax) {
        // The range is copied into the handler, so one GetMinMax serves every row without looking
        // up the dispatch ID again.
        bindings.push_back(Binding::Method(id, [&self, range](I2Out& min, I2Out& max) {
            return self.GetMinMax(range, min, max);
        }));
    }
    static constexpr std::pair<automation::DispId, const camif::OptionTable*> kValid[] = {
        {dispid::kGetValidShutterSpeed, &camif::kShutterSpeedOptions},
        {dispid::kGetValidTriggerType, &camif::kTriggerTypeOptions},
        {dispid::kGetValidPartialScan, &camif::kPartialScanOptions},
        {dispid::kGetValidBinning, &camif::kBinningOptions},
    };
    for (const auto& [id, options] : kValid) {
        bindings.push_back(Binding::Method(id, [&self, options](std::int16_t index, TextOut& text) {
            return self.GetValidOption(*options, index, text);
        }));
    }
    // The flags are plain int members of CCamIf. The handlers turn nonzero into true and report
    // the state as recorded, without an exchange with the camera.
    static constexpr std::pair<automation::DispId, int CCamIf::*> kStatusFlags[] = {
        {dispid::kGetIsSynchronized, &C::Synchronized},
        {dispid::kGetIsSending, &C::Sending},
        {dispid::kGetIsReceiving, &C::Receiving},
    };
    for (const auto& [id, flag] : kStatusFlags) {
        bindings.push_back(Binding::Method(id, [&self, flag] { return self.*flag != 0; }));
    }

    bindings.push_back(Binding::Method(dispid::kAutoSearchComPort, self, &C::AutoSearchComPort));
    bindings.push_back(Binding::Method(dispid::kGetMainWindowDefaultPosition, self,
                                       &C::GetMainWindowDefaultPosition));
    bindings.push_back(Binding::Method(dispid::kSetMainWindowDefaultPosition, self,
                                       &C::SetMainWindowDefaultPosition));
    // The results of WriteAll, ReadAll and LoadSettingsFromArea go back to the host as numbers.
    // They do not pass through RaiseOn, so a failure code from them is a return value and not an
    // automation error.
    bindings.push_back(
        Binding::Method(dispid::kWriteAllToCamera, [&self] { return ToI2(self.WriteAll()); }));
    bindings.push_back(
        Binding::Method(dispid::kReadAllFromCamera, [&self] { return ToI2(self.ReadAll()); }));
    bindings.push_back(Binding::Method(dispid::kWriteAllToFile, self, &C::WriteAllToFile));
    bindings.push_back(Binding::Method(dispid::kReadAllFromFile, self, &C::ReadAllFromFile));
    bindings.push_back(Binding::Method(dispid::kGetIsOnline, self, &C::GetIsOnline));
    bindings.push_back(Binding::Method(dispid::kStoreSettings, self, &C::StoreSettings));
    bindings.push_back(Binding::Method(dispid::kLoadSettings, [&self](std::int16_t area) {
        return ToI2(self.LoadSettingsFromArea(area));
    }));
    bindings.push_back(Binding::Method(dispid::kGetCameraID, [&self](TextOut& text) {
        return self.GetIdentityText(&CCamIf::ReadCameraID, text);
    }));
    bindings.push_back(Binding::Method(dispid::kGetModelName, [&self](TextOut& text) {
        return self.GetIdentityText(&CCamIf::ReadModelName, text);
    }));
    bindings.push_back(Binding::Method(dispid::kGetFirmwareVersion, self, &C::GetFirmwareVersion));
    bindings.push_back(
        Binding::Method(dispid::kWriteCameraDataToFile, self, &C::WriteCameraDataToFile));
    bindings.push_back(
        Binding::Method(dispid::kGetEEPROMCurrentAreaNo, self, &C::GetEEPROMCurrentAreaNo));
    bindings.push_back(
        Binding::Method(dispid::kSetWindowPosTopBottom, self, &C::SetWindowPosTopBottom));
    bindings.push_back(Binding::Method(dispid::kAboutBox, self, &C::AboutBox));
}

// ---- Errors.

void CXVekCamCtrl::Raise(HResult status, StringId message, std::string_view argument) const {
    // Callers rely on this call leaving by an exception: SetTextProperty, for one, dereferences
    // its index right after the test that raises.
    ThrowError(status, resources::FormatString(message, argument));
}

int CXVekCamCtrl::RaiseOn(const ResultError& error, int result, std::string_view argument) const {
    // One result code is turned into an error and any other is handed back. WriteAllToFile passes
    // that code on to the host, while the property setters ignore it and go on to set the modified
    // flag.
    if (result == error.result) Raise(error.status, error.message, argument);
    return result;
}

void CXVekCamCtrl::RaiseCameraNotFound() const {
    // The port is closed again by now, so the look finds other holders only.
    const std::string cause =
        platform::serial::DescribePortDiagnosis(ComPort, platform::serial::DiagnosePort(ComPort));
    // The cause is escaped before it is joined on, so the line feed added here stays the separator
    // between message and cause whatever the diagnosis contains.
    ThrowError(kCtlEDeviceIoError,
               resources::FormatString(StringId::kCameraNotFound, std::to_string(ComPort)) + "\n" +
                   automation::EscapeControlCharacters(cause));
}

std::int16_t CXVekCamCtrl::ReportInvalidArgument(StringId message) {
    // Fires the error event instead of throwing, so the method that calls this still returns
    // normally, in most cases with the -1 given back here.
    FireError(kCtlEInvalidPropertyValue, resources::LoadString(message));
    return VEKK4_INVALID_ARGUMENT;
}

// ---- Properties.

std::int16_t CXVekCamCtrl::GetComPort() const {
    return ToI2(ComPort);
}

void CXVekCamCtrl::SetComPort(std::int16_t port) {
    // Tested before Connect, so a refused number leaves the recorded port and any open connection
    // as they were.
    if (port < kFirstPort || port > kLastPort) {
        Raise(kCtlEInvalidPropertyValue, StringId::kOnlyCom1To16);
    }
    // The port stays recorded when the camera does not answer. The text names the
    // port recorded: a handler of ComPortChanged may have switched to another one, and
    // then that port's result is the one reported.
    if (Connect(port) != 0) RaiseCameraNotFound();
    SetModifiedFlag();
}

void CXVekCamCtrl::SetShowFlag(ToolWindow window, bool show) {
    const auto index = static_cast<std::size_t>(window);
    // The flag is stored before anything else happens, since ApplyShowFlag reads it from the array
    // and takes no value of its own.
    showFlags_[index] = show;
    SetModifiedFlag();
    // A profile that cannot be written costs only the window's visibility next time.
    static_cast<void>(profile::WritePrivateProfileString(
        kShowFlagSections[index], kIsVisibleKey, show ? "1" : "0", profile::ControlProfileFile()));
    // Before the first OnCreate or OnDraw the flag is merely recorded; ApplyShowFlagsOnce then
    // applies all of them together.
    if (applied_) ApplyShowFlag(index);
}

// ---- Lifecycle.

void CXVekCamCtrl::AttachWindows(std::unique_ptr<ControlWindows> windows) {
    // Refused before anything changes, so the first set of windows and the page pointers taken
    // from it stay in use.
    if (windows_) throw std::logic_error("the control has its windows already");
    windows_ = std::move(windows);
    // Taken before the tool windows are created, because a page that initialises may change
    // settings and the hooks must then find the pages. The pointers belong to windows_ and must
    // not outlive it.
    pages_ = windows_->Pages();
    SetProgressWindowFactory(windows_->ProgressWindows());
    CreateToolWindows(false);
}

void CXVekCamCtrl::CreateToolWindows(bool alwaysOnTop) {
    // Communication last, so that the camera stays offline while the other pages
    // restore their state.
    constexpr ToolWindow kCreationOrder[] = {ToolWindow::kCameraControl, ToolWindow::kAbout,
                                             ToolWindow::kCommunication};
    // The pages write back some thirty entries as they initialise: one replacement of
    // the profile, with its syncs, instead of one per entry.
    const profile::ProfileWriteBatch profileWrites;
    for (const ToolWindow window : kCreationOrder) {
        // The enumerator's value selects the frame, so the creation order above can differ from
        // the index order used elsewhere. The write batch stays open until the function returns
        // and so covers every page.
        windows_->Frame(static_cast<std::size_t>(window)).CreateWithPage(alwaysOnTop);
    }
}

int CXVekCamCtrl::OnCreate() {
    if (!windows_) return 0;
    ToolBarPanel& panel = windows_->Panel();
    // A return of -1 from the creation handler makes the window's creation fail; without attached
    // windows there is no panel to create and 0 lets it proceed.
    if (!panel.CreateWindow()) return -1;
    // Needed although ApplyShowFlag checks the buttons too: if OnDraw came first, the flags were
    // applied while the panel had no window, and ApplyShowFlagsOnce below does nothing.
    for (std::size_t i = 0; i < kToolWindowCount; ++i)
        panel.SetButtonChecked(i, showFlags_[i]);
    windows_->InstallMessageHook();
    ApplyShowFlagsOnce();
    return 0;
}

void CXVekCamCtrl::OnDestroy() {
    if (!windows_) return;
    // Undoes OnCreate in reverse order, so the hook is gone before the panel's window is. The tool
    // windows are not touched here.
    windows_->RemoveMessageHook();
    windows_->Panel().DestroyWindow();
}

std::optional<DesignTimePicture> CXVekCamCtrl::OnDraw(PixelRect bounds) {
    // A container may draw the control without having created its window, so the flags are applied
    // from here as well; after the first time this is a single test.
    ApplyShowFlagsOnce();
    if (windows_ && windows_->Panel().WindowExists()) {
        windows_->Panel().MoveTo(bounds);
        // An empty result means that the panel's own window fills the area and there is no picture
        // to paint.
        return std::nullopt;
    }
    return DesignTimePictureOf(bounds);
}

bool CXVekCamCtrl::OnCommand(int commandId) {
    // The position of the ID in the command table is the window's index, so the table must follow
    // the order of ToolWindow. An ID not in it gives false and changes nothing.
    const auto* found = std::ranges::find(kToolWindowCommands, commandId);
    if (found == std::end(kToolWindowCommands)) return false;
    const auto index = static_cast<std::size_t>(found - std::begin(kToolWindowCommands));
    // Toggles the recorded flag: a command for a window whose flag is on hides it, and the next
    // one shows it again.
    SetShowFlag(index, !showFlags_[index]);
    return true;
}

void CXVekCamCtrl::ApplyShowFlagsOnce() {
    if (applied_) return;
    // Set before the loop, so that a draw caused by showing a window does not start the loop
    // again, and a SetShowFlag called meanwhile takes effect at once.
    applied_ = true;
    for (std::size_t i = 0; i < kToolWindowCount; ++i)
        ApplyShowFlag(i);
}

void CXVekCamCtrl::ApplyShowFlag(std::size_t index) {
    if (!windows_) return;
    const bool show = showFlags_[index];
    ToolWindowFrame& frame = windows_->Frame(index);
    // Frame and panel are tested separately because either window can exist without the other. The
    // page is told in every case, so its own record of visibility agrees with the flag.
    if (frame.WindowExists()) frame.ShowWindow(show);
    ToolBarPanel& panel = windows_->Panel();
    if (panel.WindowExists()) panel.SetButtonChecked(index, show);
    frame.SetPageVisible(show);
}

std::int16_t CXVekCamCtrl::GetNumericProperty(const NumericProperty& property) const {
    return ToI2(this->*property.value);
}

void CXVekCamCtrl::SetNumericProperty(const NumericProperty& property, std::int16_t value) {
    // A row without a range skips this test. With one, a value outside it raises before the writer
    // runs, so nothing is stored or sent.
    if (property.range && !property.range->Contains(value)) {
        Raise(kCtlEInvalidPropertyValue, StringId::kInvalidInputParameter);
    }
    // The writer has stored the value and fired its event before it answers.
    RaiseOn(kCommandRefused, (this->*property.write)(value));
    SetModifiedFlag();
}

void CXVekCamCtrl::SetTextProperty(const TextProperty& property, const std::string& text) {
    const std::optional<int> index = property.options->IndexOf(text);
    if (!index) Raise(kCtlEInvalidPropertyValue, StringId::kInvalidInputParameter);
    // A text is written as its index: the text at index 3 does exactly what setting the index
    // property to 3 does, with the same range test, writer and error.
    SetNumericProperty(NumericPropertyOf(property.indexProperty), ToI2(*index));
}

std::string CXVekCamCtrl::GetUserIDProperty() {
    // The camera is asked every time; offline the text last stored is given.
    ReadUserID();
    return UserID;
}

void CXVekCamCtrl::SetUserIDProperty(const std::string& text) {
    // A user ID the library would refuse is refused before it is stored, since every
    // later WriteAll would fail on it.
    if (!VekK4IsSendableUserId(text.data(), text.size())) {
        // The limit is 18 bytes without control characters: a text of 19 bytes or one with a tab
        // (0x09) is refused, while the empty text passes.
        Raise(kCtlEInvalidPropertyValue, StringId::kInvalidInputParameter);
    }
    RaiseOn(kCommandRefused, WriteUserID(text));
    SetModifiedFlag();
}

// ---- Methods.

std::int16_t CXVekCamCtrl::GetMinMax(Range range, I2Out& min, I2Out& max) {
    // Both outputs are tested before either is set, so a call that lacks one leaves the other
    // untouched.
    if (!min.IsPresent() || !max.IsPresent()) {
        return ReportInvalidArgument(StringId::kInvalidInputParameterNull);
    }
    min.Set(ToI2(range.min));
    max.Set(ToI2(range.max));
    return 0;
}

std::int16_t CXVekCamCtrl::GetValidOption(const camif::OptionTable& options, std::int16_t index,
                                          TextOut& text) {
    // A missing output is reported ahead of a bad index, and either way the method returns -1
    // after the error event without setting the text.
    if (!text.IsPresent()) return ReportInvalidArgument(StringId::kInvalidInputParameterNull);
    if (!options.Contains(index)) return ReportInvalidArgument(StringId::kInvalidInputParameter);
    text.Set(std::string(options.TextAt(index)));
    return 0;
}

std::unique_ptr<ProgressWindow> CXVekCamCtrl::HeadlessProgress() {
    // There is no window with a cancel button here, so the search learns of a cancellation by
    // asking the prompt service through this callback.
    return std::make_unique<HeadlessProgressWindow>([this] { return prompts().CancelRequested(); });
}

std::int32_t CXVekCamCtrl::AutoSearchComPort(std::int16_t firstPort, std::int16_t lastPort,
                                             std::int16_t doShowProgress) {
    if (!IsSearchablePortRange(firstPort, lastPort)) {
        ReportInvalidArgument(StringId::kOnlyCom1To16);
        // A refused range returns 0 here and not the -1 of ReportInvalidArgument; the host learns
        // of the bad argument from the error event.
        return 0;
    }
    std::unique_ptr<ProgressWindow> window;
    if (doShowProgress != 0) window = progressWindowFactory_();
    // Reached with no window when the host wants no progress or when the factory returned null.
    // SearchComPort takes a reference, so it must get a window object in either case.
    if (!window) window = HeadlessProgress();
    return SearchComPort(*this, firstPort, lastPort, *window);
}

std::int16_t CXVekCamCtrl::GetMainWindowDefaultPosition(I2Out& x, I2Out& y) {
    // X and Y from one reading, as they were written together.
    const profile::ProfileSnapshot file{profile::ControlProfileFile()};
    // Unlike in GetMinMax, an output that is not present is skipped and the call still returns 0.
    // A stored number beyond 16 bits is clamped, so 40000 is given as 32767.
    if (x.IsPresent()) x.Set(ToI2(file.GetInt(kMainSection, kTopLeftXKey, kDefaultTopLeft)));
    if (y.IsPresent()) y.Set(ToI2(file.GetInt(kMainSection, kTopLeftYKey, kDefaultTopLeft)));
    return 0;
}

std::int16_t CXVekCamCtrl::SetMainWindowDefaultPosition(std::int16_t x, std::int16_t y) {
    const std::string xText = std::to_string(x);
    const std::string yText = std::to_string(y);
    // One write, so that the profile never holds X of one call and Y of another. Not
    // reported: the position is only the host's suggestion for its next start.
    static_cast<void>(profile::WritePrivateProfileStrings(
        {{kMainSection, kTopLeftXKey, xText}, {kMainSection, kTopLeftYKey, yText}},
        profile::ControlProfileFile()));
    return 0;
}

std::int16_t CXVekCamCtrl::WriteAllToFile(const std::string& fileName) {
    return ToI2(RaiseOn(kSettingsFileNotWritten, WriteSettingsFile(fileName)));
}

std::int16_t CXVekCamCtrl::ReadAllFromFile(const std::string& fileName) {
    // The file name is passed as the argument of the error message; WriteAllToFile raises its
    // message without one.
    return ToI2(RaiseOn(kNotASettingsFile, ReadSettingsFile(fileName), fileName));
}

bool CXVekCamCtrl::GetIsOnline() {
    // CheckOnline runs first, so the answer is the state after that test and not the one recorded
    // earlier.
    CheckOnline();
    return Online != 0;
}

std::int16_t CXVekCamCtrl::StoreSettings(std::int16_t area) {
    return ToI2(RaiseOn(kCommandRefused, StoreSettingsToArea(area)));
}

std::int16_t CXVekCamCtrl::GetIdentityText(int (CCamIf::*read)(std::string&), TextOut& text) {
    // A failed read leaves the text empty.
    std::string value;
    const int result = (this->*read)(value);
    // The camera is read even when the host passed no output, and the read's code is returned
    // rather than raised, so a caller must check the result to tell a failed read from an empty
    // text.
    if (text.IsPresent()) text.Set(std::move(value));
    return ToI2(result);
}

std::int16_t CXVekCamCtrl::GetFirmwareVersion() {
    // The read's result is not passed on: the host gets the stored number as it stands afterwards,
    // clamped to 16 bits. GetEEPROMCurrentAreaNo works the same way.
    ReadFirmwareVersion();
    return ToI2(FirmwareVersion);
}

std::int16_t CXVekCamCtrl::WriteCameraDataToFile(const std::string& fileName) {
    try {
        // Two kinds of failure meet here: a refused camera command arrives as a result code and
        // goes through RaiseOn, while a file problem arrives as a FileError and is raised as a
        // path or file access error.
        return ToI2(RaiseOn(kCommandRefused, WriteCameraDataReport(fileName)));
    } catch (const platform::FileError& error) {
        ThrowError(automation::kCtlEPathFileAccessError, error.what());
    }
}

std::int16_t CXVekCamCtrl::GetEEPROMCurrentAreaNo() {
    ReadEEPROMCurrentArea();
    return ToI2(EEPROMCurrentArea);
}

std::int16_t CXVekCamCtrl::SetWindowPosTopBottom(std::int32_t alwaysOnTop) {
    // Without a user interface there are no tool windows to re-create, and the
    // connection is left as it is.
    if (!windows_) return 0;
    // Read before Disconnect, which changes the connection state that this value has to survive.
    const bool wasSynchronized = Synchronized != 0;
    Disconnect();
    for (std::size_t i = 0; i < kToolWindowCount; ++i) {
        ToolWindowFrame& frame = windows_->Frame(i);
        if (!frame.WindowExists()) continue;
        // The frame must still exist for the flag to hide it, so this comes before DestroyWindow.
        // It also writes "0" to the profile, so the re-created windows start hidden. A frame
        // without a window was skipped above and keeps its flag.
        SetShowFlag(i, false);
        frame.DestroyWindow();
    }
    // The pages initialise again; the Communication page reconnects on the profile's
    // port.
    CreateToolWindows(alwaysOnTop != 0);
    // The camera has not received anything since it was synchronised, so it still is,
    // but only when the reconnect found it: an off-line camera is never synchronised.
    OnSynchronizedStatusChanged(wasSynchronized && Online != 0 ? 1 : 0);
    return 0;
}

void CXVekCamCtrl::AboutBox() {
    // Goes through the show flag instead of the frame, so the tool bar button, the profile entry
    // and the ShowAboutWnd property agree with the window.
    SetShowFlag(ToolWindow::kAbout, true);
}

// ---- Hooks.

bool CXVekCamCtrl::PageWindowExists(ToolWindow window) const {
    // Pages attached without windows have no window to wait for.
    return !windows_ || windows_->Frame(static_cast<std::size_t>(window)).WindowExists();
}

// The three page lookups give null when the page's window does not exist or no page is attached,
// so callers must test the result each time. Do not keep the pointer across FireEvent, since a
// handler can destroy the windows.
CameraControlPageView* CXVekCamCtrl::CameraControlPage() const {
    return PageWindowExists(ToolWindow::kCameraControl) ? pages_.cameraControl : nullptr;
}

CommunicationPageView* CXVekCamCtrl::CommunicationPage() const {
    return PageWindowExists(ToolWindow::kCommunication) ? pages_.communication : nullptr;
}

AboutPageView* CXVekCamCtrl::AboutPage() const {
    return PageWindowExists(ToolWindow::kAbout) ? pages_.about : nullptr;
}

void CXVekCamCtrl::OnOnlineStatusChanged(int online) {
    if (auto* page = CommunicationPage()) page->ShowOnlineState(online != 0);
    FireEvent(event::kOnlineStatusChanged);
    // Looked up after the event and not before it, because the host's handler may have closed or
    // re-created the windows meanwhile.
    if (auto* page = CameraControlPage()) page->ShowOnlineState(online != 0);
    if (auto* page = AboutPage()) page->ShowOnlineState(online != 0);
}

void CXVekCamCtrl::OnSynchronizedStatusChanged(int synchronized) {
    // The base class handles the change first, then the page, and the event comes last, so the
    // host's handler runs when both are done.
    CCamIf::OnSynchronizedStatusChanged(synchronized);
    if (auto* page = CommunicationPage()) page->ShowSynchronizedStatus(synchronized != 0);
    FireEvent(event::kSynchronizedStatusChanged);
}

void CXVekCamCtrl::OnSendingToCamStatusChanged(int sending) {
    CCamIf::OnSendingToCamStatusChanged(sending);
    // The activity indicator follows only while its window is shown.
    CommunicationPageView* communication = CommunicationPage();
    if (communication && ShowFlag(ToolWindow::kCommunication)) {
        communication->ShowSendingStatus(sending != 0);
    }
    // Fired whether or not the indicator was updated, so a host can follow the transfer while the
    // Communication window is hidden.
    FireEvent(event::kSendingToCamStatusChanged);
}

void CXVekCamCtrl::OnReceiveFromCamStatusChanged(int receiving) {
    CCamIf::OnReceiveFromCamStatusChanged(receiving);
    CommunicationPageView* communication = CommunicationPage();
    if (communication && ShowFlag(ToolWindow::kCommunication)) {
        communication->ShowReceivingStatus(receiving != 0);
    }
    FireEvent(event::kReceiveFromCamStatusChanged);
}

void CXVekCamCtrl::OnComPortChanged() {
    if (auto* page = CommunicationPage()) page->ShowComPort(ComPort);
    FireEvent(event::kComPortChanged);
}

void CXVekCamCtrl::AnnounceSetting(CameraSetting setting) {
    const SettingAnnouncement& announcement = AnnouncementOf(setting);
    // The page is updated from the control's stored members, so a writer must have stored the new
    // value before it announces the setting. The event follows even when no page is there.
    if (auto* page = CameraControlPage()) announcement.updatePage(*page, *this);
    FireEvent(announcement.event);
}

void CXVekCamCtrl::OnUserIDChanged() {
    if (auto* page = AboutPage()) page->ShowUserID(UserID);
    FireEvent(event::kUserIDChanged);
}

void CXVekCamCtrl::OnCameraIDChanged() {
    // The page alone is told of a new camera ID. Unlike the user ID it fires no event, and the
    // same holds for the model name and the EEPROM area below.
    if (auto* page = AboutPage()) page->ShowCameraID(CameraID);
}

void CXVekCamCtrl::OnModelNameChanged() {
    if (auto* page = AboutPage()) page->ShowModelName(ModelName);
}

void CXVekCamCtrl::OnEEPROMCurrentAreaChanged() {
    if (auto* page = CommunicationPage()) page->ShowEEPROMCurrentArea(EEPROMCurrentArea);
}

void CXVekCamCtrl::OnControlToolMessage(std::string text) {
    // Without a Communication page the message is dropped; it is not kept for a page created
    // later.
    if (auto* page = CommunicationPage()) page->AddControlToolMessage(std::move(text));
}

}  // namespace xvekk4
