/*
 * Holds the layouts of the program's pages and dialogs as constant tables and looks them up by ID.
 * Each control array is referred to by one entry of kTemplates, which adds the dialog's size,
 * caption and styles. Compile-time checks walk these tables, so an edit that breaks ID uniqueness,
 * template order or the grouping of neighbouring controls stops the build. Callers take the whole
 * list, or find a template first and then a control within it; both lookups return pointers into
 * constant data, or null when nothing matches.
 */
#include "resources/DialogTemplates.h"

#include <algorithm>
#include <array>

namespace resources {
namespace {

using enum ControlKind;

// Marks controls that are not addressed by ID, such as fixed captions and group boxes. Many
// entries of one template may share it, which is why IdsUnique and FindControl treat it specially.
constexpr int kNone = kNoControlId;

// Styles that recur.
constexpr ControlStyles kFirstRadio = kGroup | kTabStop;
// Only the tab stop: whether the control is a push button or a check box comes from its kind, so
// both use this set.
constexpr ControlStyles kButton = kTabStop;
constexpr ControlStyles kNumberField = kTabStop | kDigitsOnly | kAutoHScroll;
// Read-only fields keep their tab stop, so the keyboard focus can still reach them.
constexpr ControlStyles kReadOnlyCentred = kTabStop | kReadOnly | kCentered | kAutoHScroll;
constexpr ControlStyles kList = kTabStop | kVScroll;

namespace ab = about_page;
// An entry gives the ID, kind, text and rectangle (left, top, width, height), then, where needed,
// the styles, an image ID and a further text. That last text appears on controls whose own text is
// empty, such as the picture frame. The entries are positional, so a value left out in the middle
// would shift the meaning of those after it; kNoStyle and 0 fill such places.
constexpr ControlTemplate kAboutControls[] = {
    {ab::kPictureFrame, kFrame, "", {7, 7, 137, 96}, kBorder, 0, "Camera picture"},
    {kNone, kLabel, "RM-K4", {155, 7, 41, 8}, kNoPrefix},
    {kNone, kLabel, "- Camera Control Tool", {155, 15, 69, 8}},
    {kNone, kLabel, "Version 1.4", {155, 26, 68, 8}, kNoPrefix},
    {kNone, kIcon, "", {156, 51, 20, 20}, kNoStyle, 150},
    {ab::kLink, kLabel, "", {155, 74, 62, 8}, kNoPrefix, 0, "Web address"},
    {ab::kAlwaysOnTop, kCheckBox, "Windows Always on Top", {148, 94, 91, 10}, kButton},
    {kNone, kGroupBox, "Camera Data", {7, 105, 236, 60}},
    {kNone, kLabel, "Model Name", {15, 119, 41, 8}},
    {ab::kModelName, kEdit, "", {60, 116, 50, 14}, kReadOnlyCentred},
    {kNone, kLabel, "Camera ID", {119, 119, 34, 8}},
    {ab::kCameraId, kEdit, "", {161, 116, 72, 14}, kReadOnlyCentred},
    {kNone, kLabel, "User ID", {16, 136, 25, 8}},
    {ab::kUserId, kEdit, "", {60, 134, 72, 14}, kTabStop | kAutoHScroll},
    {ab::kSaveUserId, kDefaultPushButton, "Save User ID", {167, 135, 60, 14}, kButton},
    {ab::kProtectUserId, kRadioButton, "Protect User ID", {58, 152, 65, 10}, kFirstRadio},
    {ab::kEditUserId, kRadioButton, "Edit User ID", {135, 152, 54, 10}},
    {kNone, kGroupBox, "Help", {7, 165, 236, 42}},
    {kNone, kLabel, "Select Help File", {49, 173, 50, 8}},
    {ab::kHelpFiles, kComboBox, "", {22, 185, 114, 52}, kList | kSorted | kAutoHScroll},
    {ab::kOpenHelpFile, kDefaultPushButton, "Open Help File", {167, 184, 59, 14}, kButton},
    {ab::kOnlineBar, kBitmap, "", {7, 207, 235, 4}, kRealSize | kBorder, 283},
};

namespace cc = camera_control_page;
// Order in this table matters more than position on the page, since up-downs and radio groups are
// tied to their neighbours. Manual Gain Control, for example, comes first and carries the group
// flag although it sits at y 224, below Auto Gain Control at y 212. The exposure time field and
// the shutter speed list share the corner (13, 53) and the width 100, so they cover each other
// when both are shown. The list's height of 200 would reach y 253, across the groups below, so it
// cannot be read as the height of the closed field.
constexpr ControlTemplate kCameraControlControls[] = {
    {kNone, kGroupBox, "Shutter Mode", {7, 3, 236, 32}},
    {cc::kShutterModeNormal, kRadioButton, "Normal", {16, 12, 38, 10}, kFirstRadio},
    {cc::kShutterModeProgrammable, kRadioButton, "Programmable Exposure", {16, 23, 92, 10}},
    {kNone, kLabel, "Programmable Exposure", {110, 18, 77, 8}},
    {cc::kProgrammableExposure, kEdit, "", {189, 16, 34, 14}, kNumberField},
    {cc::kProgrammableExposureSpin, kUpDown, "", {208, 10, 11, 14}},
    {kNone, kLabel, " .3H", {223, 19, 14, 8}},
    {kNone, kGroupBox, "Shutter Speed", {7, 35, 115, 38}},
    {cc::kExposureTime, kEdit, "", {13, 53, 100, 14}, kTabStop | kReadOnly | kAutoHScroll},
    {cc::kShutterSpeed, kDropDownList, "", {13, 53, 100, 200}, kList},
    {kNone, kGroupBox, "Partial Scan Mode", {128, 35, 115, 38}},
    {cc::kPartialScan, kDropDownList, "", {135, 52, 100, 89}, kList},
    {kNone, kGroupBox, "Trigger Mode", {7, 74, 115, 30}},
    {cc::kTriggerMode, kDropDownList, "", {14, 85, 100, 95}, kList},
    {kNone, kGroupBox, "EEN/WEN", {128, 74, 115, 30}},
    {cc::kEen, kRadioButton, "EEN", {135, 86, 31, 10}, kFirstRadio},
    {cc::kWen, kRadioButton, "WEN", {190, 86, 33, 10}},
    {kNone, kGroupBox, "Trigger Polarity", {7, 106, 115, 31}},
    {cc::kTriggerActiveLow, kRadioButton, "Active L", {15, 118, 42, 10}, kFirstRadio},
    {cc::kTriggerActiveHigh, kRadioButton, "Active H", {76, 118, 43, 10}},
    {kNone, kGroupBox, "WEN Polarity", {128, 106, 115, 30}},
    {cc::kWenActiveLow, kRadioButton, "Active L", {135, 119, 42, 10}, kFirstRadio},
    {cc::kWenActiveHigh, kRadioButton, "Active H", {190, 119, 43, 10}},
    {cc::kHdSyncGroup, kGroupBox, "HD Synchronous Accumulation", {7, 137, 116, 30}},
    {cc::kHdSync, kRadioButton, "Sync", {16, 151, 32, 10}, kFirstRadio},
    {cc::kHdAsync, kRadioButton, "Async", {75, 151, 35, 10}},
    {cc::kSyncSignalGroup, kGroupBox, "Sync Signal Output", {128, 137, 116, 30}},
    {cc::kSyncSignalOff, kRadioButton, "Off", {137, 150, 25, 10}, kFirstRadio},
    {cc::kSyncSignalOn, kRadioButton, "On", {191, 150, 25, 10}},
    {kNone, kGroupBox, "Pixel Clock Out", {7, 169, 116, 30}},
    {cc::kPixelClockOff, kRadioButton, "Off", {16, 182, 25, 10}, kFirstRadio},
    {cc::kPixelClockOn, kRadioButton, "On", {75, 182, 25, 10}},
    {kNone, kGroupBox, "Binning", {128, 169, 116, 30}},
    {cc::kBinning, kDropDownList, "", {135, 180, 100, 67}, kList},
    {kNone, kGroupBox, "Gamma Correction", {126, 243, 118, 30}},
    {cc::kGamma10, kRadioButton, "1.0", {138, 257, 26, 10}, kFirstRadio},
    {cc::kGamma045, kRadioButton, "0.45", {199, 257, 30, 10}},
    {kNone, kGroupBox, "Gain Setup", {6, 199, 116, 44}},
    {cc::kManualGain, kRadioButton, "Manual Gain Control", {15, 224, 80, 11}, kFirstRadio},
    {cc::kAutoGain, kRadioButton, "Auto Gain Control", {15, 212, 71, 10}},
    {kNone, kGroupBox, "Gain Level", {126, 199, 117, 44}},
    {kNone, kLabel, "AGC Level", {132, 211, 35, 8}},
    {cc::kAgcLevel, kEdit, "", {201, 207, 34, 14}, kNumberField},
    {cc::kAgcLevelSpin, kUpDown, "", {233, 207, 11, 14}},
    {kNone, kLabel, "Manual Gain Level", {131, 228, 60, 8}},
    {cc::kManualGainLevel, kEdit, "", {201, 225, 34, 14}, kNumberField},
    {cc::kManualGainLevelSpin, kUpDown, "", {234, 225, 11, 14}},
    {kNone, kGroupBox, "Rear Potentiometer Select ", {7, 243, 115, 30}},
    {cc::kRearPotOff, kRadioButton, "Off", {80, 257, 25, 10}, kFirstRadio},
    {cc::kRearPotOn, kRadioButton, "On", {16, 257, 25, 10}},
    {cc::kBlackLevel, kEdit, "", {72, 283, 37, 14}, kNumberField},
    {cc::kBlackLevelSpin, kUpDown, "", {108, 283, 11, 14}},
    {cc::kWhiteClip, kEdit, "", {183, 284, 37, 14}, kNumberField},
    {cc::kWhiteClipSpin, kUpDown, "", {219, 284, 11, 14}},
    {kNone, kGroupBox, "Levels", {7, 273, 236, 31}},
    {kNone, kLabel, "Black Level", {17, 286, 38, 8}},
    {kNone, kLabel, "White Clip Level", {128, 286, 52, 8}},
    {cc::kOnlineBar, kBitmap, "", {7, 304, 235, 4}, kBorder, 283},
    {kNone, kLabel, "RM-K4           |     RM-K4-20", {15, 44, 84, 8}, kNoPrefix},
};

namespace cm = communication_page;
// The status icons and their texts have IDs of their own, so each can be found and changed
// separately; the activity icon starts hidden. The two small bitmaps in the Files group have no ID
// and cannot be reached through FindControl. The error indicator has image 0, meaning that the
// table names no picture for it.
constexpr ControlTemplate kCommunicationControls[] = {
    {kNone, kGroupBox, "Write All Camera Data to File", {7, 3, 117, 40}},
    {cm::kWriteCameraData, kPushButton, "Write Camera Data", {28, 18, 76, 14}, kButton},
    {kNone, kGroupBox, "Status", {128, 3, 115, 40}},
    {cm::kOnlineIcon, kIcon, "", {133, 16, 20, 20}, kNoStyle, 148},
    {cm::kOnlineText, kLabel, "Off-line", {154, 22, 23, 8}},
    {cm::kActivityIcon, kIcon, "", {183, 16, 20, 20}, kHidden, 144},
    {cm::kActivityText, kLabel, "Receiving", {204, 22, 33, 8}},
    {kNone, kGroupBox, "Communication Port", {7, 43, 236, 32}},
    {cm::kComPort, kDropDownList, "", {13, 55, 52, 52}, kList},
    {cm::kAuto, kPushButton, "Auto", {74, 54, 38, 14}, kButton},
    {kNone, kGroupBox, "Synchronize", {7, 75, 236, 35}},
    {cm::kSynchronizedIcon, kIcon, "", {11, 84, 20, 20}, kNoStyle, 224},
    {cm::kSynchronizedText, kLabel, "Not Synchronized", {34, 91, 56, 8}},
    {cm::kSynchronizeCamera, kPushButton, "Synchronize Camera", {94, 88, 71, 14}, kButton},
    {cm::kSynchronizeProgram, kPushButton, "Synchronize Program", {168, 88, 71, 14}, kButton},
    {kNone, kGroupBox, "Files", {7, 110, 236, 33}},
    {kNone, kBitmap, "", {23, 123, 11, 10}, kNoStyle, 235},
    {cm::kWriteToFile, kPushButton, "Write to File...", {39, 121, 76, 14}, kButton},
    {kNone, kBitmap, "", {139, 124, 11, 10}, kNoStyle, 232},
    {cm::kReadFromFile, kPushButton, "Read from File...", {158, 121, 76, 14}, kButton},
    {kNone, kGroupBox, "EEPROM Current Area", {7, 144, 103, 33}},
    {cm::kEepromArea, kEdit, "", {19, 157, 40, 14}, kReadOnlyCentred},
    {cm::kGetArea, kPushButton, "Get Area", {69, 157, 35, 14}, kButton},
    {kNone, kGroupBox, "Factory and User Settings In Camera", {114, 144, 129, 33}},
    {cm::kSettingsArea, kDropDownList, "", {121, 158, 46, 58}, kList},
    {cm::kStore, kPushButton, "Store", {171, 157, 31, 14}, kButton},
    {cm::kLoad, kPushButton, "Load", {207, 157, 30, 14}, kButton},
    {kNone, kGroupBox, "Control Tool Messages", {7, 178, 236, 56}},
    {cm::kMessages, kEdit, "", {13, 188, 172, 41}, kTabStop | kMultiLine | kReadOnly | kVScroll},
    {cm::kWriteMessages, kPushButton, "Write To File", {189, 187, 50, 14}, kButton},
    {cm::kClearMessages, kPushButton, "Clear", {189, 203, 50, 13}, kButton},
    {cm::kErrorIndicator, kBitmap, "", {207, 218, 12, 11}, kRealSize, 0, "Error indicator"},
};

namespace pp = property_page;
// The group box comes first and has no ID; only the check boxes can be looked up.
constexpr ControlTemplate kPropertyPageControls[] = {
    {kNone, kGroupBox, "Show tool windows", {7, 3, 236, 52}},
    {pp::kShowCameraControl, kCheckBox, "Camera Control", {14, 13, 64, 10}, kTabStop},
    {pp::kShowCommunication, kCheckBox, "Communication", {14, 27, 64, 10}, kTabStop},
    {pp::kShowAbout, kCheckBox, "About", {14, 41, 35, 10}, kTabStop},
};

namespace pd = progress_dialog;
// Cancel starts hidden, so a dialog that can be cancelled has to show the button itself.
constexpr ControlTemplate kProgressControls[] = {
    {pd::kStatusText, kLabel, "Static...", {7, 7, 112, 22}},
    {pd::kCancel, kPushButton, "Cancel", {120, 7, 50, 14}, kButton | kHidden},
    {pd::kProgressBar, kProgressBar, "", {7, 32, 163, 14}, kSmooth, 0, "Progress"},
};

// Pages do not include kVisible, unlike the tool bar panel and the progress dialog, so showing a
// page is a separate step.
constexpr DialogStyles kPage = kChild | kControlParent;

// Entries stand in strictly ascending order of ID, and a new one must go in its place or the build
// stops. The control arrays are only referred to, not copied. The tool bar panel and the tool
// window list no controls: the checks pass trivially for them and FindControl finds nothing there.
// No check compares a control with its dialog's size, so that is left to the editor: the lowest
// edge on the camera control page is the online bar's, at 304 + 4 = 308 of 315.
constexpr std::array kTemplates = {
    DialogTemplate{kAboutPageTemplate, 250, 219, "", kPage, kAboutControls},
    DialogTemplate{kCameraControlPageTemplate, 250, 315, "", kPage | kContextHelp,
                   kCameraControlControls},
    DialogTemplate{kCommunicationPageTemplate, 250, 240, "", kPage, kCommunicationControls},
    DialogTemplate{kPropertyPageTemplate, 250, 62, "", kPage, kPropertyPageControls},
    DialogTemplate{kToolBarPanelTemplate, 264, 25, "", kChild | kVisible, {}},
    DialogTemplate{kToolWindowTemplate,
                   251,
                   111,
                   "",
                   kPopup | kCaption | kSystemMenu | kMinimizeBox | kDialogFrame | kToolWindow |
                       kTopMost | kControlParent | kSetForeground,
                   {}},
    DialogTemplate{kProgressDialogTemplate, 177, 53, "Progress (64 %)",
                   kPopup | kCaption | kModalFrame | kVisible, kProgressControls},
};

// Compile-time checks of every template.

constexpr bool IdsUnique(std::span<const ControlTemplate> controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            // FindControl returns the first match, so a second control with the same ID could
            // never be reached. Entries without an ID are exempt.
            if (controls[i].id != kNoControlId && controls[i].id == controls[j].id) return false;
        }
    }
    return true;
}

