// The entry COMn of a port directory, linked to the simulator's device for as long
// as the PortLink lives.
#pragma once

#include <filesystem>

namespace k4sim {

class PortLink {
public:
    // Makes `<portsDirectory>/COM<portNumber>` a symbolic link to `target`, creating
    // the directory when missing and replacing an existing symbolic link (a stale one
    // of an earlier run). Throws std::invalid_argument for a port number outside
    // 1..255, std::filesystem::filesystem_error when the entry exists and is not a
    // symbolic link (it is left alone) or the link cannot be made.
    PortLink(const std::filesystem::path& portsDirectory, int portNumber,
             std::filesystem::path target);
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
