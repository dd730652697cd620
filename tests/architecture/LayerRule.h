// The project's layer rule, checked over the source tree: a folder includes only its
// own headers and those of the layers built before it, and Qt stays in `ui` and above.
// The layers and their order are those of the top CMakeLists.txt.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace k4arch {

// The folders that the top CMakeLists.txt adds, in their order (lowest layer first),
// whether or not a platform or an option builds them; the tests and benchmarks are no
// layer.
std::vector<std::string> ReadLayerOrder(std::string_view cmakeLists);

struct Violation {
    std::filesystem::path file;  // relative to the root
    int line = 0;
    std::string text;  // the offending line
    std::string reason;
};

// Every include in a source file of a layer folder that names a higher layer or the
// tests, every Qt header included below `firstQtLayer`, and every Qt package or target
// named by a CMakeLists.txt below it. Folders that are no layer (tests, debian, ...)
// are not looked at.
std::vector<Violation> FindLayerViolations(const std::filesystem::path& root,
                                           const std::vector<std::string>& layers,
                                           std::string_view firstQtLayer = "ui");

std::string Describe(const Violation& violation);

}  // namespace k4arch
