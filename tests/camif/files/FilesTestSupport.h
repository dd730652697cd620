// Shared helpers of the settings-file and report tests: the parameter set of a
// RecordingCamIf as data, fixtures in tests/data/, and a file-size limit
// that makes writes fail part way.
#pragma once

#include <array>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include <sys/resource.h>

#include "camif/CameraSetting.h"
#include "comm/VekK4Comm.h"
#include "tests/camif/RecordingCamIf.h"
#include "tests/support/FileHelpers.h"

namespace k4test {

// One setting: the member that holds it, its offline writer and its camera command.
struct SettingAccess {
    CameraSetting setting;
    const char* name;
    int CCamIf::*member;
    int (CCamIf::*write)(int);
    CameraCommand command;
};

inline const std::array<SettingAccess, kCameraSettingCount> kSettingAccess{{
    {CameraSetting::kShutterSpeed, "ShutterSpeedIndex", &RecordingCamIf::ShutterSpeedIndex,
     &CCamIf::WriteShutterSpeed, VEKK4_CMD_SHUTTER_SPEED},
    {CameraSetting::kTriggerType, "TriggerTypeIndex", &RecordingCamIf::TriggerTypeIndex,
     &CCamIf::WriteTriggerType, VEKK4_CMD_TRIGGER_TYPE},
    {CameraSetting::kPartialScan, "PartialScanIndex", &RecordingCamIf::PartialScanIndex,
     &CCamIf::WritePartialScan, VEKK4_CMD_PARTIAL_SCAN},
    {CameraSetting::kBinning, "BinningIndex", &RecordingCamIf::BinningIndex, &CCamIf::WriteBinning,
     VEKK4_CMD_BINNING},
    {CameraSetting::kTriggerPolarity, "TriggerPolarity", &RecordingCamIf::TriggerPolarity,
     &CCamIf::WriteTriggerPolarity, VEKK4_CMD_TRIGGER_POLARITY},
    {CameraSetting::kWENPolarity, "WENPolarity", &RecordingCamIf::WENPolarity,
     &CCamIf::WriteWENPolarity, VEKK4_CMD_WEN_POLARITY},
    {CameraSetting::kEENWEN, "EENWEN", &RecordingCamIf::EENWEN, &CCamIf::WriteEENWEN,
     VEKK4_CMD_EEN_WEN},
    {CameraSetting::kRearPotSelect, "RearPotSelect", &RecordingCamIf::RearPotSelect,
     &CCamIf::WriteRearPotSelect, VEKK4_CMD_REAR_POT_SELECT},
    {CameraSetting::kGamma, "Gamma", &RecordingCamIf::Gamma, &CCamIf::WriteGamma, VEKK4_CMD_GAMMA},
    {CameraSetting::kAGCLevel, "AGCLevel", &RecordingCamIf::AGCLevel, &CCamIf::WriteAGCLevel,
     VEKK4_CMD_AGC_LEVEL},
    {CameraSetting::kWhiteClip, "WhiteClip", &RecordingCamIf::WhiteClip, &CCamIf::WriteWhiteClip,
     VEKK4_CMD_WHITE_CLIP},
    {CameraSetting::kBlackLevel, "BlackLevel", &RecordingCamIf::BlackLevel,
     &CCamIf::WriteBlackLevel, VEKK4_CMD_BLACK_LEVEL},
    {CameraSetting::kManualGainLevel, "ManualGainLevel", &RecordingCamIf::ManualGainLevel,
     &CCamIf::WriteManualGainLevel, VEKK4_CMD_MANUAL_GAIN_LEVEL},
    {CameraSetting::kShutterMode, "ShutterMode", &RecordingCamIf::ShutterMode,
     &CCamIf::WriteShutterMode, VEKK4_CMD_SHUTTER_MODE},
    {CameraSetting::kProgrammableExposure, "ProgrammableExposure",
     &RecordingCamIf::ProgrammableExposure, &CCamIf::WriteProgrammableExposure,
     VEKK4_CMD_PROGRAMMABLE_EXPOSURE},
    {CameraSetting::kGainControl, "GainControl", &RecordingCamIf::GainControl,
     &CCamIf::WriteGainControl, VEKK4_CMD_GAIN_CONTROL},
    {CameraSetting::kHDSynchronous, "HDSynchronous", &RecordingCamIf::HDSynchronous,
     &CCamIf::WriteHDSynchronous, VEKK4_CMD_HD_SYNCHRONOUS},
    {CameraSetting::kSyncSignalOutput, "SyncSignalOutput", &RecordingCamIf::SyncSignalOutput,
     &CCamIf::WriteSyncSignalOutput, VEKK4_CMD_SYNC_SIGNAL_OUTPUT},
    {CameraSetting::kPixelClockOut, "PixelClockOut", &RecordingCamIf::PixelClockOut,
     &CCamIf::WritePixelClockOut, VEKK4_CMD_PIXEL_CLOCK_OUT},
}};

inline const SettingAccess& AccessOf(CameraSetting setting) {
    return kSettingAccess[static_cast<std::size_t>(setting)];
}

// A value for every setting, indexed by CameraSetting.
using SettingValues = std::array<int, kCameraSettingCount>;

// Stores the values through the writers (offline: nothing is sent) and forgets the
// hook calls that made.
inline void Assign(RecordingCamIf& cam, const SettingValues& values) {
    for (const SettingAccess& access : kSettingAccess) {
        (cam.*access.write)(values[static_cast<std::size_t>(access.setting)]);
    }
    cam.Clear();
}

inline SettingValues ValuesOf(const RecordingCamIf& cam) {
    SettingValues values{};
    for (const SettingAccess& access : kSettingAccess) {
        values[static_cast<std::size_t>(access.setting)] = cam.*access.member;
    }
    return values;
}

// Every parameter member by name, the four option texts included, so that a failed
// comparison names the member.
inline std::map<std::string, std::string> Members(const RecordingCamIf& cam) {
    std::map<std::string, std::string> members;
    for (const SettingAccess& access : kSettingAccess) {
        members[access.name] = std::to_string(cam.*access.member);
    }
    members["ShutterSpeedStr"] = cam.ShutterSpeedStr;
    members["TriggerTypeStr"] = cam.TriggerTypeStr;
    members["PartialScanStr"] = cam.PartialScanStr;
    members["BinningStr"] = cam.BinningStr;
    return members;
}

// The members of an object that holds `values`.
inline std::map<std::string, std::string> MembersHolding(const SettingValues& values) {
    RecordingCamIf reference;
    Assign(reference, values);
    return Members(reference);
}

// A fixture of tests/data/.
std::filesystem::path DataFile(const std::string& name);

// Lowers the soft file-size limit of the process for its lifetime, with SIGXFSZ
// ignored, so that a write beyond `bytes` fails with EFBIG instead of killing us.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

}  // namespace k4test
