#include "ui/pages/camera_control/CameraControlRules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "control/XVekK4TypeLib.h"
#include "platform/automation/AutomationError.h"
#include "platform/profile/PrivateProfile.h"

namespace ui::camera_control {
namespace {

using automation::Argument;
using automation::DispId;
using automation::InvokeKind;
using automation::Variant;
namespace dispid = xvekk4::dispid;
namespace profile = platform::profile;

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
constexpr TriggerModeTraits kTriggerModeTraits[] = {
    {true, false, false, false, true, false},  // Normal
    {true, true, false, false, true, true},    // Edge Pre-select
    {false, false, false, true, true, true},   // Pulse Width Control
    {false, false, true, true, true, true},    // Frame Delay Readout
    {false, false, true, false, false, true},  // Long Time Exposure
    {false, false, true, false, false, true},  // Start-Stop
    {true, true, false, false, true, true},    // Smearless
};
// A trigger mode that is not known (none yet, or none matched).
constexpr TriggerModeTraits kUnknownTriggerModeTraits{false, false, false, false, false, true};

constexpr const TriggerModeTraits& TraitsOf(int triggerMode) {
    if (triggerMode < 0 || triggerMode >= static_cast<int>(std::size(kTriggerModeTraits))) {
        return kUnknownTriggerModeTraits;
    }
    return kTriggerModeTraits[triggerMode];
}

// A set of mode indexes 0..7 as bits.
constexpr std::uint8_t Modes(std::initializer_list<int> modes) {
    std::uint8_t bits = 0;
    for (const int mode : modes)
        bits = static_cast<std::uint8_t>(bits | (1U << mode));
    return bits;
}
constexpr bool InModes(std::uint8_t modes, int mode) {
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
constexpr ShutterRow kShutterRows[kShutterRowCount] = {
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
constexpr int kLastEdgeTimingRow = 10;

// The profile keys of the settings, as the page remembers them.
namespace key {
constexpr std::string_view kPixelClockOut = "Pixel Clock Out";
constexpr std::string_view kSyncSignalOutput = "Sync Signal Output";
constexpr std::string_view kHDSynchronous = "HD Synchronous Accumulation";
constexpr std::string_view kTriggerPolarity = "Trigger Polarity";
constexpr std::string_view kTriggerMode = "Trigger Mode";
constexpr std::string_view kPartialScan = "Partial Scan";
constexpr std::string_view kBinning = "Binning";
constexpr std::string_view kWENPolarity = "WEN Polarity";
constexpr std::string_view kEENWEN = "EEN/WEN";
constexpr std::string_view kShutterMode = "Shutter Mode";
constexpr std::string_view kProgrammableExposure = "Programmable Exposure";
constexpr std::string_view kBlackLevel = "Black Level";
constexpr std::string_view kWhiteClip = "White Clip";
constexpr std::string_view kAGCLevel = "AGC Level";
constexpr std::string_view kManualGainLevel = "Manual Gain Level";
constexpr std::string_view kGainType = "Gain Type";
constexpr std::string_view kRearPotSelect = "Rear Potentiometer Select";
constexpr std::string_view kGamma = "Gamma";
constexpr std::string_view kShutterSpeed = "Shutter Speed";
}  // namespace key
constexpr std::string_view kDefaultShutterSpeed = "OFF";

// The remembered integer settings: the order in which they are read, their defaults,
// and the property that each is handed to.
struct RememberedSetting {
    std::string_view key;
    int defaultValue;
    DispId property;
};
constexpr RememberedSetting kRememberedSettings[] = {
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
constexpr std::string_view kRestoreOrder[] = {
    key::kGamma,         key::kBlackLevel,      key::kWhiteClip,
    key::kAGCLevel,      key::kManualGainLevel, key::kRearPotSelect,
    key::kGainType,      key::kPartialScan,     key::kTriggerMode,
    key::kBinning,       key::kHDSynchronous,   key::kTriggerPolarity,
    key::kWENPolarity,   key::kEENWEN,          key::kSyncSignalOutput,
    key::kPixelClockOut, key::kShutterMode,     key::kProgrammableExposure,
};
static_assert(std::size(kRestoreOrder) == std::size(kRememberedSettings));

const RememberedSetting& RememberedSettingOf(std::string_view settingKey) {
    return *std::ranges::find(kRememberedSettings, settingKey, &RememberedSetting::key);
}

// The remembered integers, in the order of kRememberedSettings.
struct RememberedValues {
    std::array<int, std::size(kRememberedSettings)> values{};
    int& operator[](std::string_view settingKey) {
        const auto row = &RememberedSettingOf(settingKey) - std::begin(kRememberedSettings);
        return values[static_cast<std::size_t>(row)];
    }
};

// The row of a table whose `field` holds `controlId`, or null.
template <class Row, std::size_t N>
const Row* FindRow(const Row (&rows)[N], int Row::*field, int controlId) {
    const auto found = std::ranges::find(rows, controlId, field);
    return found == std::end(rows) ? nullptr : &*found;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::ranges::equal(text.substr(0, prefix.size()), prefix, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The first row of a list that begins with `text`, or -1.
int FindRowStartingWith(const PageControls& controls, int listId, std::string_view text) {
    const int rows = controls.ListRowCount(listId);
    for (int row = 0; row < rows; ++row) {
        if (StartsWithIgnoringCase(controls.ListRowText(listId, row), text)) return row;
    }
    return -1;
}

Variant I2(int value) {
    return Variant(static_cast<std::int16_t>(value));
}

}  // namespace

// A two-state setting shown as a radio pair: the first button stands for 0.
struct TwoStateSetting {
    Selection selection;
    int firstButton;
    int secondButton;
    DispId property;
    std::string_view key;
};
constexpr TwoStateSetting kTwoStateSettings[] = {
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
constexpr NumberSetting kNumberSettings[] = {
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

namespace {

// A list-valued setting whose list exchanges its selected row with the page.
struct ListSetting {
    Selection selection;
    int listId;
    DispId property;
};
constexpr ListSetting kListSettings[] = {
    {Selection::kPartialScan, id::kPartialScanList, dispid::kPartialScanIndex},
    {Selection::kTriggerMode, id::kTriggerModeList, dispid::kTriggerTypeIndex},
    {Selection::kBinning, id::kBinningList, dispid::kBinningIndex},
};

const TwoStateSetting& TwoStateOf(Selection selection) {
    return *std::ranges::find(kTwoStateSettings, selection, &TwoStateSetting::selection);
}
const NumberSetting& NumberOf(DispId property) {
    return *std::ranges::find(kNumberSettings, property, &NumberSetting::property);
}

}  // namespace

// Always with a decimal point: the windows' toolkit sets the process locale from the
// environment, where printf would write a decimal comma.
std::string ExposureTimeText(int programmableExposure) {
    char text[32];
    const double milliseconds = (programmableExposure + 0.3) * 0.0584;
    const auto [end, error] =
        std::to_chars(std::begin(text), std::end(text), milliseconds, std::chars_format::fixed, 2);
    if (error != std::errc()) return {};
    return std::string(std::begin(text), end) + " ms";
}

// ---- Exchange of the selection values with the controls.

void CameraControlRules::ReadControls() {
    for (const TwoStateSetting& setting : kTwoStateSettings)
        Value(setting.selection) = controls_.RadioGroupIndex(setting.firstButton);
    for (const ListSetting& setting : kListSettings)
        Value(setting.selection) = controls_.SelectedRow(setting.listId);
}

void CameraControlRules::WriteControls() {
    for (const TwoStateSetting& setting : kTwoStateSettings)
        controls_.SetRadioGroupIndex(setting.firstButton, SelectionValue(setting.selection));
    for (const ListSetting& setting : kListSettings)
        controls_.SelectRow(setting.listId, SelectionValue(setting.selection));
    controls_.SetFieldText(id::kExposureTimeField, exposureTimeText_);
}

// ---- The owner control.

std::optional<Variant> CameraControlRules::GetProperty(DispId property) const {
    if (owner_ == nullptr) return std::nullopt;
    try {
        return owner_->Invoke(property, InvokeKind::kPropertyGet);
    } catch (const automation::AutomationError&) {
        return std::nullopt;
    }
}

void CameraControlRules::PutProperty(DispId property, Variant value) {
    if (owner_ == nullptr) return;
    // The profile entries that the set writes follow its exchange with the camera, in
    // one replacement, so that the operator's step reaches the wire first.
    const platform::profile::ProfileWriteBatch profileWrites;
    owner_->Invoke(property, InvokeKind::kPropertyPut, {Argument(std::move(value))});
}

void CameraControlRules::SetProperty(DispId property, Variant value) {
    try {
        PutProperty(property, std::move(value));
    } catch (const automation::AutomationError& error) {
        if (prompts_ != nullptr) prompts_->ShowMessage(error.description(), owner_->moduleName());
    }
}

bool CameraControlRules::TrySetProperty(DispId property, Variant value) {
    try {
        PutProperty(property, std::move(value));
        return owner_ != nullptr;
    } catch (const automation::AutomationError&) {
        return false;
    }
}

CameraControlRules::Range CameraControlRules::OwnerRange(DispId getMinMax) const {
    if (owner_ == nullptr) return {};
    Variant min;
    Variant max;
    try {
        const Variant result = owner_->Invoke(getMinMax, InvokeKind::kMethod,
                                              {Argument::ByRef(min), Argument::ByRef(max)});
        if (result.ToI4() != 0) return {};
        return {min.ToI4(), max.ToI4()};
    } catch (const automation::AutomationError&) {
        return {};
    }
}

std::string CameraControlRules::OwnerOptionText(DispId getValid, int index) const {
    if (owner_ == nullptr) return {};
    Variant text{std::string()};
    try {
        owner_->Invoke(getValid, InvokeKind::kMethod, {I2(index), Argument::ByRef(text)});
        return text.ToBstr();
    } catch (const automation::AutomationError&) {
        return {};
    }
}

void CameraControlRules::FillList(int listId, DispId getValid, Range range) {
    controls_.ClearList(listId);
    for (int index = range.min; index <= range.max; ++index)
        controls_.AddListRow(listId, OwnerOptionText(getValid, index), true);
}

// ---- Initialisation.

void CameraControlRules::Initialise(bool visible) {
    FillList(id::kTriggerModeList, dispid::kGetValidTriggerType,
             OwnerRange(dispid::kGetMinMaxTriggerType));
    FillList(id::kBinningList, dispid::kGetValidBinning, OwnerRange(dispid::kGetMinMaxBinning));

    // Until the settings are known, the shutter speed list holds the plain option texts.
    const Range shutterRange = OwnerRange(dispid::kGetMinMaxShutterSpeed);
    controls_.ClearList(id::kShutterSpeedList);
    for (int index = shutterRange.min; index <= shutterRange.max; ++index) {
        std::string text = OwnerOptionText(dispid::kGetValidShutterSpeed, index);
        controls_.AddListRow(id::kShutterSpeedList, text, true);
        if (index >= 0 && index < static_cast<int>(kShutterRowCount))
            shutterListTable_[static_cast<std::size_t>(index)] = std::move(text);
    }

    for (const NumberSetting& setting : kNumberSettings) {
        const Range range = OwnerRange(setting.getMinMax);
        controls_.SetUpDownRange(setting.upDown, range.min, range.max);
    }

    controls_.SetVisible(id::kExposureTimeField, false);
    controls_.SetVisible(id::kShutterSpeedList, true);

    SetProperty(dispid::kShowCameraControlWnd, Variant(visible));

    RememberedValues remembered;
    for (std::size_t row = 0; row < std::size(kRememberedSettings); ++row) {
        const RememberedSetting& setting = kRememberedSettings[row];
        remembered.values[row] =
            profile::GetProfileInt(kProfileSection, setting.key, setting.defaultValue);
    }
    // The shutter speed list is built from the settings as 16-bit numbers, the type of
    // their properties.
    const auto asI2 = [&remembered](std::string_view settingKey) {
        return static_cast<int>(static_cast<std::int16_t>(remembered[settingKey]));
    };
    const int listsSpeeds = BuildShutterList(asI2(key::kPartialScan), asI2(key::kTriggerMode),
                                             asI2(key::kShutterMode), asI2(key::kBinning));
    std::optional<std::string> shutterSpeed;
    if (listsSpeeds != 0) {
        shutterSpeed =
            profile::GetProfileString(kProfileSection, key::kShutterSpeed, kDefaultShutterSpeed);
    }

    Range partialScanRange = OwnerRange(dispid::kGetMinMaxPartialScan);
    if (TraitsOf(remembered[key::kTriggerMode]).fullFrameOnly) {
        partialScanRange.max = 0;
        remembered[key::kPartialScan] = 0;
    }
    FillList(id::kPartialScanList, dispid::kGetValidPartialScan, partialScanRange);

    // The values go to the properties as read; a property whose type cannot hold one
    // refuses it like any value outside its range.
    std::vector<std::pair<DispId, Variant>> sets;
    for (const std::string_view settingKey : kRestoreOrder) {
        sets.emplace_back(RememberedSettingOf(settingKey).property,
                          Variant(std::int32_t{remembered[settingKey]}));
    }
    if (shutterSpeed) sets.emplace_back(dispid::kShutterSpeedStr, Variant(*shutterSpeed));
    RestoreRemembered(std::move(sets));
}

void CameraControlRules::RestoreRemembered(std::vector<std::pair<DispId, Variant>> sets) {
    // Which key each property's update remembers: the sign that the set reached the page.
    const auto keyOf = [](DispId property) {
        if (property == dispid::kShutterSpeedStr) return key::kShutterSpeed;
        return std::ranges::find(kRememberedSettings, property, &RememberedSetting::property)->key;
    };
    for (auto& [property, value] : sets) {
        rememberedKeys_.emplace();
        const bool accepted = TrySetProperty(property, std::move(value));
        const bool shown =
            std::ranges::find(*rememberedKeys_, keyOf(property)) != rememberedKeys_->end();
        rememberedKeys_.reset();
        // A value that the property refused or ignored: show the one the owner holds, by
        // the same path, so that the page is complete and agrees with the owner.
        if (!accepted || !shown) {
            if (const std::optional<Variant> held = GetProperty(property))
                SetProperty(property, *held);
        }
    }
}

// ---- The shutter speed list.

int CameraControlRules::BuildShutterList(int partialScan, int triggerMode, int shutterMode,
                                         int binning) {
    if (partialScan < 0 || triggerMode < 0 || shutterMode < 0 || binning < 0) return 1;
    const TriggerModeTraits& traits = TraitsOf(triggerMode);
    const int result = shutterMode == 0 && traits.listsShutterSpeeds ? 1 : 0;
    if (result != 0) {
        controls_.ClearList(id::kShutterSpeedList);
        Range range = OwnerRange(dispid::kGetMinMaxShutterSpeed);
        if (traits.edgeTimings) range.max = std::min(range.max, kLastEdgeTimingRow);
        for (std::size_t row = 0; row < kShutterRowCount; ++row) {
            const ShutterRow& shutter = kShutterRows[row];
            const bool empty = InModes(shutter.emptyInPartialScans, partialScan) ||
                               InModes(shutter.emptyInBinnings, binning);
            std::string_view text = shutter.text;
            if (traits.edgeTimings && !shutter.edgeTimingText.empty())
                text = shutter.edgeTimingText;
            shutterListTable_[row] = empty ? std::string() : std::string(text);
        }
        // Empty rows stay, so that row i is always shutter speed index i; the operator
        // cannot choose them.
        for (int row = std::max(range.min, 0);
             row <= range.max && row < static_cast<int>(kShutterRowCount); ++row) {
            const std::string& text = shutterListTable_[static_cast<std::size_t>(row)];
            controls_.AddListRow(id::kShutterSpeedList, text, !text.empty());
        }
    }
    WriteControls();
    controls_.SetEnabled(id::kShutterSpeedList, result != 0);
    return result;
}

// The camera and the list selection follow a rebuilt list.
void CameraControlRules::ReapplyShutterSpeed() {
    if (const std::optional<Variant> index = GetProperty(dispid::kShutterSpeedIndex))
        SetProperty(dispid::kShutterSpeedIndex, *index);
}

void CameraControlRules::RebuildShutterListFor(int partialScan) {
    if (BuildShutterList(partialScan, SelectionValue(Selection::kTriggerMode),
                         SelectionValue(Selection::kShutterMode),
                         SelectionValue(Selection::kBinning)) != 0) {
        ReapplyShutterSpeed();
    }
}

// ---- Trigger mode and what depends on it.

void CameraControlRules::ApplyTriggerMode(int triggerMode) {
    const TriggerModeTraits& traits = TraitsOf(triggerMode);
    Value(Selection::kTriggerMode) = triggerMode;
    controls_.SetEnabled(id::kHDSync, traits.hdSyncSelectable);
    controls_.SetEnabled(id::kHDAsync, traits.hdSyncSelectable);
    controls_.SetEnabled(id::kTriggerActiveL, traits.polaritySelectable);
    controls_.SetEnabled(id::kTriggerActiveH, traits.polaritySelectable);
    RebuildShutterListFor(SelectionValue(Selection::kPartialScan));

    Range partialScanRange = OwnerRange(dispid::kGetMinMaxPartialScan);
    if (traits.fullFrameOnly) {
        partialScanRange.max = 0;
        Value(Selection::kPartialScan) = 0;
    }
    FillList(id::kPartialScanList, dispid::kGetValidPartialScan, partialScanRange);
    SetProperty(dispid::kPartialScanIndex, I2(SelectionValue(Selection::kPartialScan)));

    ApplyBinningEnabling(triggerMode);
    ApplyShutterSpeedEnabling(triggerMode);
    WriteControls();
}

// Binning applies to full frames in the trigger modes that allow it.
void CameraControlRules::ApplyBinningEnabling(int triggerMode) {
    const bool selectable =
        SelectionValue(Selection::kPartialScan) == 0 && TraitsOf(triggerMode).binningSelectable;
    controls_.SetEnabled(id::kBinningList, selectable);
    if (selectable) SetProperty(dispid::kBinningIndex, I2(SelectionValue(Selection::kBinning)));
}

// The shutter speed list in normal shutter mode, the programmable exposure field in
// programmable exposure mode, each in the trigger modes that use them.
void CameraControlRules::ApplyShutterSpeedEnabling(int triggerMode) {
    const TriggerModeTraits& traits = TraitsOf(triggerMode);
    const int shutterMode = SelectionValue(Selection::kShutterMode);
    controls_.SetEnabled(id::kShutterSpeedList, traits.listsShutterSpeeds && shutterMode == 0);
    // The up-down control follows its field: its arrows would set the exposure too.
    const bool programmable = traits.listsShutterSpeeds && shutterMode == 1;
    controls_.SetEnabled(id::kProgrammableExposureField, programmable);
    controls_.SetEnabled(id::kProgrammableExposureUpDown, programmable);
    if (programmable) {
        const Range range = OwnerRange(dispid::kGetMinMaxProgrammableExposure);
        controls_.SetUpDownRange(id::kProgrammableExposureUpDown,
                                 traits.edgeTimings ? 1 : range.min, range.max);
    }
}

// ---- Operator actions.

void CameraControlRules::OnListSelectionChanged(int listId) {
    ReadControls();
    if (listId == id::kShutterSpeedList) {
        const int row = controls_.SelectedRow(listId);
        if (row >= 0) SetProperty(dispid::kShutterSpeedIndex, I2(row));
        return;
    }
    if (const ListSetting* setting = FindRow(kListSettings, &ListSetting::listId, listId)) {
        SetProperty(setting->property, I2(SelectionValue(setting->selection)));
    }
}

void CameraControlRules::OnButtonClicked(int buttonId) {
    const TwoStateSetting* setting =
        FindRow(kTwoStateSettings, &TwoStateSetting::firstButton, buttonId);
    if (setting == nullptr) {
        setting = FindRow(kTwoStateSettings, &TwoStateSetting::secondButton, buttonId);
    }
    if (setting == nullptr) return;
    ReadControls();
    SetProperty(setting->property, I2(SelectionValue(setting->selection)));
    if (buttonId == id::kShutterModeProgrammable) {
        SetProperty(dispid::kProgrammableExposure,
                    I2(controls_.UpDownPosition(id::kProgrammableExposureUpDown)));
    }
    if (setting->selection == Selection::kRearPotSelect) ApplyManualGainEnabling();
}

// Every digit typed sets the property at once; so does the field's rewrite by its
// up-down control.
void CameraControlRules::OnFieldTextChanged(int fieldId) {
    const NumberSetting* setting = FindRow(kNumberSettings, &NumberSetting::field, fieldId);
    if (setting == nullptr || owner_ == nullptr || !controls_.Exists(setting->upDown)) return;
    SetProperty(setting->property, I2(controls_.UpDownPosition(setting->upDown)));
}

// ---- Display operations.

void CameraControlRules::ShowOnlineState(bool online) {
    controls_.SetBitmap(id::kStatusBar, online ? id::kOnlineBitmap : id::kOfflineBitmap);
}

void CameraControlRules::UpdateShutterSpeed(const std::string& shutterSpeed) {
    const int row = FindRowStartingWith(controls_, id::kShutterSpeedList, shutterSpeed);
    if (row >= 0) controls_.SelectRow(id::kShutterSpeedList, row);
    WriteControls();
    Remember(key::kShutterSpeed, shutterSpeed);
}

void CameraControlRules::UpdateTriggerType(const std::string& triggerType) {
    const int triggerMode = FindRowStartingWith(controls_, id::kTriggerModeList, triggerType);
    controls_.SelectRow(id::kTriggerModeList, triggerMode);
    ApplyTriggerMode(triggerMode);
    WriteControls();
    Remember(key::kTriggerMode, triggerMode);
}

void CameraControlRules::ShowTwoState(const TwoStateSetting& setting, int value) {
    Value(setting.selection) = value;
    WriteControls();
    Remember(setting.key, value);
}

void CameraControlRules::UpdateTriggerPolarity(int value) {
    ShowTwoState(TwoStateOf(Selection::kTriggerPolarity), value);
}
void CameraControlRules::UpdateWENPolarity(int value) {
    ShowTwoState(TwoStateOf(Selection::kWENPolarity), value);
}
void CameraControlRules::UpdateEENWEN(int value) {
    ShowTwoState(TwoStateOf(Selection::kEENWEN), value);
}
void CameraControlRules::UpdateHDSynchronous(int value) {
    ShowTwoState(TwoStateOf(Selection::kHDSynchronous), value);
}
void CameraControlRules::UpdateSyncSignalOutput(int value) {
    ShowTwoState(TwoStateOf(Selection::kSyncSignalOutput), value);
}
void CameraControlRules::UpdatePixelClockOut(int value) {
    ShowTwoState(TwoStateOf(Selection::kPixelClockOut), value);
}
void CameraControlRules::UpdateGamma(int value) {
    ShowTwoState(TwoStateOf(Selection::kGamma), value);
}

void CameraControlRules::UpdateRearPotSelect(int value) {
    ShowTwoState(TwoStateOf(Selection::kRearPotSelect), value);
    // Whoever changed it, the manual gain level follows the rear potentiometer under
    // manual gain control.
    if (SelectionValue(Selection::kGainControl) == 0) ApplyManualGainEnabling();
}

// The manual gain level is set on the page only while the rear potentiometer is off.
void CameraControlRules::ApplyManualGainEnabling() {
    const bool enabled = SelectionValue(Selection::kRearPotSelect) == 0;
    controls_.SetEnabled(id::kManualGainLevelUpDown, enabled);
    controls_.SetEnabled(id::kManualGainLevelField, enabled);
}

void CameraControlRules::UpdateGainControl(int value) {
    Value(Selection::kGainControl) = value;
    if (value == 0 || value == 1) {
        const bool automatic = value == 1;
        if (automatic) {
            controls_.SetEnabled(id::kManualGainLevelUpDown, false);
            controls_.SetEnabled(id::kManualGainLevelField, false);
        } else {
            ApplyManualGainEnabling();
        }
        controls_.SetEnabled(id::kAGCLevelUpDown, automatic);
        controls_.SetEnabled(id::kAGCLevelField, automatic);
        controls_.SetEnabled(id::kRearPotOn, !automatic);
        controls_.SetEnabled(id::kRearPotOff, !automatic);
    }
    WriteControls();
    Remember(key::kGainType, value);
}

void CameraControlRules::UpdateShutterMode(int value) {
    Value(Selection::kShutterMode) = value;
    if (value == 0 || value == 1) {
        // Normal shutter: the speed list; programmable exposure: the exposure time.
        const bool normal = value == 0;
        controls_.SetVisible(id::kShutterSpeedList, normal);
        controls_.SetEnabled(id::kProgrammableExposureUpDown, !normal);
        controls_.SetEnabled(id::kProgrammableExposureField, !normal);
        controls_.SetEnabled(id::kExposureTimeField, normal);
        controls_.SetEnabled(id::kShutterSpeedList, normal);
        controls_.SetVisible(id::kExposureTimeField, !normal);
    }
    RebuildShutterListFor(SelectionValue(Selection::kPartialScan));
    ApplyShutterSpeedEnabling(SelectionValue(Selection::kTriggerMode));
    WriteControls();
    Remember(key::kShutterMode, value);
}

void CameraControlRules::UpdateProgrammableExposure(int value) {
    Remember(key::kProgrammableExposure, value);
    exposureTimeText_ = camera_control::ExposureTimeText(value);
    WriteControls();
    MoveUpDown(id::kProgrammableExposureUpDown, value);
}

void CameraControlRules::UpdatePartialScan(int index) {
    Value(Selection::kPartialScan) = index;
    RebuildShutterListFor(index);
    ApplyBinningEnabling(SelectionValue(Selection::kTriggerMode));
    WriteControls();
    Remember(key::kPartialScan, index);
}

void CameraControlRules::UpdateBinning(int index) {
    Value(Selection::kBinning) = index;
    if (SelectionValue(Selection::kPartialScan) == 0 &&
        TraitsOf(SelectionValue(Selection::kTriggerMode)).binningSelectable) {
        RebuildShutterListFor(0);
    }
    WriteControls();
    Remember(key::kBinning, index);
}

void CameraControlRules::ShowNumber(const NumberSetting& setting, int value) {
    Remember(setting.key, value);
    MoveUpDown(setting.upDown, value);
}

void CameraControlRules::UpdateWhiteClip(int value) {
    ShowNumber(NumberOf(dispid::kWhiteClip), value);
}
void CameraControlRules::UpdateBlackLevel(int value) {
    ShowNumber(NumberOf(dispid::kBlackLevel), value);
}
void CameraControlRules::UpdateManualGainLevel(int value) {
    ShowNumber(NumberOf(dispid::kManualGainLevel), value);
}
void CameraControlRules::UpdateAGCLevel(int value) {
    ShowNumber(NumberOf(dispid::kAGCLevel), value);
}

// Moving an up-down control rewrites its field, whose action sets the property once
// more with the up-down's position; the update that this calls back finds the
// position in place. An up-down already being moved is not moved again, so the
// nesting ends even when a value lies outside the up-down's range.
void CameraControlRules::MoveUpDown(int upDownId, int position) {
    if (std::ranges::find(movingUpDowns_, upDownId) != movingUpDowns_.end()) return;
    if (controls_.UpDownPosition(upDownId) == position) return;
    movingUpDowns_.push_back(upDownId);
    controls_.SetUpDownPosition(upDownId, position);
    movingUpDowns_.pop_back();
}

// ---- The profile.

void CameraControlRules::Remember(std::string_view settingKey, int value) {
    if (rememberedKeys_) rememberedKeys_->push_back(settingKey);
    // A profile that cannot be written costs only the value at the next start.
    static_cast<void>(profile::WriteProfileInt(kProfileSection, settingKey, value));
}

void CameraControlRules::Remember(std::string_view settingKey, std::string_view text) {
    if (rememberedKeys_) rememberedKeys_->push_back(settingKey);
    static_cast<void>(profile::WriteProfileString(kProfileSection, settingKey, text));
}

}  // namespace ui::camera_control
