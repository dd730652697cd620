// The camera settings file (*.cam) as data: its sections and keys, the form and the
// check of each value, and the orders in which the writer and the reader visit the
// keys. Pure: the file itself is read and written through the INI layer
// (SettingsFile.cpp); everything here works on value texts.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "camif/CameraSetting.h"
#include "camif/OptionTables.h"

namespace camif::settings_file {

inline constexpr std::string_view kMainSection = "Main";
inline constexpr std::string_view kShutterSection = "Shutter";
inline constexpr std::string_view kCameraTypeKey = "Camera Type";
inline constexpr std::string_view kCameraType = "RM-K4";
// What the reader asks for when a key is missing; it is no valid value of any key.
inline constexpr std::string_view kNotFound = "Not Found";

// One key of section "Shutter". An option key holds a text of `options`; every other
// key a decimal number, checked against the setting's range (RangeOf) when it has one.
struct SettingsKey {
    std::string_view name;
    CameraSetting setting;
    const OptionTable* options;
};

// The nineteen keys of section "Shutter", in the order the writer visits them (which
// is their order in a new file); "Camera Type" of section "Main" comes first.
inline constexpr std::array<SettingsKey, kCameraSettingCount> kSettingsKeys{{
    {"Shutter Speed", CameraSetting::kShutterSpeed, &kShutterSpeedOptions},
    {"Trigger Mode", CameraSetting::kTriggerType, &kTriggerTypeOptions},
    {"Trigger Polarity", CameraSetting::kTriggerPolarity, nullptr},
    {"Partial Scan", CameraSetting::kPartialScan, &kPartialScanOptions},
    {"Binning", CameraSetting::kBinning, &kBinningOptions},
    {"Black Level", CameraSetting::kBlackLevel, nullptr},
    {"White Clip", CameraSetting::kWhiteClip, nullptr},
    {"Manual Gain Level", CameraSetting::kManualGainLevel, nullptr},
    {"EEN/WEN", CameraSetting::kEENWEN, nullptr},
    {"AGC Level", CameraSetting::kAGCLevel, nullptr},
    {"Gain Type", CameraSetting::kGainControl, nullptr},
    {"Gamma", CameraSetting::kGamma, nullptr},
    {"Programmable Exposure", CameraSetting::kProgrammableExposure, nullptr},
    {"Rear Potentiometer Select", CameraSetting::kRearPotSelect, nullptr},
    {"Shutter Mode", CameraSetting::kShutterMode, nullptr},
    {"WEN Polarity", CameraSetting::kWENPolarity, nullptr},
    {"HD Synchronous Accumulation", CameraSetting::kHDSynchronous, nullptr},
    {"Sync Signal Output", CameraSetting::kSyncSignalOutput, nullptr},
    {"Pixel Clock Out", CameraSetting::kPixelClockOut, nullptr},
}};

// The order in which the reader visits the keys of section "Shutter".
inline constexpr std::array<CameraSetting, kCameraSettingCount> kReadingOrder{
    CameraSetting::kShutterMode,
    CameraSetting::kProgrammableExposure,
    CameraSetting::kTriggerType,
    CameraSetting::kPartialScan,
    CameraSetting::kBinning,
    CameraSetting::kShutterSpeed,
    CameraSetting::kWENPolarity,
    CameraSetting::kHDSynchronous,
    CameraSetting::kSyncSignalOutput,
    CameraSetting::kPixelClockOut,
    CameraSetting::kEENWEN,
    CameraSetting::kTriggerPolarity,
    CameraSetting::kBlackLevel,
    CameraSetting::kWhiteClip,
    CameraSetting::kAGCLevel,
    CameraSetting::kManualGainLevel,
    CameraSetting::kGainControl,
    CameraSetting::kRearPotSelect,
    CameraSetting::kGamma,
};

// The key that holds `setting`.
const SettingsKey& KeyOf(CameraSetting setting);

// The order in which a reader that is offline announces the settings through their
// change hooks.
inline constexpr std::array<CameraSetting, kCameraSettingCount> kAnnouncingOrder{
    CameraSetting::kTriggerType,     CameraSetting::kTriggerPolarity,
    CameraSetting::kPartialScan,     CameraSetting::kBinning,
    CameraSetting::kWhiteClip,       CameraSetting::kBlackLevel,
    CameraSetting::kManualGainLevel, CameraSetting::kEENWEN,
    CameraSetting::kAGCLevel,        CameraSetting::kGainControl,
    CameraSetting::kGamma,           CameraSetting::kProgrammableExposure,
    CameraSetting::kRearPotSelect,   CameraSetting::kShutterMode,
    CameraSetting::kWENPolarity,     CameraSetting::kShutterSpeed,
    CameraSetting::kHDSynchronous,   CameraSetting::kSyncSignalOutput,
    CameraSetting::kPixelClockOut,
};

// A decimal number read the way "%d" reads it: leading white space skipped, an
// optional sign, the digits up to the first other character (the rest is ignored).
// std::nullopt when there is no digit or the number lies outside the range of int,
// which "%d" would silently wrap.
std::optional<int> ParseDecimalPrefix(std::string_view text) noexcept;

// The text the writer puts into the file for `value`: the option text of a list
// index, "%d" otherwise. An index outside the option table (which the setting's
// write refuses) is written as its number, which the reader then rejects.
std::string EncodeValue(const SettingsKey& key, int value);

// The value that a key's text assigns, or std::nullopt when the text fails the key's
// check (an option text matched exactly, case included; a number within its range).
std::optional<int> DecodeValue(const SettingsKey& key, std::string_view text);

// Whether the "Camera Type" text names this camera, byte for byte.
bool IsOwnCameraType(std::string_view text) noexcept;

// A settings file decoded: what every key assigns, and whether all checks passed.
struct DecodedSettings {
    bool valid = true;
    // Indexed by CameraSetting; std::nullopt where the member keeps its value.
    std::array<std::optional<int>, kCameraSettingCount> values{};
};

// The value text of `key` in `section`, as the INI layer reads it (kNotFound when the
// key is missing).
using ValueLookup = std::function<std::string(std::string_view section, std::string_view key)>;

// Decodes a settings file, asking `lookup` for "Camera Type" first and then for the
// keys of section "Shutter" in kReadingOrder. Every key is checked on its own, so a
// file that fails some checks still assigns every value that passed.
DecodedSettings DecodeSettings(const ValueLookup& lookup);

}  // namespace camif::settings_file
