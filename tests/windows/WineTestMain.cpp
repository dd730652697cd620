// main of every Windows test program: each runs with a profile directory of its own
// (%APPDATA% and %LOCALAPPDATA% in a fresh temporary directory), so that programs
// running side by side under one wine prefix never share the control's profile.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

std::filesystem::path FreshDirectory() {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() /
        ("k4test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()));
    std::filesystem::create_directories(directory / "Roaming");
    std::filesystem::create_directories(directory / "Local");
    return directory;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = FreshDirectory();
    _wputenv_s(L"APPDATA", (root / "Roaming").c_str());
    _wputenv_s(L"LOCALAPPDATA", (root / "Local").c_str());
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}
