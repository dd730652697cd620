// The dialog templates of the XVekK4 module, as data: per dialog its size in dialog
// units, caption and styles, and its controls in template order, which is also the tab
// order. The builder in ui/dialog turns a template into widgets; nothing here needs Qt.
//
// Rectangles are in dialog units (x, y, width, height). A drop-down list's height is
// the height of its opened list; icon and bitmap controls take the size of their image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace resources {

// Template IDs.
inline constexpr int kAboutPageTemplate = 100;
inline constexpr int kCameraControlPageTemplate = 132;
inline constexpr int kCommunicationPageTemplate = 145;
inline constexpr int kPropertyPageTemplate = 202;
inline constexpr int kToolBarPanelTemplate = 204;
inline constexpr int kToolWindowTemplate = 218;
inline constexpr int kProgressDialogTemplate = 219;

// The ID of a control that the code never addresses (a label, a group box).
inline constexpr int kNoControlId = -1;

enum class ControlKind : std::uint8_t {
    kGroupBox,
    kRadioButton,  // automatic radio button
    kCheckBox,     // automatic check box
    kPushButton,
    kDefaultPushButton,
    kLabel,         // static text
    kEdit,          // single- or multi-line edit field
    kDropDownList,  // combo box without edit field
    kComboBox,      // combo box with edit field
    kListBox,
    kIcon,    // static showing an icon (imageId)
    kBitmap,  // static showing a bitmap (imageId, 0 = none yet)
    kFrame,   // grey frame
    kProgressBar,
    kUpDown,  // attaches to the edit field just before it
};

// Control styles, combined with |.
enum ControlStyle : std::uint32_t {
    kNoStyle = 0,
    kGroup = 1u << 0,  // starts a group (radio groups, arrow-key navigation)
    kTabStop = 1u << 1,
    kHidden = 1u << 2,  // not visible when created
    kDisabled = 1u << 3,
    kReadOnly = 1u << 4,
    kCentered = 1u << 5,     // centred text
    kDigitsOnly = 1u << 6,   // edit accepts digits only
    kAutoHScroll = 1u << 7,  // edit scrolls horizontally
    kMultiLine = 1u << 8,
    kVScroll = 1u << 9,    // vertical scroll bar
    kSorted = 1u << 10,    // list keeps its rows sorted
    kNoPrefix = 1u << 11,  // static shows '&' literally
    kBorder = 1u << 12,    // thin border around an image or frame
    kRealSize = 1u << 13,  // image at its own size, never scaled
    kSmooth = 1u << 14,    // progress bar without segments
};
using ControlStyles = std::uint32_t;

// Dialog styles, combined with |.
enum DialogStyle : std::uint32_t {
    kChild = 1u << 0,
    kPopup = 1u << 1,
    kCaption = 1u << 2,
    kSystemMenu = 1u << 3,
    kMinimizeBox = 1u << 4,
    kModalFrame = 1u << 5,
    kDialogFrame = 1u << 6,
    kVisible = 1u << 7,
    kControlParent = 1u << 8,
    kContextHelp = 1u << 9,
    kToolWindow = 1u << 10,
    kTopMost = 1u << 11,
    kSetForeground = 1u << 12,
};
using DialogStyles = std::uint32_t;

struct DialogRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct ControlTemplate {
    int id = kNoControlId;
    ControlKind kind = ControlKind::kLabel;
    std::string_view text;  // as in the template, '&' marks a mnemonic
    DialogRect rect;
    ControlStyles styles = kNoStyle;
    int imageId = 0;  // icon or bitmap resource, 0 = none
    // Accessible name where neither the control's text, nor its image, nor a label
    // beside it or a group box around it names it.
    std::string_view accessibleName = {};
};

struct DialogTemplate {
    int id = 0;
    int cx = 0;  // size in dialog units
    int cy = 0;
    std::string_view caption;
    DialogStyles styles = kNoStyle;
    std::span<const ControlTemplate> controls;
};

