#include "hosts/k4ports/PortListing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/serial/SerialPort.h"

namespace k4ports {
namespace {

namespace fs = std::filesystem;

std::string CommandOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string command;
    std::getline(comm, command);
    return command;
}

void AddHolder(std::vector<Holder>& holders, pid_t pid) {
    const bool known = std::any_of(holders.begin(), holders.end(),
                                   [pid](const Holder& holder) { return holder.pid == pid; });
    if (!known) holders.push_back({pid, CommandOf(pid)});
}

// Processes with a descriptor on the device, by the links in /proc/<pid>/fd.
void FindOpeners(const fs::path& device, PortInfo& info) {
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        fs::directory_iterator fds(process.path() / "fd", fdError);
        if (fdError) {
            if (fdError == std::errc::permission_denied) ++info.unreadableProcesses;
            continue;
        }
        for (const fs::directory_entry& fd : fds) {
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError) == device) {
                AddHolder(info.holders, static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
}

// Processes with a lock on the device's inode, from /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 1234 00:05:7 0 EOF").
void FindLockers(const struct stat& device, PortInfo& info) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string ordinal, type, mode, access, where;
        long pid = 0;
        if (!(fields >> ordinal >> type >> mode >> access >> pid >> where)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (makedev(major, minor) == device.st_dev && inode == device.st_ino) {
            AddHolder(info.holders, static_cast<pid_t>(pid));
        }
    }
}

}  // namespace

PortInfo DescribePort(int number) {
    PortInfo info;
    info.number = number;
    const fs::path entry = platform::serial::PortDirectory() / ("COM" + std::to_string(number));
    std::error_code error;
    const fs::file_status entryStatus = fs::symlink_status(entry, error);
    if (fs::exists(entryStatus) || fs::is_symlink(entryStatus)) {
        info.entry = entry;
        if (fs::is_symlink(entryStatus)) info.linkTarget = fs::read_symlink(entry, error).string();
    }
    info.device = platform::serial::ResolveComPort(number);
    if (info.device.empty()) return info;

    struct stat device {};
    if (::stat(info.device.c_str(), &device) != 0) return info;
    info.deviceExists = true;
    info.isCharacterDevice = S_ISCHR(device.st_mode);
    FindOpeners(fs::canonical(info.device, error), info);
    FindLockers(device, info);
    return info;
}

std::string FormatTable(const std::vector<PortInfo>& ports) {
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "%-6s %-40s %s\n", "PORT", "DEVICE", "STATE");
    out << line;
    for (const PortInfo& port : ports) {
        std::string device;
        if (port.device.empty()) {
            device = "(none: no entry, and VEKK4_PORTS is set)";
        } else {
            device = port.device.string();
            if (!port.linkTarget.empty()) device += " -> " + port.linkTarget;
            if (port.entry.empty()) device += " (fallback)";
        }
        std::string state;
        if (port.device.empty()) {
            state = "cannot be opened";
        } else if (!port.deviceExists) {
            state = "missing";
        } else {
            state = port.isCharacterDevice ? "present" : "present, not a terminal device";
            for (const Holder& holder : port.holders) {
                state +=
                    ", held by " + holder.command + " (pid " + std::to_string(holder.pid) + ")";
            }
            if (port.holders.empty() && port.unreadableProcesses > 0) {
                state += ", free as far as we may look (" +
                         std::to_string(port.unreadableProcesses) + " processes not readable)";
            } else if (port.holders.empty()) {
                state += ", free";
            }
        }
        std::snprintf(line, sizeof line, "COM%-3d %-40s %s\n", port.number, device.c_str(),
                      state.c_str());
        out << line;
    }
    return out.str();
}

}  // namespace k4ports
