/*
 * Finds out why a serial port is unusable from file status, access rights and /proc, without
 * opening the device. DiagnosePort resolves the port to a path and stops at the first check that
 * fails, so the holder search runs just for a character device that passed the others. That search
 * fills one PortHolders in two passes, first open descriptors and then locks, and AddHolder merges
 * them by process ID. DescribePortDiagnosis later words the stored result without searching again.
 */
#include "platform/serial/PortDiagnosis.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/serial/SerialPort.h"

namespace platform::serial {
namespace {

namespace fs = std::filesystem;

// Unix98 pseudo-terminal slaves: majors 136..143.
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;

bool IsPseudoTerminalSlave(dev_t number) {
    return major(number) >= kFirstPtySlaveMajor && major(number) <= kLastPtySlaveMajor;
}

// The same inode, or another node of the same character device (a container's own
// /dev). Pseudo-terminal numbers start again in every devpts instance, so only the
// inode identifies a pseudo-terminal.
bool SameDevice(const struct stat& device, const struct stat& other) {
    if (device.st_dev == other.st_dev && device.st_ino == other.st_ino) return true;
    // st_rdev is the number of the device itself, st_dev that of the file system holding the node.
    // Two nodes numbered 4:64 are one serial port, but 136:3 in two devpts instances is two
    // different terminals.
    return S_ISCHR(device.st_mode) && S_ISCHR(other.st_mode) && device.st_rdev == other.st_rdev &&
           !IsPseudoTerminalSlave(device.st_rdev);
}

// When the process has ended meanwhile, the file does not open and the name stays empty.
std::string ProgramOf(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string program;
    std::getline(comm, program);
    return program;
}

void AddHolder(PortHolders& holders, long pid, bool locks) {
    const auto known =
        std::find_if(holders.processes.begin(), holders.processes.end(),
                     [pid](const PortHolder& holder) { return holder.processId == pid; });
    if (known != holders.processes.end()) {
        // The flag is raised and not cleared: a process first found as an opener and then in the
        // lock list ends up as one entry with `locks` true.
        known->locks = known->locks || locks;
        return;
    }
    holders.processes.push_back({pid, ProgramOf(pid), locks});
}

// unique_ptr does not call its deleter for a null pointer, so a failed opendir does not lead to
// closedir.
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Returns 0 for names in /proc that are not process IDs, such as "self" or "uptime". "1234" builds
// up as 1, 12, 123, 1234.
long ProcessIdOf(std::string_view name) {
    if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    long pid = 0;
    for (const char digit : name)
        pid = pid * 10 + (digit - '0');
    return pid;
}

// Whether one of the process's descriptors is the device. Only descriptors whose
// link names a path are looked at: sockets, pipes and the like cannot be the device.
bool HasOpen(const std::string& fdDirectory, DIR* fds, const struct stat& device) {
    while (const dirent* fd = readdir(fds)) {
        if (fd->d_name[0] == '.') continue;
        const std::string link = fdDirectory + "/" + fd->d_name;
        // Two bytes are enough, as just the first character is looked at. readlink cuts the target
        // to fit and adds no NUL, so this is not a C string.
        char target[2];
        if (readlink(link.c_str(), target, sizeof target) <= 0 || target[0] != '/') continue;
        struct stat opened {};
        // stat follows the link in /proc to the open file itself, so the match does not depend on
        // the path text, which may be stale or belong to another mount namespace.
        if (stat(link.c_str(), &opened) == 0 && SameDevice(device, opened)) return true;
    }
    return false;
}

void FindOpeners(const struct stat& device, PortHolders& holders) {
    const Directory processes(opendir("/proc"));
    if (!processes) return;
    while (const dirent* process = readdir(processes.get())) {
        const long pid = ProcessIdOf(process->d_name);
        if (pid == 0) continue;
        const std::string fdDirectory = std::string("/proc/") + process->d_name + "/fd";
        const Directory fds(opendir(fdDirectory.c_str()));
        if (!fds) {
            // Counts the processes of other users, so that the caller can tell an incomplete
            // search from one that found nobody. A process that has just ended fails with another
            // error and is not counted.
            if (errno == EACCES) ++holders.unreadableProcesses;
            continue;  // gone meanwhile, or not ours to look at
        }
        if (HasOpen(fdDirectory, fds.get(), device)) AddHolder(holders, pid, false);
    }
}

// Processes with a lock on the device's inode, from /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 1234 00:05:7 0 EOF"; waiters carry "->" and are skipped).
void FindLockers(const struct stat& device, PortHolders& holders) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string ordinal, type, mode, access, where;
        long pid = 0;
        // In a waiter's line the "->" shifts the fields by one, so `pid` meets the word for the
        // access mode and the extraction fails. The test for pid <= 0 drops locks that name no
        // process, such as open file description locks, which are listed with -1.
        if (!(fields >> ordinal >> type >> mode >> access >> pid >> where) || pid <= 0) continue;
        unsigned fileSystemMajor = 0, fileSystemMinor = 0;
        unsigned long long inode = 0;
        // The device numbers are hexadecimal and the inode is decimal: "00:1f:7" means major 0,
        // minor 31, inode 7.
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &fileSystemMajor, &fileSystemMinor, &inode) !=
            3) {
            continue;
        }
        // The numbers in the lock list name the file system that holds the node, hence st_dev and
        // not st_rdev.
        if (makedev(fileSystemMajor, fileSystemMinor) == device.st_dev && inode == device.st_ino) {
            AddHolder(holders, pid, true);
        }
    }
}

