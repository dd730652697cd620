// The file that holds the windows' code: the control module for every host that
// loads it, or a program that links the windows in.
#pragma once

#include <filesystem>

namespace ui {

// Empty when the platform cannot tell.
std::filesystem::path OwnModuleFile();

}  // namespace ui
