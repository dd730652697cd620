// The controls of the Camera Control page (dialog template 132) as the page's rules
// drive them, addressed by control ID. The page's view implements this over its
// widgets; the rules never see a widget.
#pragma once

#include <string>
#include <string_view>

namespace ui::camera_control {

// The control IDs of template 132 that the rules address.
namespace id {
// Radio pairs: the first button stands for 0, the second for 1.
inline constexpr int kShutterModeNormal = 1103;
inline constexpr int kShutterModeProgrammable = 1104;
inline constexpr int kEEN = 252;
inline constexpr int kWEN = 1070;
inline constexpr int kTriggerActiveL = 1058;
inline constexpr int kTriggerActiveH = 1071;
inline constexpr int kWENActiveL = 248;
inline constexpr int kWENActiveH = 1066;
inline constexpr int kHDSync = 1115;
inline constexpr int kHDAsync = 1116;
inline constexpr int kSyncOutputOff = 1054;
inline constexpr int kSyncOutputOn = 1061;
inline constexpr int kPixelClockOff = 1110;
inline constexpr int kPixelClockOn = 1111;
inline constexpr int kGamma10 = 1113;
inline constexpr int kGamma045 = 1112;
inline constexpr int kManualGain = 1108;
inline constexpr int kAutoGain = 1107;
inline constexpr int kRearPotOff = 1053;
inline constexpr int kRearPotOn = 1060;
// Lists.
inline constexpr int kShutterSpeedList = 1001;
inline constexpr int kPartialScanList = 274;
inline constexpr int kTriggerModeList = 273;
inline constexpr int kBinningList = 1002;
// The read-only exposure time of programmable exposure, in the place of list 1001.
inline constexpr int kExposureTimeField = 1010;
// Number fields and the up-down control of each.
inline constexpr int kProgrammableExposureField = 1106;
inline constexpr int kProgrammableExposureUpDown = 1105;
inline constexpr int kAGCLevelField = 1009;
inline constexpr int kAGCLevelUpDown = 1015;
inline constexpr int kManualGainLevelField = 1007;
inline constexpr int kManualGainLevelUpDown = 265;
inline constexpr int kBlackLevelField = 1121;
inline constexpr int kBlackLevelUpDown = 1122;
inline constexpr int kWhiteClipField = 249;
inline constexpr int kWhiteClipUpDown = 259;
// The online status bar and its two bitmaps.
inline constexpr int kStatusBar = 1118;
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
