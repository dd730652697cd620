// What the Communication page (dialog template 145) shows and asks, as data: its
// texts, tooltips, file dialogs and timer periods. Its controls are those of
// resources::communication_page.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"

namespace ui::communication {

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
namespace id = resources::communication_page;
inline constexpr Tooltip kTooltips[] = {
    {id::kComPort, resources::StringId::kTipComPortList},
    {id::kAuto, resources::StringId::kTipAutoSearch},
    {id::kSynchronizeCamera, resources::StringId::kTipSynchronizeCamera},
    {id::kSynchronizeProgram, resources::StringId::kTipSynchronizeProgram},
    {id::kWriteToFile, resources::StringId::kTipWriteSettingsFile},
    {id::kReadFromFile, resources::StringId::kTipReadSettingsFile},
    {id::kLoad, resources::StringId::kTipLoadUserSettings},
    {id::kStore, resources::StringId::kTipStoreUserSettings},
    {id::kEepromArea, resources::StringId::kTipPowerUpArea},
    {id::kGetArea, resources::StringId::kTipGetPowerUpArea},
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
std::string_view SynchronizedText(bool synchronized) noexcept;

}  // namespace ui::communication
