// Small helpers of the tests that touch files: raw bytes on disk, directory listings,
// and guards for the process-wide umask and working directory.
#pragma once

#include <filesystem>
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

}  // namespace k4test
