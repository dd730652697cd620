// CXVekCamCtrl: the XVekK4 control. It offers the camera interface CCamIf to its host
// through the dispatch interface _DXVekK4 (XVekK4TypeLib.h) and turns every hook of
// CCamIf into a page update of its tool windows and an event of _DXVekK4Events.
//
// Hosts call it through Invoke; the members below are those that the control's own
// parts (tool windows, pages) use besides. Single-threaded; a sink may call back into
// the control from an event, and such a call runs nested in the operation that fired.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camif/CCamIf.h"
#include "camif/CameraSetting.h"
#include "camif/OptionTables.h"
#include "control/ControlWindows.h"
#include "control/PortSearch.h"
#include "control/ToolWindowPages.h"
#include "platform/automation/ControlBase.h"
#include "resources/StringTable.h"

namespace xvekk4 {

// The tool windows, by the index of their show flag.
enum class ToolWindow : std::uint8_t { kCameraControl = 0, kCommunication = 1, kAbout = 2 };
inline constexpr std::size_t kToolWindowCount = 3;
// The commands of the toolbar buttons, by the same index.
inline constexpr int kToolWindowCommands[kToolWindowCount] = {32771, 32784, 32785};

// The control's description: interfaces, predefined strings, persisted version. Made on
// first use, so that a control created while other files' globals are still being
// initialised finds it complete.
const automation::ControlDescription& XVekK4ControlDescription();

class CXVekCamCtrl : public automation::ControlBase, public CCamIf {
public:
    // `prompts` shows the stock Error event's message box and must outlive the
    // control. The control starts offline with every show flag false and without a
    // user interface: nothing connects until a host asks.
    explicit CXVekCamCtrl(automation::PromptService& prompts);
    // Destroys the windows, then closes the camera's port; fires no event and writes
    // nothing to the profile.
    ~CXVekCamCtrl() override;

    // Both bases connect: an event sink here, the camera there.
    using automation::ControlBase::Connect;
    using automation::ControlBase::Disconnect;
    using CCamIf::Connect;
    using CCamIf::Disconnect;

    // Pages without tool windows, updated as long as they stay attached, until the
    // control has windows of its own (AttachWindows): from then on every page, attached
    // before or after, is updated only while its tool window exists.
    void AttachPages(ToolWindowPages pages) noexcept { pages_ = pages; }
    // Makes the windows of AutoSearchComPort's progress display; without one, the
    // display is headless.
    void SetProgressWindowFactory(ProgressWindowFactory factory);

    // ---- Lifecycle of the full control (with its user interface).

    // Completes the construction of a control with a user interface: takes its pages
    // and progress windows, and creates its tool windows hidden and not top-most, in
    // the order Camera Control, About, Communication. Each page initialises itself:
    // it sets its show flag from the profile, the Camera Control page restores the
    // settings, the Communication page connects on the profile's port. Once only.
    void AttachWindows(std::unique_ptr<ControlWindows> windows);
    bool HasWindows() const noexcept { return windows_ != nullptr; }
    ControlWindows* windows() const noexcept { return windows_.get(); }

    // The control's own window was created: creates the panel, gives its buttons the
    // show flags, installs the message hook and applies the show flags the first
    // time. 0, or -1 when the panel cannot be created (nothing else is done then).
    int OnCreate();
    // The control's window goes: removes the message hook and the panel's window.
    void OnDestroy();
    // Draws into `bounds`: applies the show flags the first time; with the panel's
    // window, sizes it to the bounds and gives nothing to paint, without it the
    // design-time picture to paint.
    std::optional<DesignTimePicture> OnDraw(PixelRect bounds);
    // A toolbar command: toggles the show flag of its tool window. False for a
    // command that is not one of kToolWindowCommands.
    bool OnCommand(int commandId);

    bool ShowFlag(ToolWindow window) const noexcept {
        return showFlags_[static_cast<std::size_t>(window)];
    }
    // Whether the show flags have reached the tool windows (first window creation or
    // first drawing); from then on every show flag set shows or hides its window.
    bool ShowFlagsApplied() const noexcept { return applied_; }

