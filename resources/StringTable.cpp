/*
 * Keeps the module's texts in one sorted constant table and hands them out by number. LoadString
 * finds an entry by binary search, and FormatString fills the placeholder in the text that
 * LoadString gives it. The search relies on the order of the rows, which is checked while
 * compiling, so a new row has to go in at its number's place.
 */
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
    {kCameraControlCommand, "Camera Control\nCamera Control"},
    {kCommunicationCommand, "Camera Communication\nCommunication"},
    {kAboutCommand, "About RM-K4 Camera Control Tool\nAbout"},
    {kErrorWritingToFile, "Error writing to file"},
    {kNotAValidIniFile, "The file \"%s\" is not a valid inifile for RM-K4"},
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
    // lower_bound gives the first entry whose number is not below `id`, so a number without a row
    // lands on the next higher one or on the end; both count as missing.
    if (entry == std::end(kEntries) || entry->id != id) {
        throw std::logic_error("string table entry " + std::to_string(static_cast<unsigned>(id)) +
                               " is missing");
    }
    return entry->text;
}

std::string FormatString(StringId id, std::string_view argument) {
    std::string text(LoadString(id));
    // A '%' that does not start "%d" or "%s" is passed over and stays in the text. Returning at
    // the first placeholder keeps a '%' inside the argument from being scanned: with "7", "Check
    // COM%d ..." becomes "Check COM7 ...".
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1)) {
        if (at + 1 < text.size() && (text[at + 1] == 'd' || text[at + 1] == 's')) {
            return text.replace(at, 2, argument);
        }
    }
    return text;
}

}  // namespace resources
