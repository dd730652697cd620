// The entry COMn of a port directory, linked to the simulator's device for as long
// as the PortLink lives.
#pragma once

#include <filesystem>

namespace k4sim {

class PortLink {
public:
    // How an existing link that still leads to a device is treated.
    enum class Existing { kRefuse, kReplace };

    // Makes `<portsDirectory>/COM<portNumber>` a symbolic link to `target`, creating
    // the directory when missing. An existing symbolic link that leads nowhere (a
    // stale one of an earlier run) is replaced; one that leads to a device (the
    // terminal of a k4sim still running, an adapter) only with Existing::kReplace.
    // Throws std::invalid_argument for a port number outside 1..255,
    // std::filesystem::filesystem_error when the entry exists and is not a symbolic
    // link, or leads to a device and is not to be replaced (it is left alone), or the
    // link cannot be made.
    PortLink(const std::filesystem::path& portsDirectory, int portNumber,
             std::filesystem::path target, Existing existing = Existing::kRefuse);
    // Removes the link, unless someone has pointed it elsewhere meanwhile.
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    const std::filesystem::path& LinkPath() const { return link_; }

private:
    std::filesystem::path link_;
    std::filesystem::path target_;
};

}  // namespace k4sim
