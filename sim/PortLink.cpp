/*
 * Publishes a device path under a COM name by means of a symbolic link that lasts as long as the
 * object. The constructor checks the number, looks at what already stands at the entry, then
 * either creates the link or swaps it in by rename. The destructor takes the link away only if it
 * still holds the target the constructor was given.
 */
#include "sim/PortLink.h"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace k4sim {

namespace fs = std::filesystem;

PortLink::PortLink(const fs::path& portsDirectory, int portNumber, fs::path target,
                   Existing existing)
    : target_(std::move(target)) {
    if (portNumber < 1 || portNumber > 255) {
        throw std::invalid_argument("COM" + std::to_string(portNumber) + " is not COM1..COM255");
    }
    fs::create_directories(portsDirectory);
    link_ = portsDirectory / ("COM" + std::to_string(portNumber));

    // symlink_status looks at the entry itself. The exists(link_) call further down follows the
    // link instead, so it is false for a dangling link, which may then be replaced.
    const fs::file_status entry = fs::symlink_status(link_);
    if (fs::exists(entry) && !fs::is_symlink(entry)) {
        throw fs::filesystem_error("refusing to replace an entry that is not a symbolic link",
                                   link_, std::make_error_code(std::errc::file_exists));
    }
    std::error_code unreachable;
    if (fs::is_symlink(entry) && fs::exists(link_, unreachable) && existing == Existing::kRefuse) {
        throw fs::filesystem_error(
            "in use: it links to " + fs::read_symlink(link_, unreachable).string() +
                ", which exists (a k4sim still running?); --replace takes it over",
            link_, std::make_error_code(std::errc::device_or_resource_busy));
    }
    if (!fs::exists(entry)) {
        // Made where it stands: of two k4sim starting at once, the second fails here.
        if (symlink(target_.c_str(), link_.c_str()) == 0) return;
        if (errno != EEXIST) {
            throw fs::filesystem_error("cannot link", link_,
                                       std::error_code(errno, std::generic_category()));
        }
        throw fs::filesystem_error("in use: another k4sim has just linked it", link_,
                                   std::make_error_code(std::errc::device_or_resource_busy));
    }
    // Made beside it and renamed over it, so a host never finds the entry missing.
    const fs::path staging = link_.string() + ".k4sim-" + std::to_string(getpid());
    // A leftover from an earlier process with the same id would make create_symlink fail.
    fs::remove(staging);
    fs::create_symlink(target_, staging);
    if (rename(staging.c_str(), link_.c_str()) != 0) {
        const std::error_code reason(errno, std::generic_category());
        fs::remove(staging);
        throw fs::filesystem_error("cannot link", link_, reason);
    }
}

PortLink::~PortLink() {
    std::error_code ignored;
    // Compares the link's text, not the file it leads to, so this also works once the device is
    // gone.
    if (fs::is_symlink(fs::symlink_status(link_, ignored)) &&
        fs::read_symlink(link_, ignored) == target_) {
        fs::remove(link_, ignored);
    }
}

}  // namespace k4sim