// Control IDs per template. IDs repeat between templates (1118 is a bitmap on one
// page and a push button on another), so each template has its own names.
namespace about_page {
inline constexpr int kPictureFrame = 271;
inline constexpr int kLink = 272;
inline constexpr int kAlwaysOnTop = 1081;
inline constexpr int kModelName = 279;
inline constexpr int kCameraId = 278;
inline constexpr int kUserId = 280;
inline constexpr int kSaveUserId = 283;
inline constexpr int kProtectUserId = 281;
inline constexpr int kEditUserId = 282;
inline constexpr int kHelpFiles = 277;
inline constexpr int kOpenHelpFile = 225;
inline constexpr int kOnlineBar = 1118;
}  // namespace about_page

namespace camera_control_page {
inline constexpr int kShutterModeNormal = 1103;
inline constexpr int kShutterModeProgrammable = 1104;
inline constexpr int kProgrammableExposure = 1106;
inline constexpr int kProgrammableExposureSpin = 1105;
inline constexpr int kExposureTime = 1010;
inline constexpr int kShutterSpeed = 1001;
inline constexpr int kPartialScan = 274;
inline constexpr int kTriggerMode = 273;
inline constexpr int kEen = 252;
inline constexpr int kWen = 1070;
inline constexpr int kTriggerActiveLow = 1058;
inline constexpr int kTriggerActiveHigh = 1071;
inline constexpr int kWenActiveLow = 248;
inline constexpr int kWenActiveHigh = 1066;
inline constexpr int kHdSyncGroup = 1114;
inline constexpr int kHdSync = 1115;
inline constexpr int kHdAsync = 1116;
inline constexpr int kSyncSignalGroup = 1117;
inline constexpr int kSyncSignalOff = 1054;
inline constexpr int kSyncSignalOn = 1061;
inline constexpr int kPixelClockOff = 1110;
inline constexpr int kPixelClockOn = 1111;
inline constexpr int kBinning = 1002;
inline constexpr int kGamma10 = 1113;
inline constexpr int kGamma045 = 1112;
inline constexpr int kManualGain = 1108;
inline constexpr int kAutoGain = 1107;
inline constexpr int kAgcLevel = 1009;
inline constexpr int kAgcLevelSpin = 1015;
inline constexpr int kManualGainLevel = 1007;
inline constexpr int kManualGainLevelSpin = 265;
inline constexpr int kRearPotOff = 1053;
inline constexpr int kRearPotOn = 1060;
inline constexpr int kBlackLevel = 1121;
inline constexpr int kBlackLevelSpin = 1122;
inline constexpr int kWhiteClip = 249;
inline constexpr int kWhiteClipSpin = 259;
inline constexpr int kOnlineBar = 1118;
}  // namespace camera_control_page

namespace communication_page {
inline constexpr int kWriteCameraData = 1079;
inline constexpr int kOnlineIcon = 1091;
inline constexpr int kOnlineText = 230;
inline constexpr int kActivityIcon = 1089;
inline constexpr int kActivityText = 243;
inline constexpr int kComPort = 1000;
inline constexpr int kAuto = 223;
inline constexpr int kSynchronizedIcon = 268;
inline constexpr int kSynchronizedText = 269;
inline constexpr int kSynchronizeCamera = 1008;
inline constexpr int kSynchronizeProgram = 1003;
inline constexpr int kWriteToFile = 1004;
inline constexpr int kReadFromFile = 1080;
inline constexpr int kEepromArea = 211;
inline constexpr int kGetArea = 216;
inline constexpr int kSettingsArea = 1101;
inline constexpr int kStore = 1118;
inline constexpr int kLoad = 1119;
inline constexpr int kMessages = 1009;
inline constexpr int kWriteMessages = 1005;
inline constexpr int kClearMessages = 222;
inline constexpr int kErrorIndicator = 1120;
}  // namespace communication_page

namespace property_page {
inline constexpr int kShowCameraControl = 227;
inline constexpr int kShowCommunication = 261;
inline constexpr int kShowAbout = 264;
}  // namespace property_page

namespace progress_dialog {
inline constexpr int kStatusText = 238;
inline constexpr int kCancel = 223;
inline constexpr int kProgressBar = 234;
}  // namespace progress_dialog

// Every template, in ascending order of its ID.
std::span<const DialogTemplate> DialogTemplates() noexcept;

// The template with this ID, or nullptr.
const DialogTemplate* FindDialogTemplate(int id) noexcept;

// The control with this ID in a template, or nullptr (also for kNoControlId).
const ControlTemplate* FindControl(const DialogTemplate& dialog, int controlId) noexcept;

}  // namespace resources
