// The nineteen adjustable camera settings that CCamIf holds and exchanges.
#pragma once

enum class CameraSetting {
    kShutterSpeed,
    kTriggerType,
    kPartialScan,
    kBinning,
    kTriggerPolarity,
    kWENPolarity,
    kEENWEN,
    kRearPotSelect,
    kGamma,
    kAGCLevel,
    kWhiteClip,
    kBlackLevel,
    kManualGainLevel,
    kShutterMode,
    kProgrammableExposure,
    kGainControl,
    kHDSynchronous,
    kSyncSignalOutput,
    kPixelClockOut,
};

inline constexpr int kCameraSettingCount = 19;
