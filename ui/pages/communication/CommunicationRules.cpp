/*
 * Builds the page's list entries and status texts from plain numbers and flags, with no state of
 * its own.
 */
#include "ui/pages/communication/CommunicationRules.h"

namespace ui::communication {

namespace {
// Limits EEPROMAreaText only; AreaEntries takes its range from the caller.
constexpr int kLastUserArea = 3;
}  // namespace

std::vector<std::string> PortEntries(int first, int last) {
    std::vector<std::string> entries;
    // A first port above the last gives an empty list.
    for (int port = first; port <= last; ++port)
        entries.push_back("COM" + std::to_string(port));
    return entries;
}

std::vector<std::string> AreaEntries(int firstUserArea, int lastUserArea) {
    std::vector<std::string> entries{"Factory"};
    for (int area = firstUserArea; area <= lastUserArea; ++area)
        entries.push_back("User " + std::to_string(area));
    return entries;
}

std::string EEPROMAreaText(int area) {
    if (area == 0) return "Factory";
    // Area 2 gives "User 2", the same wording as in AreaEntries.
    if (area >= 1 && area <= kLastUserArea) return "User " + std::to_string(area);
    return {};
}

std::string_view OnlineText(bool online) noexcept {
    return online ? "On-line" : "Off-line";
}

std::string_view SynchronizedText(bool synchronized) noexcept {
    return synchronized ? "Synchronized" : "Not Synchronized";
}

}  // namespace ui::communication
