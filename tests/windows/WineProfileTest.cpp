// The control's profile on Windows: %APPDATA%\VekK4\XVekK4.ini, which starts from a copy
// of an older installation's XVekK4.ini in the Windows directory or in the user's
// virtual store of it. WineTestMain gives %APPDATA% and %LOCALAPPDATA% of their own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/profile/PrivateProfile.h"

namespace {

namespace fs = std::filesystem;
using platform::profile::ControlProfileFile;
using platform::profile::GetPrivateProfileString;
using platform::profile::ProfilePath;
using platform::profile::WritePrivateProfileString;

fs::path WindowsDirectory() {
    wchar_t path[MAX_PATH];
    // The returned length leaves out the terminating null, so the path takes exactly that many
    // characters of the buffer.
    const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
    return fs::path(std::wstring(path, length));
}

fs::path Environment(const wchar_t* name) {
    // The variable must be set, because a path cannot be made from the null that _wgetenv gives
    // otherwise.
    return fs::path(_wgetenv(name));
}

// An XVekK4.ini of an older installation, removed again at the end.
class LegacyProfile {
public:
    // The parent directories are made first, since a fresh %LOCALAPPDATA% has no VirtualStore. The
    // stream is a temporary, closed at the end of its statement, so the file is complete before a
    // test reads the profile. Binary mode keeps each \r\n as written.
    LegacyProfile(fs::path path, const std::string& comPort) : path_(std::move(path)) {
        fs::create_directories(path_.parent_path());
        std::ofstream(path_, std::ios::binary)
            << "[Communication]\r\nCom Port=" << comPort << "\r\n";
    }
    ~LegacyProfile() { fs::remove(path_); }
    // A copy would remove the file when it goes, while the first object still needs it.
    LegacyProfile(const LegacyProfile&) = delete;
    LegacyProfile& operator=(const LegacyProfile&) = delete;

private:
    fs::path path_;
};

class WineProfile : public testing::Test {
protected:
    // The tests share one %APPDATA%, so a profile left by an earlier test would hide the older
    // installation's file.
    void SetUp() override { fs::remove_all(Environment(L"APPDATA") / "VekK4"); }

    static std::string ComPort() {
        // "none" comes back when no profile supplies the key.
        return GetPrivateProfileString("Communication", "Com Port", "none", ControlProfileFile());
    }
};

TEST_F(WineProfile, LivesInTheUsersApplicationData) {
    EXPECT_EQ(ProfilePath(), Environment(L"APPDATA") / "VekK4" / "XVekK4.ini");
    EXPECT_EQ(ComPort(), "none");
    ASSERT_TRUE(WritePrivateProfileString("Communication", "Com Port", "3", ControlProfileFile()));
    EXPECT_TRUE(fs::exists(ProfilePath()));
    EXPECT_EQ(ComPort(), "3");
}

TEST_F(WineProfile, StartsFromTheWindowsDirectorysProfileAndLeavesItAsItIs) {
    const fs::path shared = WindowsDirectory() / "XVekK4.ini";
    const LegacyProfile legacy(shared, "7");
    EXPECT_EQ(ComPort(), "7");
    ASSERT_TRUE(WritePrivateProfileString("Communication", "Com Port", "2", ControlProfileFile()));
    EXPECT_EQ(ComPort(), "2") << "once copied, the profile is the user's own";
    std::ifstream in(shared, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "[Communication]\r\nCom Port=7\r\n");
}

TEST_F(WineProfile, PrefersTheVirtualStoreWhereWindowsRedirectedTheOldWrites) {
    const LegacyProfile shared(WindowsDirectory() / "XVekK4.ini", "7");
    // relative_path() drops the drive and root, so C:\windows becomes VirtualStore\windows. Both
    // files exist here, and 9 must win over 7.
    const LegacyProfile stored(Environment(L"LOCALAPPDATA") / "VirtualStore" /
                                   WindowsDirectory().relative_path() / "XVekK4.ini",
                               "9");
    EXPECT_EQ(ComPort(), "9");
}

}  // namespace
