// CCamIf: the host's copy of the camera's settings and everything that moves them
// between the host, the camera (through VekK4Comm) and settings files.
//
// Values are stored before the camera is asked, so a failed write leaves the new
// value in place. Every change is reported through one of the 29 virtual hooks,
// synchronously, from inside the operation that causes it; an owner may call back
// into the object from a hook. Results are the library's codes (VekK4Result of
// VekK4Comm.h) plus the two of the settings file below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "camif/CameraSetting.h"
#include "comm/VekK4Comm.h"

namespace camif {

// The settings file's result codes, beside the library's.
inline constexpr int kSettingsFileNotWritten = -9;
inline constexpr int kNotASettingsFile = -11;

struct IdentityTextQuery;

}  // namespace camif

class CCamIf {
public:
    CCamIf() = default;
    // Disconnects; the hooks that run then are this class's own versions.
    virtual ~CCamIf();
    // A copy would close the shared port in its destructor.
    CCamIf(const CCamIf&) = delete;
    CCamIf& operator=(const CCamIf&) = delete;

    // ---- Hooks, in slot order. The base versions do nothing, except the three
    // that store their status flag (overrides call them first).
    virtual void OnOnlineStatusChanged(int online);
    virtual void OnSynchronizedStatusChanged(int synchronized);
    virtual void OnSendingToCamStatusChanged(int sending);
    virtual void OnReceiveFromCamStatusChanged(int receiving);
    virtual void OnComPortChanged();
    virtual void OnShutterSpeedChanged();
    virtual void OnTriggerTypeChanged();
    virtual void OnTriggerPolarityChanged();
    virtual void OnWENPolarityChanged();
    virtual void OnEENWENChanged();
    virtual void OnShutterModeChanged();
    virtual void OnProgrammableExposureChanged();
    virtual void OnGainControlChanged();
    virtual void OnHDSynchronousChanged();
    virtual void OnSyncSignalOutputChanged();
    virtual void OnPixelClockOutChanged();
    virtual void OnPartialScanChanged();
    virtual void OnBinningChanged();
    virtual void OnWhiteClipChanged();
    virtual void OnBlackLevelChanged();
    virtual void OnManualGainLevelChanged();
    virtual void OnRearPotSelectChanged();
    virtual void OnGammaChanged();
    virtual void OnAGCLevelChanged();
    virtual void OnUserIDChanged();
    virtual void OnCameraIDChanged();
    virtual void OnModelNameChanged();
    virtual void OnEEPROMCurrentAreaChanged();
    virtual void OnControlToolMessage(std::string text);

    // ---- Connection.
    // Connects on COM1..COM16 (VEKK4_INVALID_ARGUMENT outside) and probes the camera; the probe's
    // code on failure, after which the object is offline.
    int Connect(int port);
    // The port recorded by the last Connect, which a hook may have made to another port.
    int CurrentComPort() const noexcept { return ComPort; }
    // VEKK4_NOT_CONNECTED when offline; otherwise the library's close result, offline
    // in any case.
    int Disconnect();
    // Probes with a shutter-speed query; goes offline when the camera does not answer.
    int CheckOnline();
    // Builds the command-log text of one exchange and hands it to OnControlToolMessage.
    // value NoNumber when the exchange carries valueText.
    enum class ExchangeDirection : std::uint8_t { kRead, kWrite };
    void ReportExchange(ExchangeDirection direction, std::string_view mnemonic, int value,
                        std::string_view valueText, int result);

