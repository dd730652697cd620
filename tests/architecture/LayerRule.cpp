/*
 * Checks a source tree against an order of layers, lowest first, by matching its include lines and
 * CMake lines with regular expressions. ReadLayerOrder takes the order from the add_subdirectory
 * lines of a CMake list. FindLayerViolations then walks the folder of each layer with one Checker,
 * which gathers the violations, and Describe turns one of them into a line of text. What a file
 * may include depends on the position of its layer: its own and lower layers are allowed, higher
 * ones and test folders are not, and Qt is allowed only from a given layer up.
 */
#include "tests/architecture/LayerRule.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>

namespace k4arch {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 7> kSourceExtensions = {".h",   ".hpp", ".c", ".cc",
                                                               ".cpp", ".inl", ".mm"};
// Folders of the tree whose headers production code must never include.
constexpr std::array<std::string_view, 2> kTestOnlyFolders = {"tests", "bench"};

// Group 1 is the opening delimiter and group 2 the header path; CheckSource needs both.
const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
// Matches QString as well as QtCore/QString. The case counts, so the standard header queue is not
// taken for Qt.
const std::regex kQtHeader(R"(^(Qt[A-Za-z]*/)?Q[A-Za-z])");
// Finds targets such as Qt6::Core and calls such as find_package(Qt6. Case is ignored because
// CMake command names may be written either way.
const std::regex kQtInCMake(R"(Qt[0-9]*::|find_package\s*\(\s*Qt)", std::regex::icase);

bool IsSource(const fs::path& file) {
    const std::string extension = file.extension().string();
    return std::find(kSourceExtensions.begin(), kSourceExtensions.end(), extension) !=
           kSourceExtensions.end();
}

std::string WithoutComment(const std::string& line) {
    return line.substr(0, line.find('#'));
}

struct LayerIndex {
    // A reference, not a copy: the caller's vector must outlive the index and the Checker that
    // holds it.
    const std::vector<std::string>& layers;

    // The layer's position, or -1 for a folder that is no layer.
    int Of(std::string_view folder) const {
        const auto found = std::find(layers.begin(), layers.end(), folder);
        return found == layers.end() ? -1 : static_cast<int>(found - layers.begin());
    }
};

class Checker {
public:
    Checker(const fs::path& root, const std::vector<std::string>& layers,
            std::string_view firstQtLayer)
        : root_(root),
          index_{layers},
          firstQtLayer_(index_.Of(firstQtLayer)),
          firstQtName_(firstQtLayer) {}

    void CheckLayer(const std::string& layer) {
        const fs::path folder = root_ / layer;
        std::error_code error;
        // With the error_code forms, a layer folder that does not exist gives an end iterator
        // instead of an exception, and the loop body is not entered.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (!it->is_regular_file()) continue;
            if (IsSource(it->path())) CheckSource(it->path(), index_.Of(layer));
            if (it->path().filename() == "CMakeLists.txt") CheckCMake(it->path(), layer);
        }
    }

    std::vector<Violation> violations;

private:
    // A first Qt layer that is not among the layers has index -1, which switches the Qt rules off.
    bool BelowQt(int layer) const { return firstQtLayer_ >= 0 && layer < firstQtLayer_; }

    void Add(const fs::path& file, int line, const std::string& text, std::string reason) {
        violations.push_back({fs::relative(file, root_), line, text, std::move(reason)});
    }

    void CheckSource(const fs::path& file, int layer) {
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, kInclude)) continue;
            const std::string header = match[2];
            const std::string folder = header.substr(0, header.find('/'));
            const bool hasFolder = header.find('/') != std::string::npos;
            // With the layers platform and sim at 0 and 1, a file in platform that includes
            // "sim/CameraModel.h" is reported, as 1 > 0. A folder that is no layer, as in
            // sys/types.h, has index -1 and never exceeds the file's layer.
            if (hasFolder && index_.Of(folder) > layer) {
                Add(file, number, line, "includes the higher layer " + folder);
            } else if (hasFolder && std::find(kTestOnlyFolders.begin(), kTestOnlyFolders.end(),
                                              folder) != kTestOnlyFolders.end()) {
                Add(file, number, line, "includes test code");
            }
            // Only the angle form counts as Qt, so a project's own header in quotes may begin with
            // Q.
            if (BelowQt(layer) && match[1] == "<" && std::regex_search(header, kQtHeader)) {
                Add(file, number, line, "includes Qt below " + firstQtName_);
            }
        }
    }

    void CheckCMake(const fs::path& file, const std::string& layer) {
        if (!BelowQt(index_.Of(layer))) return;
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            // The comment is cut off for the match only; the violation keeps the line as written.
            if (std::regex_search(WithoutComment(line), kQtInCMake)) {
                Add(file, number, line, "uses Qt below " + firstQtName_);
            }
        }
    }

    fs::path root_;
    // Must stay declared before firstQtLayer_: members are initialized in the order of
    // declaration, and that one is computed through index_.
    LayerIndex index_;
    int firstQtLayer_;
    std::string firstQtName_;
};

}  // namespace

// The order of the add_subdirectory lines is the layer order, so the first folder becomes the
// lowest layer. Only calls with a single plain folder name match. Test folders are left out, and a
// folder named twice keeps its first place.
std::vector<std::string> ReadLayerOrder(std::string_view cmakeLists) {
    static const std::regex kAddSubdirectory(R"(^\s*add_subdirectory\s*\(\s*([A-Za-z0-9_]+)\s*\))",
                                             std::regex::icase);
    std::vector<std::string> layers;
    std::istringstream in{std::string(cmakeLists)};
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        const std::string code = WithoutComment(line);
        if (!std::regex_search(code, match, kAddSubdirectory)) continue;
        const std::string folder = match[1];
        const bool testOnly = std::find(kTestOnlyFolders.begin(), kTestOnlyFolders.end(), folder) !=
                              kTestOnlyFolders.end();
        const bool known = std::find(layers.begin(), layers.end(), folder) != layers.end();
        if (!testOnly && !known) layers.push_back(folder);
    }
    return layers;
}

std::vector<Violation> FindLayerViolations(const fs::path& root,
                                           const std::vector<std::string>& layers,
                                           std::string_view firstQtLayer) {
    Checker checker(root, layers, firstQtLayer);
    for (const std::string& layer : layers)
        checker.CheckLayer(layer);
    return checker.violations;
}

// Gives file:line: reason: text, with the file relative to the root, for example "platform/A.h:3:
// includes the higher layer sim: " followed by the line itself.
std::string Describe(const Violation& violation) {
    return violation.file.string() + ":" + std::to_string(violation.line) + ": " +
           violation.reason + ": " + violation.text;
}

}  // namespace k4arch
