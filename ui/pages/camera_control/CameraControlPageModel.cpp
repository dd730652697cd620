#include "ui/pages/camera_control/CameraControlPageModel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "control/XVekK4TypeLib.h"
#include "platform/profile/PrivateProfile.h"

namespace ui::camera_control {
namespace {

using automation::Argument;
using automation::InvokeKind;
using automation::Variant;
namespace profile = platform::profile;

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

// The remembered integers, in the order of kRememberedSettings.
struct RememberedValues {
    std::array<int, std::size(kRememberedSettings)> values{};
    int& operator[](std::string_view settingKey) {
        const auto row = &RememberedSettingOf(settingKey) - std::begin(kRememberedSettings);
        return values[static_cast<std::size_t>(row)];
    }
};

Variant I2(int value) {
    return Variant(static_cast<std::int16_t>(value));
}

}  // namespace

// ---- Exchange of the selection values with the controls.

void CameraControlPageModel::ReadControls() {
    for (const TwoStateSetting& setting : kTwoStateSettings)
        Value(setting.selection) = controls_.RadioGroupIndex(setting.firstButton);
    for (const ListSetting& setting : kListSettings)
        Value(setting.selection) = controls_.SelectedRow(setting.listId);
}

void CameraControlPageModel::WriteControls() {
    for (const TwoStateSetting& setting : kTwoStateSettings)
        controls_.SetRadioGroupIndex(setting.firstButton, SelectionValue(setting.selection));
    for (const ListSetting& setting : kListSettings)
        controls_.SelectRow(setting.listId, SelectionValue(setting.selection));
    controls_.SetFieldText(id::kExposureTimeField, exposureTimeText_);
}

// ---- The owner control.

void CameraControlPageModel::SetProperty(DispId property, Variant value) {
    owner_.ShowingErrors([&] { owner_.Put(property, std::move(value)); });
}

void CameraControlPageModel::FillList(int listId, DispId getValid, MinMaxRange range) {
    controls_.ClearList(listId);
    for (int index = range.min; index <= range.max; ++index)
        controls_.AddListRow(listId, owner_.OptionText(getValid, index), true);
}

// ---- Initialisation.

void CameraControlPageModel::Initialize(bool visible) {
    FillList(id::kTriggerModeList, dispid::kGetValidTriggerType,
             owner_.MinMax(dispid::kGetMinMaxTriggerType));
    FillList(id::kBinningList, dispid::kGetValidBinning, owner_.MinMax(dispid::kGetMinMaxBinning));

    // Until the settings are known, the shutter speed list holds the plain option texts.
    const MinMaxRange shutterRange = owner_.MinMax(dispid::kGetMinMaxShutterSpeed);
    controls_.ClearList(id::kShutterSpeedList);
    for (int index = shutterRange.min; index <= shutterRange.max; ++index) {
        std::string text = owner_.OptionText(dispid::kGetValidShutterSpeed, index);
        controls_.AddListRow(id::kShutterSpeedList, text, true);
        if (index >= 0 && index < static_cast<int>(kShutterRowCount))
            shutterListTable_[static_cast<std::size_t>(index)] = std::move(text);
    }

    for (const NumberSetting& setting : kNumberSettings) {
        const MinMaxRange range = owner_.MinMax(setting.getMinMax);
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

    MinMaxRange partialScanRange = owner_.MinMax(dispid::kGetMinMaxPartialScan);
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

void CameraControlPageModel::RestoreRemembered(std::vector<std::pair<DispId, Variant>> sets) {
    const auto settingOf = [](DispId property) {
        return std::ranges::find(kRememberedSettings, property, &RememberedSetting::property);
    };
    // Which key each property's update remembers: the sign that the set reached the page.
    const auto keyOf = [&](DispId property) {
        return property == dispid::kShutterSpeedStr ? key::kShutterSpeed : settingOf(property)->key;
    };
    const auto defaultOf = [&](DispId property) {
        return property == dispid::kShutterSpeedStr
                   ? Variant(std::string(kDefaultShutterSpeed))
                   : Variant(std::int32_t{settingOf(property)->defaultValue});
    };
    // True when the property took the value and showed it on the page.
    const auto restore = [this, &keyOf](DispId property, Variant value) {
        rememberedKeys_.emplace();
        const bool accepted =
            owner_.IgnoringErrors([&] { owner_.Put(property, std::move(value)); });
        const bool shown =
            std::ranges::find(*rememberedKeys_, keyOf(property)) != rememberedKeys_->end();
        rememberedKeys_.reset();
        return accepted && shown;
    };
    for (auto& [property, value] : sets) {
        // A value that its property refused or ignored gives way to the setting's
        // default, set and remembered like any other; a later set from the profile
        // must not carry the refused value to the camera.
        if (restore(property, std::move(value)) || restore(property, defaultOf(property))) {
            continue;
        }
        // Even the default was refused: show the value the owner holds, by the same
        // path, so that the page is complete and agrees with the owner.
        Variant held;
        if (owner_.IgnoringErrors([&] { held = owner_.Get(property); }))
            SetProperty(property, held);
    }
}

// ---- The shutter speed list.

int CameraControlPageModel::BuildShutterList(int partialScan, int triggerMode, int shutterMode,
                                             int binning) {
    if (partialScan < 0 || triggerMode < 0 || shutterMode < 0 || binning < 0) return 1;
    const TriggerModeTraits& traits = TraitsOf(triggerMode);
    const int result = shutterMode == 0 && traits.listsShutterSpeeds ? 1 : 0;
    if (result != 0) {
        controls_.ClearList(id::kShutterSpeedList);
        MinMaxRange range = owner_.MinMax(dispid::kGetMinMaxShutterSpeed);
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
void CameraControlPageModel::ReapplyShutterSpeed() {
    Variant index;
    if (owner_.IgnoringErrors([&] { index = owner_.Get(dispid::kShutterSpeedIndex); }))
        SetProperty(dispid::kShutterSpeedIndex, index);
}

void CameraControlPageModel::RebuildShutterListFor(int partialScan) {
    if (BuildShutterList(partialScan, SelectionValue(Selection::kTriggerMode),
                         SelectionValue(Selection::kShutterMode),
                         SelectionValue(Selection::kBinning)) != 0) {
        ReapplyShutterSpeed();
    }
}

// ---- Trigger mode and what depends on it.

void CameraControlPageModel::ApplyTriggerMode(int triggerMode) {
    const TriggerModeTraits& traits = TraitsOf(triggerMode);
    Value(Selection::kTriggerMode) = triggerMode;
    controls_.SetEnabled(id::kHDSync, traits.hdSyncSelectable);
    controls_.SetEnabled(id::kHDAsync, traits.hdSyncSelectable);
    controls_.SetEnabled(id::kTriggerActiveL, traits.polaritySelectable);
    controls_.SetEnabled(id::kTriggerActiveH, traits.polaritySelectable);
    RebuildShutterListFor(SelectionValue(Selection::kPartialScan));

    MinMaxRange partialScanRange = owner_.MinMax(dispid::kGetMinMaxPartialScan);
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
void CameraControlPageModel::ApplyBinningEnabling(int triggerMode) {
    const bool selectable =
        SelectionValue(Selection::kPartialScan) == 0 && TraitsOf(triggerMode).binningSelectable;
    controls_.SetEnabled(id::kBinningList, selectable);
    if (selectable) SetProperty(dispid::kBinningIndex, I2(SelectionValue(Selection::kBinning)));
}

// The shutter speed list in normal shutter mode, the programmable exposure field in
// programmable exposure mode, each in the trigger modes that use them.
void CameraControlPageModel::ApplyShutterSpeedEnabling(int triggerMode) {
    const TriggerModeTraits& traits = TraitsOf(triggerMode);
    const int shutterMode = SelectionValue(Selection::kShutterMode);
    controls_.SetEnabled(id::kShutterSpeedList, traits.listsShutterSpeeds && shutterMode == 0);
    // The up-down control follows its field: its arrows would set the exposure too.
    const bool programmable = traits.listsShutterSpeeds && shutterMode == 1;
    controls_.SetEnabled(id::kProgrammableExposureField, programmable);
    controls_.SetEnabled(id::kProgrammableExposureUpDown, programmable);
    if (programmable) {
        const MinMaxRange range = owner_.MinMax(dispid::kGetMinMaxProgrammableExposure);
        controls_.SetUpDownRange(id::kProgrammableExposureUpDown,
                                 traits.edgeTimings ? 1 : range.min, range.max);
    }
}

// ---- Operator actions.

void CameraControlPageModel::OnListSelectionChanged(int listId) {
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

void CameraControlPageModel::OnButtonClicked(int buttonId) {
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
void CameraControlPageModel::OnFieldTextChanged(int fieldId) {
    const NumberSetting* setting = FindRow(kNumberSettings, &NumberSetting::field, fieldId);
    if (setting == nullptr || rewritingField_ || !controls_.Exists(setting->upDown)) return;
    SetProperty(setting->property, I2(controls_.UpDownPosition(setting->upDown)));
}

void CameraControlPageModel::OnFieldEditingFinished(int fieldId) {
    const NumberSetting* setting = FindRow(kNumberSettings, &NumberSetting::field, fieldId);
    if (setting == nullptr || !controls_.Exists(setting->upDown)) return;
    Variant inEffect;
    if (!owner_.IgnoringErrors([&] { inEffect = owner_.Get(setting->property); })) return;
    // The up-down rewrites its field only when the text differs.
    rewritingField_ = true;
    controls_.SetUpDownPosition(setting->upDown, inEffect.ToI4());
    rewritingField_ = false;
}

// ---- Display operations.

void CameraControlPageModel::ShowOnlineState(bool online) {
    controls_.SetBitmap(id::kStatusBar, online ? id::kOnlineBitmap : id::kOfflineBitmap);
}

void CameraControlPageModel::UpdateShutterSpeed(const std::string& shutterSpeed) {
    const int row = FindRowStartingWith(controls_, id::kShutterSpeedList, shutterSpeed);
    if (row >= 0) controls_.SelectRow(id::kShutterSpeedList, row);
    WriteControls();
    Remember(key::kShutterSpeed, shutterSpeed);
}

void CameraControlPageModel::UpdateTriggerType(const std::string& triggerType) {
    const int triggerMode = FindRowStartingWith(controls_, id::kTriggerModeList, triggerType);
    controls_.SelectRow(id::kTriggerModeList, triggerMode);
    ApplyTriggerMode(triggerMode);
    WriteControls();
    Remember(key::kTriggerMode, triggerMode);
}

void CameraControlPageModel::ShowTwoState(const TwoStateSetting& setting, int value) {
    Value(setting.selection) = value;
    WriteControls();
    Remember(setting.key, value);
}

void CameraControlPageModel::UpdateTriggerPolarity(int value) {
    ShowTwoState(TwoStateOf(Selection::kTriggerPolarity), value);
}
void CameraControlPageModel::UpdateWENPolarity(int value) {
    ShowTwoState(TwoStateOf(Selection::kWENPolarity), value);
}
void CameraControlPageModel::UpdateEENWEN(int value) {
    ShowTwoState(TwoStateOf(Selection::kEENWEN), value);
}
void CameraControlPageModel::UpdateHDSynchronous(int value) {
    ShowTwoState(TwoStateOf(Selection::kHDSynchronous), value);
}
void CameraControlPageModel::UpdateSyncSignalOutput(int value) {
    ShowTwoState(TwoStateOf(Selection::kSyncSignalOutput), value);
}
void CameraControlPageModel::UpdatePixelClockOut(int value) {
    ShowTwoState(TwoStateOf(Selection::kPixelClockOut), value);
}
void CameraControlPageModel::UpdateGamma(int value) {
    ShowTwoState(TwoStateOf(Selection::kGamma), value);
}

void CameraControlPageModel::UpdateRearPotSelect(int value) {
    ShowTwoState(TwoStateOf(Selection::kRearPotSelect), value);
    // Whoever changed it, the manual gain level follows the rear potentiometer under
    // manual gain control.
    if (SelectionValue(Selection::kGainControl) == 0) ApplyManualGainEnabling();
}

// The manual gain level is set on the page only while the rear potentiometer is off.
void CameraControlPageModel::ApplyManualGainEnabling() {
    const bool enabled = SelectionValue(Selection::kRearPotSelect) == 0;
    controls_.SetEnabled(id::kManualGainLevelUpDown, enabled);
    controls_.SetEnabled(id::kManualGainLevelField, enabled);
}

void CameraControlPageModel::UpdateGainControl(int value) {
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

void CameraControlPageModel::UpdateShutterMode(int value) {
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

void CameraControlPageModel::UpdateProgrammableExposure(int value) {
    Remember(key::kProgrammableExposure, value);
    exposureTimeText_ = camera_control::ExposureTimeText(value);
    WriteControls();
    MoveUpDown(id::kProgrammableExposureUpDown, value);
}

void CameraControlPageModel::UpdatePartialScan(int index) {
    Value(Selection::kPartialScan) = index;
    RebuildShutterListFor(index);
    ApplyBinningEnabling(SelectionValue(Selection::kTriggerMode));
    WriteControls();
    Remember(key::kPartialScan, index);
}

void CameraControlPageModel::UpdateBinning(int index) {
    Value(Selection::kBinning) = index;
    if (SelectionValue(Selection::kPartialScan) == 0 &&
        TraitsOf(SelectionValue(Selection::kTriggerMode)).binningSelectable) {
        RebuildShutterListFor(0);
    }
    WriteControls();
    Remember(key::kBinning, index);
}

void CameraControlPageModel::ShowNumber(const NumberSetting& setting, int value) {
    Remember(setting.key, value);
    MoveUpDown(setting.upDown, value);
}

void CameraControlPageModel::UpdateWhiteClip(int value) {
    ShowNumber(NumberOf(dispid::kWhiteClip), value);
}
void CameraControlPageModel::UpdateBlackLevel(int value) {
    ShowNumber(NumberOf(dispid::kBlackLevel), value);
}
void CameraControlPageModel::UpdateManualGainLevel(int value) {
    ShowNumber(NumberOf(dispid::kManualGainLevel), value);
}
void CameraControlPageModel::UpdateAGCLevel(int value) {
    ShowNumber(NumberOf(dispid::kAGCLevel), value);
}

// Moving an up-down control rewrites its field, whose action sets the property once
// more with the up-down's position; the update that this calls back finds the
// position in place. An up-down already being moved is not moved again, so the
// nesting ends even when a value lies outside the up-down's range.
void CameraControlPageModel::MoveUpDown(int upDownId, int position) {
    if (std::ranges::find(movingUpDowns_, upDownId) != movingUpDowns_.end()) return;
    if (controls_.UpDownPosition(upDownId) == position) return;
    movingUpDowns_.push_back(upDownId);
    controls_.SetUpDownPosition(upDownId, position);
    movingUpDowns_.pop_back();
}

// ---- The profile.

void CameraControlPageModel::Remember(std::string_view settingKey, int value) {
    if (rememberedKeys_) rememberedKeys_->push_back(settingKey);
    // A profile that cannot be written costs only the value at the next start.
    static_cast<void>(profile::WriteProfileInt(kProfileSection, settingKey, value));
}

void CameraControlPageModel::Remember(std::string_view settingKey, std::string_view text) {
    if (rememberedKeys_) rememberedKeys_->push_back(settingKey);
    static_cast<void>(profile::WriteProfileString(kProfileSection, settingKey, text));
}

}  // namespace ui::camera_control