    // ---- Single settings. Reads query the camera; writes store, report, then send
    // when online (VEKK4_NOT_CONNECTED otherwise). The list-valued writes refuse values
    // outside their option table with VEKK4_INVALID_ARGUMENT, storing nothing.
    int ReadShutterSpeed() { return ReadSetting(CameraSetting::kShutterSpeed); }
    int ReadTriggerType() { return ReadSetting(CameraSetting::kTriggerType); }
    int ReadPartialScan() { return ReadSetting(CameraSetting::kPartialScan); }
    int ReadBinning() { return ReadSetting(CameraSetting::kBinning); }
    int ReadTriggerPolarity() { return ReadSetting(CameraSetting::kTriggerPolarity); }
    int ReadWENPolarity() { return ReadSetting(CameraSetting::kWENPolarity); }
    int ReadEENWEN() { return ReadSetting(CameraSetting::kEENWEN); }
    int ReadRearPotSelect() { return ReadSetting(CameraSetting::kRearPotSelect); }
    int ReadGamma() { return ReadSetting(CameraSetting::kGamma); }
    int ReadAGCLevel() { return ReadSetting(CameraSetting::kAGCLevel); }
    int ReadWhiteClip() { return ReadSetting(CameraSetting::kWhiteClip); }
    int ReadBlackLevel() { return ReadSetting(CameraSetting::kBlackLevel); }
    int ReadManualGainLevel() { return ReadSetting(CameraSetting::kManualGainLevel); }
    int ReadShutterMode() { return ReadSetting(CameraSetting::kShutterMode); }
    int ReadProgrammableExposure() { return ReadSetting(CameraSetting::kProgrammableExposure); }
    int ReadGainControl() { return ReadSetting(CameraSetting::kGainControl); }
    int ReadHDSynchronous() { return ReadSetting(CameraSetting::kHDSynchronous); }
    int ReadSyncSignalOutput() { return ReadSetting(CameraSetting::kSyncSignalOutput); }
    int ReadPixelClockOut() { return ReadSetting(CameraSetting::kPixelClockOut); }

    int WriteShutterSpeed(int v) { return WriteSetting(CameraSetting::kShutterSpeed, v); }
    int WriteTriggerType(int v) { return WriteSetting(CameraSetting::kTriggerType, v); }
    int WritePartialScan(int v) { return WriteSetting(CameraSetting::kPartialScan, v); }
    int WriteBinning(int v) { return WriteSetting(CameraSetting::kBinning, v); }
    int WriteTriggerPolarity(int v) { return WriteSetting(CameraSetting::kTriggerPolarity, v); }
    int WriteWENPolarity(int v) { return WriteSetting(CameraSetting::kWENPolarity, v); }
    int WriteEENWEN(int v) { return WriteSetting(CameraSetting::kEENWEN, v); }
    int WriteRearPotSelect(int v) { return WriteSetting(CameraSetting::kRearPotSelect, v); }
    int WriteGamma(int v) { return WriteSetting(CameraSetting::kGamma, v); }
    int WriteAGCLevel(int v) { return WriteSetting(CameraSetting::kAGCLevel, v); }
    int WriteWhiteClip(int v) { return WriteSetting(CameraSetting::kWhiteClip, v); }
    int WriteBlackLevel(int v) { return WriteSetting(CameraSetting::kBlackLevel, v); }
    int WriteManualGainLevel(int v) { return WriteSetting(CameraSetting::kManualGainLevel, v); }
    int WriteShutterMode(int v) { return WriteSetting(CameraSetting::kShutterMode, v); }
    int WriteProgrammableExposure(int v) {
        return WriteSetting(CameraSetting::kProgrammableExposure, v);
    }
    int WriteGainControl(int v) { return WriteSetting(CameraSetting::kGainControl, v); }
    int WriteHDSynchronous(int v) { return WriteSetting(CameraSetting::kHDSynchronous, v); }
    int WriteSyncSignalOutput(int v) { return WriteSetting(CameraSetting::kSyncSignalOutput, v); }
    int WritePixelClockOut(int v) { return WriteSetting(CameraSetting::kPixelClockOut, v); }

