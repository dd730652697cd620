// Small helpers of the tests that touch files: raw bytes on disk, directory listings,
// and guards for the process-wide umask and working directory.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace k4test {

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

// The names in `directory`, without "." and "..".
std::set<std::string> EntriesOf(const std::filesystem::path& directory);

// Permission bits of `file` (a symbolic link is followed).
mode_t ModeOf(const std::filesystem::path& file);

// Sets the umask for its lifetime.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask);
    ~UmaskGuard();
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t saved_;
};

// Changes the working directory for its lifetime.
class WorkingDirectoryGuard {
public:
    explicit WorkingDirectoryGuard(const std::filesystem::path& directory);
    ~WorkingDirectoryGuard();
    WorkingDirectoryGuard(const WorkingDirectoryGuard&) = delete;
    WorkingDirectoryGuard& operator=(const WorkingDirectoryGuard&) = delete;

private:
    std::filesystem::path saved_;
};

// Permission checks do not apply to root, so tests of EACCES skip there.
bool RunningAsRoot();

// Runs `check` in a forked child and returns what it returned: "" for success, else
// what went wrong. The child may change process-wide state (limits, signals, its user).
// A child killed by a signal gives "killed by signal N".
std::string InChild(const std::function<std::string()>& check);

// The user ID that tests running as root switch to (nobody), so that permission checks
// apply to them.
inline constexpr uid_t kUnprivilegedUid = 65534;

}  // namespace k4test
