/*
 * Derives the profile's path from the environment at each call and creates its directory level by
 * level.
 */
#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "platform/file/FileError.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/ProfileLocation.h"

namespace platform::profile {
namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::filesystem::path ProfilePath() {
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    // An unset variable and an empty one both take this fallback: HOME=/home/u gives
    // /home/u/.config.
    if (config.empty()) config = EnvironmentValue("HOME") + "/.config";
    return std::filesystem::path(config) / kProfileFileName;
}

void CreateProfileDirectory(const std::filesystem::path& directory) {
    if (directory.empty()) return;
    struct stat info {};
    if (stat(directory.c_str(), &info) == 0) return;
    if (errno != ENOENT) throw FileError("cannot create the directory", directory, errno);
    // Parents come first because mkdir makes one level; the recursion ends at an existing
    // directory or an empty path.
    CreateProfileDirectory(directory.parent_path());
    // EEXIST passes: another process may have created the directory since the stat.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        throw FileError("cannot create the directory", directory, errno);
    }
}

}  // namespace platform::profile
