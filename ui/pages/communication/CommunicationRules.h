// What the Communication page (dialog template 145) shows and asks, as data: its
// controls, texts, images, tooltips, file dialogs and timer periods.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/StringTable.h"

namespace ui::communication {

// Controls of template 145.
inline constexpr int kWriteCameraData = 1079;
inline constexpr int kOnlineIcon = 1091;
inline constexpr int kOnlineText = 230;
inline constexpr int kActivityIcon = 1089;
inline constexpr int kActivityText = 243;
inline constexpr int kPortList = 1000;
inline constexpr int kAutoSearch = 223;
inline constexpr int kSynchronizedIcon = 268;
inline constexpr int kSynchronizedText = 269;
inline constexpr int kSynchronizeCamera = 1008;
inline constexpr int kSynchronizeProgram = 1003;
inline constexpr int kWriteSettingsFile = 1004;
inline constexpr int kReadSettingsFile = 1080;
inline constexpr int kEEPROMAreaText = 211;
inline constexpr int kGetArea = 216;
inline constexpr int kAreaList = 1101;
inline constexpr int kStore = 1118;
inline constexpr int kLoad = 1119;
inline constexpr int kMessages = 1009;
inline constexpr int kWriteMessages = 1005;
inline constexpr int kClearMessages = 222;
inline constexpr int kErrorIndicator = 1120;

// Images.
inline constexpr int kSendingIcon = 144;
inline constexpr int kReceivingIcon = 146;
inline constexpr int kOnlineIconImage = 147;
inline constexpr int kOfflineIconImage = 148;
inline constexpr int kSynchronizedIconImage = 220;
inline constexpr int kNotSynchronizedIconImage = 224;
inline constexpr int kErrorBitmap = 286;

// Timer 1 hides the activity indicator this long after the end of the last exchange;
// timer 2 probes the camera at this period while the page is visible.
inline constexpr std::chrono::milliseconds kActivityHideDelay{200};
inline constexpr std::chrono::milliseconds kLinkCheckPeriod{60000};

// The profile entries of the page.
inline constexpr std::string_view kSection = "Communication";
inline constexpr std::string_view kComPortKey = "ComPort";
inline constexpr int kDefaultComPort = 1;
inline constexpr std::string_view kEEPROMAreaKey = "EEPROM Current Area";
inline constexpr std::string_view kUserAreaSection = "User Area";
inline constexpr std::string_view kSelectedUserAreaKey = "Selected User Area";
inline constexpr int kDefaultUserArea = 0;

struct Tooltip {
    int control;
    resources::StringId text;
};
inline constexpr Tooltip kTooltips[] = {
    {kPortList, resources::StringId::kTipComPortList},
    {kAutoSearch, resources::StringId::kTipAutoSearch},
    {kSynchronizeCamera, resources::StringId::kTipSynchronizeCamera},
    {kSynchronizeProgram, resources::StringId::kTipSynchronizeProgram},
    {kWriteSettingsFile, resources::StringId::kTipWriteSettingsFile},
    {kReadSettingsFile, resources::StringId::kTipReadSettingsFile},
    {kLoad, resources::StringId::kTipLoadUserSettings},
    {kStore, resources::StringId::kTipStoreUserSettings},
    {kEEPROMAreaText, resources::StringId::kTipPowerUpArea},
    {kGetArea, resources::StringId::kTipGetPowerUpArea},
};

// The file dialogs of the page's buttons.
enum class FileDialogKind { kSave, kOpen };
struct FileDialog {
    FileDialogKind kind;
    std::string_view defaultExtension;
    resources::StringId filter;  // "Description (*.ext)|*.ext||"
};
inline constexpr FileDialog kSettingsFileSave{FileDialogKind::kSave, "cam",
                                              resources::StringId::kSettingsFileFilter};
inline constexpr FileDialog kSettingsFileOpen{FileDialogKind::kOpen, "cam",
                                              resources::StringId::kSettingsFileFilter};
inline constexpr FileDialog kCameraDataSave{FileDialogKind::kSave, "txt",
                                            resources::StringId::kCameraDataFileFilter};
inline constexpr FileDialog kMessagesSave{FileDialogKind::kSave, "txt",
                                          resources::StringId::kMessagesFileFilter};

// "COM1", "COM2", ... for first..last: entry i of the port list is port first + i.
std::vector<std::string> PortEntries(int first, int last);
// "Factory", then "User 1", "User 2", ... for the user areas first..last.
std::vector<std::string> AreaEntries(int firstUserArea, int lastUserArea);
// The name of a power-up area: "Factory" (0), "User 1".."User 3"; empty otherwise.
std::string EEPROMAreaText(int area);

std::string_view OnlineText(bool online) noexcept;
int OnlineIconImage(bool online) noexcept;
std::string_view SynchronizedText(bool synchronized) noexcept;
int SynchronizedIconImage(bool synchronized) noexcept;

}  // namespace ui::communication