// An up-down attaches to the edit field just before it.
constexpr bool UpDownsFollowFields(std::span<const ControlTemplate> controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind != kUpDown) continue;
        // The test for i == 0 has to come first: i is unsigned, so i - 1 would wrap round and
        // index far outside the span. An up-down also needs an ID of its own.
        if (i == 0 || controls[i - 1].kind != kEdit || controls[i].id == kNoControlId) {
            return false;
        }
    }
    return true;
}

// A radio group starts at its flagged button and runs over the radio buttons right
// after it; a button without the flag must follow another button of its group.
constexpr bool RadioGroupsStartFlagged(std::span<const ControlTemplate> controls) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& c = controls[i];
        // Flagged buttons may stand anywhere, since they open a group. An unflagged one needs a
        // radio button directly before it, and as that one passes the same test, the chain leads
        // back to a flagged button. A label placed between the "Off" and "On" of one group would
        // therefore fail the check.
        if (c.kind != kRadioButton || (c.styles & kGroup) != 0) continue;
        if (i == 0 || controls[i - 1].kind != kRadioButton) return false;
    }
    return true;
}

// Addressed controls and radio buttons have IDs; images name a resource.
constexpr bool KindsComplete(std::span<const ControlTemplate> controls) {
    for (const ControlTemplate& c : controls) {
        if (c.kind == kRadioButton && c.id == kNoControlId) return false;
        // Only icons must name an image. Bitmaps are not tested, and the error indicator relies on
        // that with its image 0.
        if (c.kind == kIcon && c.imageId == 0) return false;
        // A rectangle left out or given without its size has zeros here and is caught.
        if (c.rect.cx <= 0 || c.rect.cy <= 0) return false;
    }
    return true;
}

