// Isolation of a test from the machine: a temporary directory that holds the
// port directory (VEKK4_PORTS) and the configuration home (XDG_CONFIG_HOME).
#pragma once

#include <filesystem>
#include <string>

namespace k4test {

// A fresh directory under $TMPDIR, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Points VEKK4_PORTS and XDG_CONFIG_HOME into a temporary directory for its lifetime
// and restores the previous values afterwards.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    IsolatedEnvironment(const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

    const std::filesystem::path& root() const { return root_.path(); }
    std::filesystem::path portsDir() const { return root() / "ports"; }
    std::filesystem::path configDir() const { return root() / "config"; }

    // Links COM<portNumber> in the port directory to `target` (which need not exist).
    void LinkCom(int portNumber, const std::filesystem::path& target) const;
    void UnlinkCom(int portNumber) const;

private:
    TempDir root_;
    std::string savedPorts_;
    std::string savedConfig_;
    bool hadPorts_ = false;
    bool hadConfig_ = false;
};

}  // namespace k4test
