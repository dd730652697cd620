// The simulator's state file: what the camera keeps across power cycles (the four
// settings areas, the power-up area, the user ID), one item per line:
//
//   k4sim-state 1
//   power-up-area 1
//   user-id Line 3 left
//   area 0 EB=0 SC=0 TR=0 SH=0 ...
//   area 1 ...
//
// Lines end with LF (a CR before it is ignored); empty lines and lines starting with
// "#" are skipped. Items missing from a file keep the values the camera had without it.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/CameraModel.h"

namespace k4sim {

class StateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string FormatStoredState(const StoredState& state);

// Parses a state file's text over `defaults`. Throws StateFileError naming the line
// of the first fault: a missing or different header, an unknown item, an area or
// value out of range.
StoredState ParseStoredState(std::string_view text, StoredState defaults);

// Nothing when the file does not exist. Throws StateFileError (with the path) when
// it cannot be read or is malformed.
std::optional<StoredState> LoadStateFile(const std::filesystem::path& file,
                                         const StoredState& defaults);

// Replaces the file atomically (a temporary file beside it, then rename), so a
// crash leaves either the old or the new state. Throws StateFileError on failure.
void SaveStateFile(const std::filesystem::path& file, const StoredState& state);

}  // namespace k4sim
