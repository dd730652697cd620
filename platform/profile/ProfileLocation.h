// Where the profile lies; internal to the profile layer.
#pragma once

#include <filesystem>

namespace platform::profile {

// Creates `directory` and its missing parents with mode 0700, as the XDG rules ask of
// a configuration directory a program creates. An existing one is left as it is.
// Throws platform::FileError.
void CreateProfileDirectory(const std::filesystem::path& directory);

}  // namespace platform::profile
