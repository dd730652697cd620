// What reading any bytes as a settings file must give, checked against an oracle of
// its own: the INI layer's value texts and the C library's strtoll for numbers. Shared
// by the fuzz harness and the test that replays its inputs.
#pragma once

#include <filesystem>
#include <string>

namespace k4test {

// Writes `bytes` to `scratchFile`, reads it with an offline CCamIf and returns what
// went wrong, or an empty text.
std::string CheckSettingsFileReading(const std::string& bytes,
                                     const std::filesystem::path& scratchFile);

}  // namespace k4test