    // ---- The whole set, settings areas and identity.
    // Every read (or write) in the fixed order; a failure does not stop the sequence.
    // The code of the last failed step, or 0 and Synchronized set.
    int ReadAll();
    int WriteAll();
    // Area 0 is the factory settings, 1..3 the user areas; passed on unchecked.
    int StoreSettingsToArea(int area);
    // Loads the area, then returns the result of the ReadAll that follows.
    int LoadSettingsFromArea(int area);
    int ReadEEPROMCurrentArea();
    int ReadFirmwareVersion();
    // On success `text` also receives the camera's text; on failure it is untouched.
    int ReadCameraID(std::string& text);
    int ReadModelName(std::string& text);
    int ReadUserID();
    int WriteUserID(std::string text);

    // ---- Files.
    // Writes the twenty keys of a settings file in one atomic write: 0, or
    // kSettingsFileNotWritten.
    int WriteSettingsFile(const std::string& path);
    // Reads a settings file into the members, then writes them all to the camera when
    // online or reports every setting changed when offline: 0, kNotASettingsFile when
    // the file is not a valid RM-K4 settings file, or WriteAll's code.
    int ReadSettingsFile(const std::string& path);
    // Writes the camera data report (identity, current settings and the four settings
    // areas) and restores the camera with WriteAll. Throws platform::FileError when the
    // file cannot be created or written (the camera is restored first).
    int WriteCameraDataReport(const std::string& path);

    // Camera ID, model name and user ID exist on firmware 131 and later.
    static constexpr int kFirstFirmwareWithIdentity = 131;
    static constexpr int kFirstPort = 1;
    static constexpr int kLastPort = 16;

protected:
    // ---- The parameter set, in declaration order, with its initial values.
    static constexpr int NoNumber = -99999;
    int Online = 0;
    int Synchronized = 0;
    int Sending = 0;
    int Receiving = 0;
    int ComPort = 0;
    int ShutterSpeedIndex = 0;
    std::string ShutterSpeedStr = "OFF";
    int TriggerTypeIndex = 0;
    std::string TriggerTypeStr = "Normal";
    int TriggerPolarity = 0;
    int WENPolarity = 0;
    int EENWEN = 0;
    int HDSynchronous = 0;
    int ShutterMode = 0;
    int ProgrammableExposure = 0;
    int GainControl = 0;
    int RearPotSelect = 0;
    int SyncSignalOutput = 0;
    int PixelClockOut = 0;
    int Gamma = 0;
    int PartialScanIndex = 0;
    std::string PartialScanStr = "Full Frame";
    int BinningIndex = 0;
    std::string BinningStr = "Binning OFF";
    int WhiteClip = 0;
    int BlackLevel = 0;
    int ManualGainLevel = 0;
    int AGCLevel = 0;
    std::string UserID;
    std::string ModelName;
    std::string CameraID;
    int FirmwareVersion = 0;
    int EEPROMCurrentArea = 0;

private:
    struct SettingRow;
    static const SettingRow& RowOf(CameraSetting setting);
    int& ValueOf(CameraSetting setting);

    int ReadSetting(CameraSetting setting);
    int WriteSetting(CameraSetting setting, int value);
    // Stores a value (and the text of a list index) without hook or exchange.
    void StoreSetting(CameraSetting setting, int value);
    void NotifySettingChanged(CameraSetting setting);
    // The identity-text reads share one shape; `store` receives the text on success.
    int ReadIdentityText(const camif::IdentityTextQuery& query, std::string& store,
                         void (CCamIf::*hook)(), std::string* copyOut);
    bool HasIdentityTexts() const { return FirmwareVersion >= kFirstFirmwareWithIdentity; }

    // Whether a Connect has begun since `generation` was taken: a hook connected on its
    // own, and that connection and its result replace the running operation's.
    bool ConnectedSince(unsigned generation) const noexcept {
        return generation != connectGeneration_;
    }

    // Counts Connect calls, so that a Connect can tell when a hook connected on its own.
    unsigned connectGeneration_ = 0;
    int lastConnectResult_ = 0;
};
