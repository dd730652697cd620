/*
 * Gives a test its own port and configuration directories and points the environment variables at
 * them. The destructor of IsolatedEnvironment restores the variables first; its member root_ then
 * deletes the directory tree.
 */
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace k4test {
namespace {

bool SaveVariable(const char* name, std::string& saved) {
    const char* value = std::getenv(name);
    if (value) saved = value;
    // Tells an unset variable from an empty one, so that restoring can unset it again.
    return value != nullptr;
}

void RestoreVariable(const char* name, bool had, const std::string& saved) {
    if (had) {
        setenv(name, saved.c_str(), 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp replaces the X's in this string, so path_ is taken from it after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "vekk4-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

IsolatedEnvironment::IsolatedEnvironment() {
    hadPorts_ = SaveVariable("VEKK4_PORTS", savedPorts_);
    hadConfig_ = SaveVariable("XDG_CONFIG_HOME", savedConfig_);
    std::filesystem::create_directories(portsDir());
    std::filesystem::create_directories(configDir());
    setenv("VEKK4_PORTS", portsDir().c_str(), 1);
    setenv("XDG_CONFIG_HOME", configDir().c_str(), 1);
}

IsolatedEnvironment::~IsolatedEnvironment() {
    RestoreVariable("VEKK4_PORTS", hadPorts_, savedPorts_);
    RestoreVariable("XDG_CONFIG_HOME", hadConfig_, savedConfig_);
}

void IsolatedEnvironment::LinkCom(int portNumber, const std::filesystem::path& target) const {
    const auto entry = portsDir() / ("COM" + std::to_string(portNumber));
    std::error_code ignored;
    // create_symlink fails on an existing entry. Removing a symbolic link leaves its target alone,
    // and a missing entry is no error.
    std::filesystem::remove(entry, ignored);
    std::filesystem::create_symlink(target, entry);
}

void IsolatedEnvironment::UnlinkCom(int portNumber) const {
    std::error_code ignored;
    std::filesystem::remove(portsDir() / ("COM" + std::to_string(portNumber)), ignored);
}

}  // namespace k4test
