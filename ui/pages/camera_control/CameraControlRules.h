// What the Camera Control page (dialog template 132) shows and sets, as data: the
// traits of each trigger mode, the rows of the shutter speed list, the profile keys
// and defaults of the remembered settings, and which control, property and key belong
// to each setting. Qt-free; the behaviour is CameraControlPageModel's.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "control/XVekK4TypeLib.h"
#include "platform/automation/Status.h"
#include "ui/pages/camera_control/PageControls.h"

namespace ui::camera_control {

namespace dispid = xvekk4::dispid;
using automation::DispId;

// The profile section of the page, for its window position and its settings.
inline constexpr std::string_view kProfileSection = "Shutter";

// The thirteen values that the radio groups and the lists 273, 274 and 1002 exchange
// with the page; -1 means none (no button on, no row selected).
enum class Selection : std::uint8_t {
    kPartialScan,
    kTriggerPolarity,
    kWENPolarity,
    kEENWEN,
    kShutterMode,
    kTriggerMode,
    kHDSynchronous,
    kSyncSignalOutput,
    kPixelClockOut,
    kBinning,
    kRearPotSelect,
    kGainControl,
    kGamma,
};
inline constexpr std::size_t kSelectionCount = 13;

// The sixteen rows of the shutter speed list: the exposure time of "RM-K4" and, after
// the bar, that of "RM-K4-20".
inline constexpr std::size_t kShutterRowCount = 16;

// "%.2f ms" of the exposure time (n + 0.3) x 0.0584 ms of programmable exposure n.
std::string ExposureTimeText(int programmableExposure);

// What a trigger mode allows on the page. Trigger modes 0..6: Normal, Edge Pre-select,
// Pulse Width Control, Frame Delay Readout, Long Time Exposure, Start-Stop, Smearless.
struct TriggerModeTraits {
    bool listsShutterSpeeds;  // the shutter speed list and programmable exposure apply
    bool edgeTimings;         // shutter speeds up to row 10 (1/12000), exposure from 1
    bool fullFrameOnly;       // partial scan is Full Frame only
    bool hdSyncSelectable;    // HD synchronous accumulation can be chosen
    bool binningSelectable;   // binning can be chosen (with full frame)
    bool polaritySelectable;  // the trigger polarity matters
};
inline constexpr TriggerModeTraits kTriggerModeTraits[] = {
    {true, false, false, false, true, false},  // Normal
    {true, true, false, false, true, true},    // Edge Pre-select
    {false, false, false, true, true, true},   // Pulse Width Control
    {false, false, true, true, true, true},    // Frame Delay Readout
    {false, false, true, false, false, true},  // Long Time Exposure
    {false, false, true, false, false, true},  // Start-Stop
    {true, true, false, false, true, true},    // Smearless
};
// A trigger mode that is not known (none yet, or none matched).
inline constexpr TriggerModeTraits kUnknownTriggerModeTraits{false, false, false,
                                                             false, false, true};

inline constexpr const TriggerModeTraits& TraitsOf(int triggerMode) {
    if (triggerMode < 0 || triggerMode >= static_cast<int>(std::size(kTriggerModeTraits))) {
        return kUnknownTriggerModeTraits;
    }
    return kTriggerModeTraits[triggerMode];
}

// A set of mode indexes 0..7 as bits.
inline constexpr std::uint8_t Modes(std::initializer_list<int> modes) {
    std::uint8_t bits = 0;
    for (const int mode : modes)
        bits = static_cast<std::uint8_t>(bits | (1U << mode));
    return bits;
}
inline constexpr bool InModes(std::uint8_t modes, int mode) {
    return mode >= 0 && mode < 8 && (modes & (1U << mode)) != 0;
}

// One row of the shutter speed list. A row is empty in the partial scan and binning
// modes whose exposure cannot be that short; in trigger modes with edge timings row
// 10 has a text of its own.
struct ShutterRow {
    std::string_view text;
    std::string_view edgeTimingText;  // empty: `text`
    std::uint8_t emptyInPartialScans;
    std::uint8_t emptyInBinnings;
};
inline constexpr ShutterRow kShutterRows[kShutterRowCount] = {
    {"OFF              |     OFF", {}, 0, 0},
    {"1/30             |     1/21", {}, Modes({1, 2, 3}), Modes({1, 3})},
    {"1/60             |     1/42", {}, Modes({3}), 0},
    {"1/100           |     1/70", {}, 0, 0},
    {"1/250           |     1/175", {}, 0, 0},
    {"1/500           |     1/349", {}, 0, 0},
    {"1/1000         |     1/698", {}, 0, 0},
    {"1/2000         |     1/1397", {}, 0, 0},
    {"1/4000         |     1/2794", {}, 0, 0},
    {"1/8000         |     1/5587", {}, 0, 0},
    {"1/20000       |     1/13968", "1/12000       |     1/8381", 0, 0},
    {"1/40000       |     1/27937", {}, 0, 0},
    {"1/80000       |     1/55873", {}, 0, 0},
    {"1/120000     |     1/83810", {}, 0, 0},
    {"1/160000     |     1/111746", {}, 0, 0},
    {"1/200000     |     1/139680", {}, 0, 0},
};
// The last row listed in trigger modes with edge timings.
inline constexpr int kLastEdgeTimingRow = 10;

// The profile keys of the settings, as the page remembers them.
namespace key {
inline constexpr std::string_view kPixelClockOut = "Pixel Clock Out";
inline constexpr std::string_view kSyncSignalOutput = "Sync Signal Output";
inline constexpr std::string_view kHDSynchronous = "HD Synchronous Accumulation";
inline constexpr std::string_view kTriggerPolarity = "Trigger Polarity";
inline constexpr std::string_view kTriggerMode = "Trigger Mode";
inline constexpr std::string_view kPartialScan = "Partial Scan";
inline constexpr std::string_view kBinning = "Binning";
inline constexpr std::string_view kWENPolarity = "WEN Polarity";
inline constexpr std::string_view kEENWEN = "EEN/WEN";
inline constexpr std::string_view kShutterMode = "Shutter Mode";
inline constexpr std::string_view kProgrammableExposure = "Programmable Exposure";
inline constexpr std::string_view kBlackLevel = "Black Level";
inline constexpr std::string_view kWhiteClip = "White Clip";
inline constexpr std::string_view kAGCLevel = "AGC Level";
inline constexpr std::string_view kManualGainLevel = "Manual Gain Level";
inline constexpr std::string_view kGainType = "Gain Type";
inline constexpr std::string_view kRearPotSelect = "Rear Potentiometer Select";
inline constexpr std::string_view kGamma = "Gamma";
inline constexpr std::string_view kShutterSpeed = "Shutter Speed";
}  // namespace key
inline constexpr std::string_view kDefaultShutterSpeed = "OFF";

// The remembered integer settings: the order in which they are read, their defaults,
// and the property that each is handed to.
struct RememberedSetting {
    std::string_view key;
    int defaultValue;
    DispId property;
};
inline constexpr RememberedSetting kRememberedSettings[] = {
    {key::kPixelClockOut, 0, dispid::kPixelClockOut},
    {key::kSyncSignalOutput, 0, dispid::kSyncSignalOutput},
    {key::kHDSynchronous, 0, dispid::kHDSynchronous},
    {key::kTriggerPolarity, 0, dispid::kTriggerPolarity},
    {key::kTriggerMode, 0, dispid::kTriggerTypeIndex},
    {key::kPartialScan, 0, dispid::kPartialScanIndex},
    {key::kBinning, 0, dispid::kBinningIndex},
    {key::kWENPolarity, 0, dispid::kWENPolarity},
    {key::kEENWEN, 0, dispid::kEENWEN},
    {key::kShutterMode, 0, dispid::kShutterMode},
    {key::kProgrammableExposure, 0, dispid::kProgrammableExposure},
    {key::kBlackLevel, 150, dispid::kBlackLevel},
    {key::kWhiteClip, 160, dispid::kWhiteClip},
    {key::kAGCLevel, 122, dispid::kAGCLevel},
    {key::kManualGainLevel, 122, dispid::kManualGainLevel},
    {key::kGainType, 0, dispid::kGainControl},
    {key::kRearPotSelect, 0, dispid::kRearPotSelect},
    {key::kGamma, 0, dispid::kGamma},
};
// The order in which the remembered settings are handed to the properties: the
// settings that the shutter speed list depends on come late, the shutter mode last.
inline constexpr std::string_view kRestoreOrder[] = {
    key::kGamma,         key::kBlackLevel,      key::kWhiteClip,
    key::kAGCLevel,      key::kManualGainLevel, key::kRearPotSelect,
    key::kGainType,      key::kPartialScan,     key::kTriggerMode,
    key::kBinning,       key::kHDSynchronous,   key::kTriggerPolarity,
    key::kWENPolarity,   key::kEENWEN,          key::kSyncSignalOutput,
    key::kPixelClockOut, key::kShutterMode,     key::kProgrammableExposure,
};
static_assert(std::size(kRestoreOrder) == std::size(kRememberedSettings));

inline const RememberedSetting& RememberedSettingOf(std::string_view settingKey) {
    return *std::ranges::find(kRememberedSettings, settingKey, &RememberedSetting::key);
}

// A two-state setting shown as a radio pair: the first button stands for 0.
struct TwoStateSetting {
    Selection selection;
    int firstButton;
    int secondButton;
    DispId property;
    std::string_view key;
};
inline constexpr TwoStateSetting kTwoStateSettings[] = {
    {Selection::kTriggerPolarity, id::kTriggerActiveL, id::kTriggerActiveH,
     dispid::kTriggerPolarity, key::kTriggerPolarity},
    {Selection::kWENPolarity, id::kWENActiveL, id::kWENActiveH, dispid::kWENPolarity,
     key::kWENPolarity},
    {Selection::kEENWEN, id::kEEN, id::kWEN, dispid::kEENWEN, key::kEENWEN},
    {Selection::kShutterMode, id::kShutterModeNormal, id::kShutterModeProgrammable,
     dispid::kShutterMode, key::kShutterMode},
    {Selection::kHDSynchronous, id::kHDSync, id::kHDAsync, dispid::kHDSynchronous,
     key::kHDSynchronous},
    {Selection::kSyncSignalOutput, id::kSyncOutputOff, id::kSyncOutputOn, dispid::kSyncSignalOutput,
     key::kSyncSignalOutput},
    {Selection::kPixelClockOut, id::kPixelClockOff, id::kPixelClockOn, dispid::kPixelClockOut,
     key::kPixelClockOut},
    {Selection::kRearPotSelect, id::kRearPotOff, id::kRearPotOn, dispid::kRearPotSelect,
     key::kRearPotSelect},
    {Selection::kGainControl, id::kManualGain, id::kAutoGain, dispid::kGainControl, key::kGainType},
    {Selection::kGamma, id::kGamma10, id::kGamma045, dispid::kGamma, key::kGamma},
};

// A number shown in a field with an up-down control.
struct NumberSetting {
    int field;
    int upDown;
    DispId property;
    DispId getMinMax;
    std::string_view key;
};
inline constexpr NumberSetting kNumberSettings[] = {
    {id::kProgrammableExposureField, id::kProgrammableExposureUpDown, dispid::kProgrammableExposure,
     dispid::kGetMinMaxProgrammableExposure, key::kProgrammableExposure},
    {id::kBlackLevelField, id::kBlackLevelUpDown, dispid::kBlackLevel, dispid::kGetMinMaxBlackLevel,
     key::kBlackLevel},
    {id::kWhiteClipField, id::kWhiteClipUpDown, dispid::kWhiteClip, dispid::kGetMinMaxWhiteClip,
     key::kWhiteClip},
    {id::kManualGainLevelField, id::kManualGainLevelUpDown, dispid::kManualGainLevel,
     dispid::kGetMinMaxManualGainLevel, key::kManualGainLevel},
    {id::kAGCLevelField, id::kAGCLevelUpDown, dispid::kAGCLevel, dispid::kGetMinMaxAGCLevel,
     key::kAGCLevel},
};

// A list-valued setting whose list exchanges its selected row with the page.
struct ListSetting {
    Selection selection;
    int listId;
    DispId property;
};
inline constexpr ListSetting kListSettings[] = {
    {Selection::kPartialScan, id::kPartialScanList, dispid::kPartialScanIndex},
    {Selection::kTriggerMode, id::kTriggerModeList, dispid::kTriggerTypeIndex},
    {Selection::kBinning, id::kBinningList, dispid::kBinningIndex},
};

inline const TwoStateSetting& TwoStateOf(Selection selection) {
    return *std::ranges::find(kTwoStateSettings, selection, &TwoStateSetting::selection);
}
inline const NumberSetting& NumberOf(DispId property) {
    return *std::ranges::find(kNumberSettings, property, &NumberSetting::property);
}

}  // namespace ui::camera_control
