#include "resources/StringTable.h"

#include <algorithm>
#include <stdexcept>

namespace resources {
namespace {

using enum StringId;

constexpr StringEntry kEntries[] = {
    {kControlTypeName, "XVekK4 Control"},
    {kPropertyPageTypeName, "Show Windows"},
    {kSecondPropertyPageTypeName, "Prop 2"},
    {kTipSyncSignalOutputOff, "Select Sync Signal Output Off"},
    {kTipSyncSignalOutputOn, "Select Sync Signal Output On"},
    {kTipProgrammableExposure, "Select relative Programmable Exposure value, 0.3H..1023.3H  "},
    {kCameraControlCommand, "Camera Control\nCamera Control"},
    {kCommunicationCommand, "Camera Communication\nCommunication"},
    {kAboutCommand, "About RM-K4 Camera Control Tool\nAbout"},
    {kErrorWritingToFile, "Error writing to file"},
    {kNotAValidIniFile, "The file \"%s\" is not a valid inifile for RM-K4"},
    {kTipBlackLevel, "Select relative Black Level value, 0..255 (decimal)"},
    {kTipWhiteClip, "Select relative White Clip value, 0..255 (decimal)"},
    {kTipSpinButtons, "Use spinebuttons for single steps"},
    {kTipGamma10, "Select gamma correction (1.0 equal no correction)"},
    {kTipShutterSpeed, "Select Shutter Value"},
    {kTipExposureTime, "Select \"Edge Pre-Select\" to change Shutter Speed"},
    {kTipTriggerMode, "Select Trigger Mode"},
    {kTipTriggerActiveL, "Select Active L Trigger Polarity"},
    {kTipTriggerActiveH, "Select Active H Trigger Polarity"},
    {kTipPartialScan, "Select Partial Scan Mode"},
    {kTipWENActiveL, "Select Active L WEN Polarity"},
    {kTipWENActiveH, "Select Active H WEN Polarity"},
    {kTipWENMode, "Select WEN mode"},
    {kTipEENMode, "Select EEN mode"},
    {kTipNormalShutterMode, "Select Normal Shutter Mode"},
    {kTipProgrammableShutterMode, "Select Programmable Exposure Shutter Mode"},
    {kTipAutoGainControl, "Select Auto Gain Control"},
    {kTipManualGainControl, "Select Manual Gain Control"},
    {kTipAGCLevel, "Select relative AGC Level value, 0..255 (decimal)"},
    {kTipRearPotOn, "Select Rear potentiometer On"},
    {kTipRearPotOff, "Select Rear Potentiometer Off"},
    {kTipGamma045, "Select Gamma Correction 0.45"},
    {kTipHDSync, "Select Accumulation Sync"},
    {kTipHDAsync, "Select Accumulation Async"},
    {kTipPixelClockOff, "Select Pixel Clock Out Off"},
    {kTipPixelClockOn, "Select Pixel Clock Out On"},
    {kTipBinning, "Select Binning"},
    {kInvalidInputParameter, "Invalid input parameter"},
    {kInvalidInputParameterNull, "Invalid input parameter (NULL)"},
    {kOnlyCom1To16, "Only COM 1..16 is valid"},
    {kCameraNotFound,
     "Camera not found or unable to open COM%d.\n\nMake sure that no other programs \n are "
     "connected to this COM port."},
    {kUnknownCommand, "Unknown Command"},
    {kNotImplemented, "Not implemented"},
    {kProgressTitle, "Progress"},
    {kCheckingComPort, "Check COM%d ..."},
    {kUseCameraFound, "Use Camera found on COM%d ?\n(Select NO to continue the search.)"},
    {kNoCameraFound, "No camera found"},
    {kTipComPortList, "Select communication port (1..16)"},
    {kTipAutoSearch, "Click to search for camera on COM1..COM16"},
    {kTipSynchronizeCamera, "Click to write all settings to the camera"},
    {kTipSynchronizeProgram, "Click to read all settings from the camera"},
    {kTipWriteSettingsFile, "Click to write all settings to a selectable file"},
    {kTipReadSettingsFile, "Click to read settings from a file"},
    {kTipLoadUserSettings, "Read the last stored user setup"},
    {kTipStoreUserSettings, "Store User Settings"},
    {kTipPowerUpArea, "Power Up Settings Area Number"},
    {kTipGetPowerUpArea, "Get Power Up Settings Area Number"},
    {kOperationFailedOffline, "Operation failed. The Camera is offline ******\r\n"},
    {kSettingsFileFilter, "Camera setup (*.cam)|*.cam||"},
    {kCameraDataFileFilter, "Camera Data (*.txt)|*.txt||"},
    {kMessagesFileFilter, "Control Tool Messages (*.txt)|*.txt||"},
    {kTipOpenHelpFile, "Online help and documentation"},
    {kUserIdEmpty, "A valid User ID must contain some characters !!"},
    {kNoHelpFileSelected, "No file was selected!!"},
};

// Strictly ascending numbers make the lookup a binary search and rule out a number
// used twice.
static_assert([] {
    for (std::size_t i = 1; i < std::size(kEntries); ++i) {
        if (kEntries[i - 1].id >= kEntries[i].id) return false;
    }
    return true;
}());

}  // namespace

std::span<const StringEntry> StringTable() noexcept {
    return kEntries;
}

std::string_view LoadString(StringId id) {
    const auto entry = std::ranges::lower_bound(kEntries, id, {}, &StringEntry::id);
    if (entry == std::end(kEntries) || entry->id != id) {
        throw std::logic_error("string table entry " + std::to_string(static_cast<unsigned>(id)) +
                               " is missing");
    }
    return entry->text;
}

std::string FormatString(StringId id, std::string_view argument) {
    std::string text(LoadString(id));
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        if (at + 1 < text.size() && (text[at + 1] == 'd' || text[at + 1] == 's')) {
            return text.replace(at, 2, argument);
        }
    }
    return text;
}

}  // namespace resources
