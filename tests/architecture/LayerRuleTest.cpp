// The layer rule over the source tree, and the checker on a small tree that breaks it
// in each way it can be broken.
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/architecture/LayerRule.h"
#include "tests/support/TestEnvironment.h"

namespace k4arch {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so the callers have to check
// what they make of the text.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the checker reads it.
    std::ofstream(path) << text;
}

TEST(LayerRule, NoIncludePointsUpALayerAndNoQtIsBelowUi) {
    const fs::path root = K4_SOURCE_DIR;
    const std::vector<std::string> layers = ReadLayerOrder(ReadFile(root / "CMakeLists.txt"));
    // With fewer than two layers there is nothing above or below to compare, and the test would
    // pass without having checked anything; hence a fatal assertion.
    ASSERT_GE(layers.size(), 2u);
    // `ui` is the default `firstQtLayer` of the call below, so the Qt half of the rule needs it in
    // the list.
    ASSERT_NE(std::find(layers.begin(), layers.end(), "ui"), layers.end());
    std::string found;
    for (const Violation& violation : FindLayerViolations(root, layers))
        found += Describe(violation) + "\n";
    EXPECT_EQ(found, "");
}

TEST(LayerRule, TheCheckerFindsEachKindOfViolationInAFixtureTree) {
    k4test::TempDir tree;
    const fs::path& root = tree.path();
    WriteFile(root / "CMakeLists.txt",
              "add_subdirectory(platform)\n"
              "add_subdirectory(comm)  # the library\n"
              "add_subdirectory(camif)\n"
              "if(K4_QT)\n"
              "    add_subdirectory(ui)  # only with Qt\n"
              "endif()\n"
              "if(K4_BUILD_TESTS)\n"
              "    add_subdirectory(tests/windows)\n"
              "    add_subdirectory(tests)\n"
              "endif()\n"
              "add_subdirectory(bench)\n");
    const struct {
        const char* file;
        const char* text;
    } sources[] = {
        {"platform/serial/Port_win32.cpp", "#include <windows.h>\n#include \"platform/a.h\"\n"},
        {"platform/b.cpp", "#include \"tests/support/Helper.h\"\n"},
        {"comm/c.cpp", "#include \"platform/a.h\"\n  #  include \"camif/CCamIf.h\"\n"},
        {"comm/d.cpp", "// #include \"ui/x.h\" is an example in a comment\n"},
        {"camif/e.h", "#include <QString>\n#include <vector>\n"},
        {"camif/CMakeLists.txt", "# no Qt6:: here\ntarget_link_libraries(camif Qt6::Core)\n"},
        {"ui/f.cpp", "#include <QtWidgets/QWidget>\n#include \"camif/e.h\"\n"},
        {"ui/CMakeLists.txt", "find_package(Qt6 REQUIRED)\n"},
        {"debian/rules.cpp", "#include \"ui/f.h\"\n#include <QWidget>\n"},
    };
    for (const auto& source : sources)
        WriteFile(root / source.file, source.text);

    const std::vector<std::string> layers = ReadLayerOrder(ReadFile(root / "CMakeLists.txt"));
    // Trailing comments, indentation and `if` blocks must not hide a folder, while
    // `tests/windows`, `tests` and `bench` stay out of the order.
    EXPECT_EQ(layers, (std::vector<std::string>{"platform", "comm", "camif", "ui"}));
    std::vector<std::string> found;
    for (const Violation& violation : FindLayerViolations(root, layers))
        found.push_back(violation.file.string() + ":" + std::to_string(violation.line));
    EXPECT_THAT(found, testing::UnorderedElementsAre("platform/b.cpp:1", "comm/c.cpp:2",
                                                     "camif/e.h:1", "camif/CMakeLists.txt:2"));
}

}  // namespace
}  // namespace k4arch
