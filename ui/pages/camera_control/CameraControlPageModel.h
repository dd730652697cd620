// The Camera Control page model, the page without its widgets: what it lists,
// selects, enables and shows for which camera settings (from the tables of
// CameraControlRules), what each operator action sets on the owner control, and how
// the page restores the last settings from the profile when its window is made.
//
// The page never talks to the camera interface: every operator action ends in one
// property set on the owner control through Invoke, so validation, sending and events
// are those of a host's set. The owner calls the update operations back for every
// change, wherever it came from (also from inside the page's own sets); they show the
// value, adapt the enabling and remember the value in section "Shutter" of the
// application profile.
//
// Qt-free: the widgets are reached through PageControls. Single-threaded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/ToolWindowPages.h"
#include "ui/pages/OwnerControl.h"
#include "ui/pages/camera_control/CameraControlRules.h"
#include "ui/pages/camera_control/PageControls.h"

namespace ui::camera_control {

class CameraControlPageModel final : public xvekk4::CameraControlPageView {
public:
    // `owner` is the control whose properties the page sets and the service that shows
    // the operator the errors of those sets; both outlive the page's window.
    CameraControlPageModel(PageControls& controls, OwnerControl owner)
        : controls_(controls), owner_(owner) {}

    // The page's own initialisation once its window exists: fills the
    // lists and the up-down ranges, hands `visible` (the page's saved visible flag) to
    // ShowCameraControlWnd and restores the remembered settings through the owner's
    // properties. A remembered value that its property rejects, or that its property
    // ignores, is replaced by that setting's default, which is set and remembered.
    void Initialize(bool visible);

    // ---- The operator's actions on the page's controls.
    void OnListSelectionChanged(int listId);
    void OnButtonClicked(int buttonId);
    void OnFieldTextChanged(int fieldId);
    // The operator left a number field (focus lost, Enter): a text that is not the
    // value in effect (a number out of range, an empty field) is rewritten with that
    // value, which sets nothing.
    void OnFieldEditingFinished(int fieldId);

    // ---- The page's display operations, called by the owner for every change.
    void ShowOnlineState(bool online) override;
    void UpdateShutterSpeed(const std::string& shutterSpeed) override;
    void UpdateTriggerType(const std::string& triggerType) override;
    void UpdateTriggerPolarity(int value) override;
    void UpdateWENPolarity(int value) override;
    void UpdateEENWEN(int value) override;
    void UpdateShutterMode(int value) override;
    void UpdateProgrammableExposure(int value) override;
    void UpdateGainControl(int value) override;
    void UpdateHDSynchronous(int value) override;
    void UpdateSyncSignalOutput(int value) override;
    void UpdatePixelClockOut(int value) override;
    void UpdatePartialScan(int index) override;
    void UpdateBinning(int index) override;
    void UpdateWhiteClip(int value) override;
    void UpdateBlackLevel(int value) override;
    void UpdateManualGainLevel(int value) override;
    void UpdateRearPotSelect(int value) override;
    void UpdateGamma(int value) override;
    void UpdateAGCLevel(int value) override;

    // Rebuilds the shutter speed list for these settings when it lists speeds (shutter
    // mode 0, trigger mode 0, 1 or 6): 1, or 0 when the list keeps its rows. Does
    // nothing but answer 1 while any argument is negative (not yet known).
    int BuildShutterList(int partialScan, int triggerMode, int shutterMode, int binning);
    // Enables, lists and sets what depends on trigger mode `triggerMode`.
    void ApplyTriggerMode(int triggerMode);

    int SelectionValue(Selection selection) const noexcept {
        return selections_[static_cast<std::size_t>(selection)];
    }
    const std::string& ExposureTimeText() const noexcept { return exposureTimeText_; }
    // Row i of the shutter speed list.
    const std::array<std::string, kShutterRowCount>& ShutterListTable() const noexcept {
        return shutterListTable_;
    }

private:
    int& Value(Selection selection) noexcept {
        return selections_[static_cast<std::size_t>(selection)];
    }

    // ---- Exchange of the selection values with the controls.
    void ReadControls();
    void WriteControls();

    // ---- The owner control.
    // Sets a property; an error reaches the operator as a message box. Never throws:
    // the set may run inside another set's change notification, which must go on.
    void SetProperty(automation::DispId property, automation::Variant value);
    void FillList(int listId, automation::DispId getValid, MinMaxRange range);

    // ---- Steps shared by the operations.
    void ReapplyShutterSpeed();
    void RebuildShutterListFor(int partialScan);
    void ApplyBinningEnabling(int triggerMode);
    void ApplyShutterSpeedEnabling(int triggerMode);
    void ShowTwoState(const TwoStateSetting& setting, int value);
    void ShowNumber(const NumberSetting& setting, int value);
    void MoveUpDown(int upDownId, int position);
    void ApplyManualGainEnabling();
    void Remember(std::string_view key, int value);
    void Remember(std::string_view key, std::string_view text);

    // ---- Initialisation.
    void RestoreRemembered(std::vector<std::pair<automation::DispId, automation::Variant>> sets);

    PageControls& controls_;
    OwnerControl owner_;

    std::array<int, kSelectionCount> selections_ = [] {
        std::array<int, kSelectionCount> none{};
        none.fill(-1);
        return none;
    }();
    std::string exposureTimeText_;
    std::array<std::string, kShutterRowCount> shutterListTable_;

    // The up-down controls whose position the page is setting: the field's action sets
    // the property again, and the update that it calls back must not move them again.
    std::vector<int> movingUpDowns_;
    // Set while a field is rewritten with the value in effect: its action sets nothing.
    bool rewritingField_ = false;
    // While the remembered settings are restored: the keys that the updates remembered,
    // which tell whether a set reached the page.
    std::optional<std::vector<std::string_view>> rememberedKeys_;
};

}  // namespace ui::camera_control
