#include <cstdlib>
#include <string>
#include <system_error>

#include <windows.h>

#include "platform/file/FileError.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/ProfileLocation.h"

namespace platform::profile {
namespace {

std::filesystem::path EnvironmentPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

bool Exists(const std::filesystem::path& file) noexcept {
    return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The XVekK4.ini that an older installation kept where the private-profile calls put a
// bare file name: the user's virtual store of the Windows directory (where Windows
// redirected the writes of a program without the right to write there) first, then the
// Windows directory itself.
std::filesystem::path LegacyProfile() {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    const std::filesystem::path windowsDirectory(windows);
    const std::filesystem::path localData = EnvironmentPath(L"LOCALAPPDATA");
    if (!localData.empty()) {
        const std::filesystem::path stored =
            localData / L"VirtualStore" / windowsDirectory.relative_path() / kProfileFileName;
        if (Exists(stored)) return stored;
    }
    const std::filesystem::path shared = windowsDirectory / kProfileFileName;
    return Exists(shared) ? shared : std::filesystem::path();
}

// The first use of the profile starts from a copy of the older installation's, so that
// it keeps its port, window positions and settings. Best effort: without it the
// profile starts empty.
void StartFromLegacyProfile(const std::filesystem::path& profile) noexcept {
    try {
        const std::filesystem::path legacy = LegacyProfile();
        if (legacy.empty()) return;
        CreateProfileDirectory(profile.parent_path());
        CopyFileW(legacy.c_str(), profile.c_str(), TRUE);  // never over a profile of ours
    } catch (...) {
    }
}

}  // namespace

std::filesystem::path ProfilePath() {
    const std::filesystem::path appData = EnvironmentPath(L"APPDATA");
    const std::filesystem::path profile = appData / L"VekK4" / kProfileFileName;
    if (!appData.empty() && !Exists(profile)) StartFromLegacyProfile(profile);
    return profile;
}

void CreateProfileDirectory(const std::filesystem::path& directory) {
    if (directory.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) throw FileError("cannot create the directory", directory, error.value());
}

}  // namespace platform::profile