    // ---- The hooks of CCamIf, in slot order.
    void OnOnlineStatusChanged(int online) override;
    void OnSynchronizedStatusChanged(int synchronized) override;
    void OnSendingToCamStatusChanged(int sending) override;
    void OnReceiveFromCamStatusChanged(int receiving) override;
    void OnComPortChanged() override;
    void OnShutterSpeedChanged() override { AnnounceSetting(CameraSetting::kShutterSpeed); }
    void OnTriggerTypeChanged() override { AnnounceSetting(CameraSetting::kTriggerType); }
    void OnTriggerPolarityChanged() override { AnnounceSetting(CameraSetting::kTriggerPolarity); }
    void OnWENPolarityChanged() override { AnnounceSetting(CameraSetting::kWENPolarity); }
    void OnEENWENChanged() override { AnnounceSetting(CameraSetting::kEENWEN); }
    void OnShutterModeChanged() override { AnnounceSetting(CameraSetting::kShutterMode); }
    void OnProgrammableExposureChanged() override {
        AnnounceSetting(CameraSetting::kProgrammableExposure);
    }
    void OnGainControlChanged() override { AnnounceSetting(CameraSetting::kGainControl); }
    void OnHDSynchronousChanged() override { AnnounceSetting(CameraSetting::kHDSynchronous); }
    void OnSyncSignalOutputChanged() override { AnnounceSetting(CameraSetting::kSyncSignalOutput); }
    void OnPixelClockOutChanged() override { AnnounceSetting(CameraSetting::kPixelClockOut); }
    void OnPartialScanChanged() override { AnnounceSetting(CameraSetting::kPartialScan); }
    void OnBinningChanged() override { AnnounceSetting(CameraSetting::kBinning); }
    void OnWhiteClipChanged() override { AnnounceSetting(CameraSetting::kWhiteClip); }
    void OnBlackLevelChanged() override { AnnounceSetting(CameraSetting::kBlackLevel); }
    void OnManualGainLevelChanged() override { AnnounceSetting(CameraSetting::kManualGainLevel); }
    void OnRearPotSelectChanged() override { AnnounceSetting(CameraSetting::kRearPotSelect); }
    void OnGammaChanged() override { AnnounceSetting(CameraSetting::kGamma); }
    void OnAGCLevelChanged() override { AnnounceSetting(CameraSetting::kAGCLevel); }
    void OnUserIDChanged() override;
    void OnCameraIDChanged() override;
    void OnModelNameChanged() override;
    void OnEEPROMCurrentAreaChanged() override;
    void OnControlToolMessage(std::string text) override;

private:
    using I2Out = automation::OutParam<std::int16_t>;
    using TextOut = automation::OutParam<std::string>;

    using Range = camif::ValueRange;
    // A numeric camera property: its range (none: any value passes on) and CCamIf's
    // member and writer.
    struct NumericProperty {
        automation::DispId dispid;
        std::optional<Range> range;
        int CCamIf::*value;
        int (CCamIf::*write)(int);
    };
    // A text property: the option table that names the values of an index property.
    struct TextProperty {
        automation::DispId dispid;
        const camif::OptionTable* options;
        automation::DispId indexProperty;
        std::string CCamIf::*text;
    };
    // What a change of a setting shows and fires.
    struct SettingAnnouncement {
        CameraSetting setting;
        automation::DispId event;
        void (*updatePage)(CameraControlPageView& page, const CXVekCamCtrl& control);
    };
    // A result code of CCamIf that a member raises as an automation error.
    struct ResultError {
        int result;
        automation::HResult status;
        resources::StringId message;
    };
    static constexpr ResultError kCommandRefused{VEKK4_NOT_ACKNOWLEDGED,
                                                 automation::kCtlEDeviceIoError,
                                                 resources::StringId::kUnknownCommand};
    static constexpr ResultError kSettingsFileNotWritten{camif::kSettingsFileNotWritten,
                                                         automation::kCtlEInvalidPropertyValue,
                                                         resources::StringId::kErrorWritingToFile};
    static constexpr ResultError kNotASettingsFile{camif::kNotASettingsFile,
                                                   automation::kCtlEInvalidPropertyValue,
                                                   resources::StringId::kNotAValidIniFile};