// The group's name, or empty when it has none; reentrant, as a host may have threads.
std::string GroupName(gid_t group) {
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    // An unknown group is reported as success with `found` null, so both results have to be
    // tested. A buffer that is too small also ends here, as an empty name.
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return "";
    // gr_name points into `buffer`; the returned string copies it before the buffer is freed.
    return entry.gr_name;
}

// The device as the operator should see it: an entry of the port directory with the
// path it links to.
std::string ShownDevice(const fs::path& device) {
    std::error_code error;
    // Fails for a path that is no symbolic link, which is then shown alone. One link is followed,
    // and its target is shown as stored, so it may be relative.
    const fs::path target = fs::read_symlink(device, error);
    return error ? device.string() : device.string() + " -> " + target.string();
}

std::string HolderList(const std::vector<PortHolder>& holders) {
    std::string list;
    for (const PortHolder& holder : holders) {
        if (!list.empty()) list += ", ";
        list += holder.program + " (pid " + std::to_string(holder.processId) + ")";
    }
    return list;
}

std::vector<PortHolder> Lockers(const PortHolders& holders) {
    std::vector<PortHolder> lockers;
    std::copy_if(holders.processes.begin(), holders.processes.end(), std::back_inserter(lockers),
                 [](const PortHolder& holder) { return holder.locks; });
    return lockers;
}

// Other processes with the device open but no lock; our own descriptors (a simulated
// camera in this process) are no news.
std::vector<PortHolder> OtherOpeners(const PortHolders& holders) {
    std::vector<PortHolder> openers;
    const long self = getpid();
    std::copy_if(
        holders.processes.begin(), holders.processes.end(), std::back_inserter(openers),
        [self](const PortHolder& holder) { return !holder.locks && holder.processId != self; });
    return openers;
}

}  // namespace

PortHolders FindPortHolders(const fs::path& device) {
    PortHolders holders;
    struct stat identity {};
    // stat follows symbolic links, so a port entry and the device it links to give the same
    // identity.
    if (stat(device.c_str(), &identity) != 0) return holders;
    FindOpeners(identity, holders);
    // The lock list can name a process whose descriptors could not be read, so a holder may turn
    // up here that the first pass missed. Such processes come after the openers.
    FindLockers(identity, holders);
    return holders;
}

PortDiagnosis DiagnosePort(int portNumber) {
    PortDiagnosis diagnosis;
    diagnosis.device = ResolveComPort(portNumber);
    if (diagnosis.device.empty()) {
        diagnosis.problem = PortProblem::kNoEntry;
        return diagnosis;
    }
    struct stat info {};
    if (stat(diagnosis.device.c_str(), &info) != 0) {
        // EACCES here means that a directory on the way may not be searched. The device's group is
        // unknown then, and deviceGroup stays empty.
        diagnosis.problem =
            errno == EACCES ? PortProblem::kPermissionDenied : PortProblem::kNoDevice;
        return diagnosis;
    }
    // AT_EACCESS tests with the effective user and group, as open does; the plain call would use
    // the real ones. A failure other than EACCES is not taken for a permission problem.
    if (faccessat(AT_FDCWD, diagnosis.device.c_str(), R_OK | W_OK, AT_EACCESS) != 0 &&
        errno == EACCES) {
        diagnosis.problem = PortProblem::kPermissionDenied;
        diagnosis.deviceGroup = GroupName(info.st_gid);
        return diagnosis;
    }
    // Judged by the file type, since asking the terminal driver would need an open descriptor.
    if (!S_ISCHR(info.st_mode)) {
        diagnosis.problem = PortProblem::kNotATerminal;
        return diagnosis;
    }
    diagnosis.holders = FindPortHolders(diagnosis.device);
    // A process that has the device open without a lock does not make the port held. It stays in
    // `holders`, from where DescribePortDiagnosis names it.
    diagnosis.problem =
        Lockers(diagnosis.holders).empty() ? PortProblem::kNoneFound : PortProblem::kHeld;
    return diagnosis;
}

std::string DescribePortDiagnosis(int portNumber, const PortDiagnosis& diagnosis) {
    const std::string port = "COM" + std::to_string(portNumber);
    switch (diagnosis.problem) {
        case PortProblem::kNoEntry:
            return port + " has no entry in the port directory " + PortDirectory().string() + ".";
        case PortProblem::kNoDevice:
            return port + ": no such device (" + ShownDevice(diagnosis.device) + ").";
        case PortProblem::kPermissionDenied: {
            // The usual group for serial ports on many Linux systems stands in when the device's
            // own group has no known name.
            const std::string group =
                diagnosis.deviceGroup.empty() ? "dialout" : diagnosis.deviceGroup;
            return port + ": permission denied on " + ShownDevice(diagnosis.device) +
                   "; add your user to the group '" + group + "' and log in again.";
        }
        case PortProblem::kNotATerminal:
            return port + ": " + ShownDevice(diagnosis.device) + " is not a terminal device.";
        case PortProblem::kHeld:
            return port + " is held by " + HolderList(Lockers(diagnosis.holders)) + ".";
        case PortProblem::kNoneFound:
            break;
    }
    std::string line = "No camera answered on " + port + " (" + ShownDevice(diagnosis.device) + ")";
    // Reached for kNoneFound. With one other opener the line reads, for example, "No camera
    // answered on COM2 (/dev/ttyS1); it is open in k4tool (pid 4711)."
    if (const auto openers = OtherOpeners(diagnosis.holders); !openers.empty())
        line += "; it is open in " + HolderList(openers);
    return line + ".";
}

}  // namespace platform::serial
