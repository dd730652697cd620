/*
 * Finds out what a COM number resolves to and lays the answers out as a table. DescribePort fills
 * a PortInfo step by step and returns early when there is no device to examine, leaving the
 * remaining fields at their defaults; DeviceColumn and StateColumn test the fields in that same
 * order. FormatTable does no lookups of its own.
 */
#include "hosts/k4ports/PortListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <system_error>

#include "platform/automation/TextEscape.h"
#include "platform/serial/SerialPort.h"

namespace k4ports {
namespace {

namespace fs = std::filesystem;

// With the separating spaces, STATE starts after 6 + 1 + 40 + 1 = 48 characters, unless a longer
// text pushes it right.
constexpr std::size_t kPortColumnWidth = 6;
constexpr std::size_t kDeviceColumnWidth = 40;

// `text` padded with spaces to `width`; longer texts stay whole.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The newline is added after the escaping, so it stays the row's only real one.
std::string Line(const std::string& port, const std::string& device, const std::string& state) {
    return automation::EscapeControlCharacters(Padded(port, kPortColumnWidth) + " " +
                                               Padded(device, kDeviceColumnWidth) + " " + state) +
           "\n";
}

std::string DeviceColumn(const PortInfo& port) {
    if (port.device.empty()) return "(none: no entry, and VEKK4_PORTS is set)";
    std::string device = port.device.string();
    if (!port.linkTarget.empty()) device += " -> " + port.linkTarget;
    if (port.entry.empty()) device += " (fallback)";
    return device;
}

std::string StateColumn(const PortInfo& port) {
    if (port.device.empty()) return "cannot be opened";
    if (!port.deviceExists) return "missing";
    std::string state = port.isCharacterDevice ? "present" : "present, not a terminal device";
    if (port.permissionDenied) state += ", permission denied";
    const auto& holders = port.holders;
    for (const platform::serial::PortHolder& holder : holders.processes) {
        state += ", held by " + holder.program + " (pid " + std::to_string(holder.processId) +
                 (holder.locks ? ", locked" : "") + ")";
    }
    // Unreadable processes matter only when no holder was found: then "free" is merely as far as
    // could be seen.
    if (holders.processes.empty() && holders.unreadableProcesses > 0) {
        state += ", free as far as we may look (" + std::to_string(holders.unreadableProcesses) +
                 " processes not readable)";
    } else if (holders.processes.empty()) {
        state += ", free";
    }
    return state;
}

}  // namespace

PortInfo DescribePort(int number) {
    PortInfo info;
    info.number = number;
    const fs::path entry = platform::serial::PortDirectory() / ("COM" + std::to_string(number));
    std::error_code error;
    // Looks at the entry itself without following it, so a link whose target is gone still counts
    // as an entry.
    const fs::file_status entryStatus = fs::symlink_status(entry, error);
    if (fs::exists(entryStatus) || fs::is_symlink(entryStatus)) {
        info.entry = entry;
        if (fs::is_symlink(entryStatus)) info.linkTarget = fs::read_symlink(entry, error).string();
    }
    info.device = platform::serial::ResolveComPort(number);
    if (info.device.empty()) return info;

    struct stat device {};
    // This follows links, so a dangling one ends here and is listed as missing.
    if (::stat(info.device.c_str(), &device) != 0) return info;
    info.deviceExists = true;
    info.isCharacterDevice = S_ISCHR(device.st_mode);
    // AT_EACCESS tests the effective user and group, as opening the device would. Only EACCES
    // counts as denied; errno is read only after the call has failed.
    info.permissionDenied =
        faccessat(AT_FDCWD, info.device.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
    info.holders = platform::serial::FindPortHolders(info.device);
    return info;
}

std::string FormatTable(const std::vector<PortInfo>& ports) {
    std::string table = Line("PORT", "DEVICE", "STATE");
    for (const PortInfo& port : ports)
        table += Line("COM" + std::to_string(port.number), DeviceColumn(port), StateColumn(port));
    return table;
}

}  // namespace k4ports