    static std::span<const NumericProperty> NumericProperties();
    static const NumericProperty& NumericPropertyOf(automation::DispId dispid);
    static std::span<const TextProperty> TextProperties();
    static const SettingAnnouncement& AnnouncementOf(CameraSetting setting);

    static std::vector<automation::Binding> Bindings(CXVekCamCtrl& self);
    static void BindProperties(CXVekCamCtrl& self, std::vector<automation::Binding>& bindings);
    static void BindMethods(CXVekCamCtrl& self, std::vector<automation::Binding>& bindings);

    // ---- Errors: the one place that makes automation errors and error events.
    [[noreturn]] void Raise(automation::HResult status, resources::StringId message,
                            std::string_view argument = {}) const;
    // Raises `error` when `result` is its code; otherwise hands the result back.
    int RaiseOn(const ResultError& error, int result, std::string_view argument = {}) const;
    // Raises the failed connect of ComPort, with a line that names the cause as the
    // platform sees it (held by another program, no such device, no permission).
    [[noreturn]] void RaiseCameraNotFound() const;
    // Fires the stock Error event for an invalid argument of a method and gives
    // VEKK4_INVALID_ARGUMENT.
    std::int16_t ReportInvalidArgument(resources::StringId message);

    // ---- Properties.
    std::int16_t GetComPort() const;
    void SetComPort(std::int16_t port);
    void SetShowFlag(ToolWindow window, bool show);
    void SetShowFlag(std::size_t index, bool show) {
        SetShowFlag(static_cast<ToolWindow>(index), show);
    }
    void ApplyShowFlag(std::size_t index);
    void ApplyShowFlagsOnce();
    void CreateToolWindows(bool alwaysOnTop);
    std::int16_t GetNumericProperty(const NumericProperty& property) const;
    void SetNumericProperty(const NumericProperty& property, std::int16_t value);
    void SetTextProperty(const TextProperty& property, const std::string& text);
    std::string GetUserIDProperty();
    void SetUserIDProperty(const std::string& text);

    // ---- Methods.
    std::int16_t GetMinMax(Range range, I2Out& min, I2Out& max);
    std::int16_t GetValidOption(const camif::OptionTable& options, std::int16_t index,
                                TextOut& text);
    std::int32_t AutoSearchComPort(std::int16_t firstPort, std::int16_t lastPort,
                                   std::int16_t doShowProgress);
    // The search's window without display, cancelled through the prompt service.
    std::unique_ptr<ProgressWindow> HeadlessProgress();
    std::int16_t GetMainWindowDefaultPosition(I2Out& x, I2Out& y);
    std::int16_t SetMainWindowDefaultPosition(std::int16_t x, std::int16_t y);
    std::int16_t WriteAllToFile(const std::string& fileName);
    std::int16_t ReadAllFromFile(const std::string& fileName);
    bool GetIsOnline();
    std::int16_t StoreSettings(std::int16_t area);
    std::int16_t GetIdentityText(int (CCamIf::*read)(std::string&), TextOut& text);
    std::int16_t GetFirmwareVersion();
    std::int16_t WriteCameraDataToFile(const std::string& fileName);
    std::int16_t GetEEPROMCurrentAreaNo();
    std::int16_t SetWindowPosTopBottom(std::int32_t alwaysOnTop);
    void AboutBox();

    // ---- Hooks.
    void AnnounceSetting(CameraSetting setting);
    // The display operations of a page while its window exists; null otherwise.
    bool PageWindowExists(ToolWindow window) const;
    CameraControlPageView* CameraControlPage() const;
    CommunicationPageView* CommunicationPage() const;
    AboutPageView* AboutPage() const;

    std::array<bool, kToolWindowCount> showFlags_{};
    bool applied_ = false;
    ToolWindowPages pages_;
    ProgressWindowFactory progressWindowFactory_;
    // Last member: its windows and pages go before anything they reach.
    std::unique_ptr<ControlWindows> windows_;
};

}  // namespace xvekk4