constexpr bool TemplatesSound() {
    for (std::size_t i = 0; i < kTemplates.size(); ++i) {
        // Using >= rejects equal IDs as well as wrong order, so this one test also proves that no
        // two templates share an ID.
        if (i > 0 && kTemplates[i - 1].id >= kTemplates[i].id) return false;
    }
    return true;
}

// Takes the check as a function pointer, so one walk over the templates serves every per-template
// rule. A new rule needs only a constexpr function of this signature and a static_assert below.
constexpr bool AllTemplates(bool (*check)(std::span<const ControlTemplate>)) {
    return std::all_of(kTemplates.begin(), kTemplates.end(),
                       [check](const DialogTemplate& t) { return check(t.controls); });
}

static_assert(TemplatesSound(), "templates in ascending order of their IDs");
static_assert(AllTemplates(IdsUnique), "control IDs unique within a template");
static_assert(AllTemplates(UpDownsFollowFields), "every up-down right after its field");
static_assert(AllTemplates(RadioGroupsStartFlagged), "radio groups start at a flagged button");
static_assert(AllTemplates(KindsComplete), "radio IDs, icon images and sizes present");

}  // namespace

// The span refers to a constant with static storage, so it and pointers taken from it stay valid
// for the whole run of the program.
std::span<const DialogTemplate> DialogTemplates() noexcept {
    return kTemplates;
}

const DialogTemplate* FindDialogTemplate(int id) noexcept {
    // A linear search, which does not depend on the ascending order; since IDs are unique, the
    // first match is the only one.
    const auto it = std::find_if(kTemplates.begin(), kTemplates.end(),
                                 [id](const DialogTemplate& t) { return t.id == id; });
    // The iterator of a std::array need not be a plain pointer, so &*it makes one. The end is
    // tested first because it must not be dereferenced.
    return it == kTemplates.end() ? nullptr : &*it;
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, int controlId) noexcept {
    // Without this test, a search for kNoControlId would succeed with the first unaddressed
    // control, on the About page a mere caption.
    if (controlId == kNoControlId) return nullptr;
    const auto it =
        std::find_if(dialog.controls.begin(), dialog.controls.end(),
                     [controlId](const ControlTemplate& c) { return c.id == controlId; });
    // For a template of this table the pointer leads into its constant control array, so it stays
    // valid even if the dialog passed in was a temporary copy.
    return it == dialog.controls.end() ? nullptr : &*it;
}

}  // namespace resources
