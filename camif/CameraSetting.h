// The nineteen adjustable camera settings that CCamIf holds and exchanges, and the
// values each one takes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "camif/OptionTables.h"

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

namespace camif {

// Inclusive bounds of a number.
struct ValueRange {
    int min;
    int max;
    constexpr bool Contains(int value) const { return value >= min && value <= max; }
};

// The values of a setting: the option table of a list-valued one, whose value is an
// index into it, and the range of its values where it has one (a list's indexes).
struct SettingValues {
    CameraSetting setting;
    const OptionTable* options;
    std::optional<ValueRange> range;
};

constexpr ValueRange IndexRangeOf(const OptionTable& options) {
    return {0, options.size() - 1};
}

inline constexpr ValueRange kLevelRange{0, 255};

// In the order of CameraSetting.
inline constexpr std::array<SettingValues, kCameraSettingCount> kSettingValues{{
    {CameraSetting::kShutterSpeed, &kShutterSpeedOptions, IndexRangeOf(kShutterSpeedOptions)},
    {CameraSetting::kTriggerType, &kTriggerTypeOptions, IndexRangeOf(kTriggerTypeOptions)},
    {CameraSetting::kPartialScan, &kPartialScanOptions, IndexRangeOf(kPartialScanOptions)},
    {CameraSetting::kBinning, &kBinningOptions, IndexRangeOf(kBinningOptions)},
    {CameraSetting::kTriggerPolarity, nullptr, std::nullopt},
    {CameraSetting::kWENPolarity, nullptr, std::nullopt},
    {CameraSetting::kEENWEN, nullptr, std::nullopt},
    {CameraSetting::kRearPotSelect, nullptr, std::nullopt},
    {CameraSetting::kGamma, nullptr, std::nullopt},
    {CameraSetting::kAGCLevel, nullptr, kLevelRange},
    {CameraSetting::kWhiteClip, nullptr, kLevelRange},
    {CameraSetting::kBlackLevel, nullptr, kLevelRange},
    {CameraSetting::kManualGainLevel, nullptr, kLevelRange},
    {CameraSetting::kShutterMode, nullptr, std::nullopt},
    {CameraSetting::kProgrammableExposure, nullptr, ValueRange{0, 1023}},
    {CameraSetting::kGainControl, nullptr, std::nullopt},
    {CameraSetting::kHDSynchronous, nullptr, std::nullopt},
    {CameraSetting::kSyncSignalOutput, nullptr, std::nullopt},
    {CameraSetting::kPixelClockOut, nullptr, std::nullopt},
}};
static_assert(
    [] {
        for (std::size_t i = 0; i < kSettingValues.size(); ++i) {
            if (kSettingValues[i].setting != static_cast<CameraSetting>(i)) return false;
        }
        return true;
    }(),
    "rows must follow the order of CameraSetting");

// The option table of a list-valued setting; null for a number.
constexpr const OptionTable* OptionsOf(CameraSetting setting) {
    return kSettingValues[static_cast<std::size_t>(setting)].options;
}

// The values a setting takes: the indexes of its option table, or its number range;
// std::nullopt for a number without bounds.
constexpr std::optional<ValueRange> RangeOf(CameraSetting setting) {
    return kSettingValues[static_cast<std::size_t>(setting)].range;
}

}  // namespace camif
