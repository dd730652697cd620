// The controls of the Camera Control page (dialog template 132) as the page model
// drives them, addressed by control ID. The page's view implements this over its
// widgets; the model never sees a widget.
#pragma once

#include <string>
#include <string_view>

#include "resources/DialogTemplates.h"

namespace ui::camera_control {

// The control IDs of template 132 that the page model addresses, by their roles.
namespace id {
namespace cc = resources::camera_control_page;
// Radio pairs: the first button stands for 0, the second for 1.
inline constexpr int kShutterModeNormal = cc::kShutterModeNormal;
inline constexpr int kShutterModeProgrammable = cc::kShutterModeProgrammable;
inline constexpr int kEEN = cc::kEen;
inline constexpr int kWEN = cc::kWen;
inline constexpr int kTriggerActiveL = cc::kTriggerActiveLow;
inline constexpr int kTriggerActiveH = cc::kTriggerActiveHigh;
inline constexpr int kWENActiveL = cc::kWenActiveLow;
inline constexpr int kWENActiveH = cc::kWenActiveHigh;
inline constexpr int kHDSync = cc::kHdSync;
inline constexpr int kHDAsync = cc::kHdAsync;
inline constexpr int kSyncOutputOff = cc::kSyncSignalOff;
inline constexpr int kSyncOutputOn = cc::kSyncSignalOn;
inline constexpr int kPixelClockOff = cc::kPixelClockOff;
inline constexpr int kPixelClockOn = cc::kPixelClockOn;
inline constexpr int kGamma10 = cc::kGamma10;
inline constexpr int kGamma045 = cc::kGamma045;
inline constexpr int kManualGain = cc::kManualGain;
inline constexpr int kAutoGain = cc::kAutoGain;
inline constexpr int kRearPotOff = cc::kRearPotOff;
inline constexpr int kRearPotOn = cc::kRearPotOn;
// Lists.
inline constexpr int kShutterSpeedList = cc::kShutterSpeed;
inline constexpr int kPartialScanList = cc::kPartialScan;
inline constexpr int kTriggerModeList = cc::kTriggerMode;
inline constexpr int kBinningList = cc::kBinning;
// The read-only exposure time of programmable exposure, in the place of list 1001.
inline constexpr int kExposureTimeField = cc::kExposureTime;
// Number fields and the up-down control of each.
inline constexpr int kProgrammableExposureField = cc::kProgrammableExposure;
inline constexpr int kProgrammableExposureUpDown = cc::kProgrammableExposureSpin;
inline constexpr int kAGCLevelField = cc::kAgcLevel;
inline constexpr int kAGCLevelUpDown = cc::kAgcLevelSpin;
inline constexpr int kManualGainLevelField = cc::kManualGainLevel;
inline constexpr int kManualGainLevelUpDown = cc::kManualGainLevelSpin;
inline constexpr int kBlackLevelField = cc::kBlackLevel;
inline constexpr int kBlackLevelUpDown = cc::kBlackLevelSpin;
inline constexpr int kWhiteClipField = cc::kWhiteClip;
inline constexpr int kWhiteClipUpDown = cc::kWhiteClipSpin;
// The online status bar and its two bitmaps.
inline constexpr int kStatusBar = cc::kOnlineBar;
inline constexpr int kOfflineBitmap = 283;
inline constexpr int kOnlineBitmap = 285;
}  // namespace id

class PageControls {
public:
    virtual ~PageControls() = default;

    // Whether the control exists (the page's window and that control were made).
    virtual bool Exists(int controlId) const = 0;
    virtual void SetEnabled(int controlId, bool enabled) = 0;
    virtual void SetVisible(int controlId, bool visible) = 0;

    // A radio group, by the button that starts it: the index of the button that is on,
    // counted from the first, or -1 for none. Setting an index the group lacks turns
    // every button off; setting runs no action.
    virtual int RadioGroupIndex(int firstButtonId) const = 0;
    virtual void SetRadioGroupIndex(int firstButtonId, int index) = 0;

    // Drop-down lists. Changing rows or the selection runs no action; clearing the
    // rows leaves no row selected. A row that is not `selectable` is shown but the
    // operator cannot choose it.
    virtual void ClearList(int listId) = 0;
    virtual void AddListRow(int listId, std::string_view text, bool selectable) = 0;
    virtual int ListRowCount(int listId) const = 0;
    virtual std::string ListRowText(int listId, int row) const = 0;
    // The selected row, -1 for none; selecting -1 or a row the list lacks selects none.
    virtual int SelectedRow(int listId) const = 0;
    virtual void SelectRow(int listId, int row) = 0;

    // A field's text. Setting the text of a number field runs its text-changed action.
    virtual void SetFieldText(int fieldId, std::string_view text) = 0;

    // Up-down controls. The range bounds the position; a new range leaves the position
    // alone. The position is what the control reports for its field: the typed number
    // when it lies in the range, otherwise the previous position. Setting a position
    // (brought into the range) rewrites the field, whose text-changed action runs
    // before the call returns.
    virtual void SetUpDownRange(int upDownId, int min, int max) = 0;
    virtual int UpDownPosition(int upDownId) = 0;
    virtual void SetUpDownPosition(int upDownId, int position) = 0;

    // Shows a bitmap of the module's resources in a picture control.
    virtual void SetBitmap(int pictureId, int bitmapId) = 0;
};

}  // namespace ui::camera_control
