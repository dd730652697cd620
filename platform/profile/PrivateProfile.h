// The Windows private-profile calls and the application profile, on INI files
// (see IniText.h for how the text is read and edited).
//
// A read returns the default when the file, the section or the key is missing. Only a
// file that does not exist reads as empty: one that exists but cannot be read (no
// access, an I/O error, a directory in its place, more than
// platform::kMaxFileContentBytes) makes a read return the default and a write fail,
// and is never replaced. Every read takes the file whole, under the writers' lock
// (platform::ReadFileContent), and looks the key up in memory; ProfileSnapshot keeps
// one such reading for several keys that belong together.
//
// A write is a locked read-modify-replace (platform::UpdateFileContent): programs
// sharing a file never lose each other's updates and a crash never leaves half a file.
// A symbolic link is followed; the file keeps its mode. A writable file in a directory
// that refuses new files is rewritten in place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// <windows.h> defines the Win32 names of these calls as macros (GetPrivateProfileStringA
// or ...W); ours are functions of this namespace. Include <windows.h> first.
#undef GetPrivateProfileInt
#undef GetPrivateProfileString
#undef WritePrivateProfileString

namespace platform::profile {

// The name under which the control keeps its profile.
inline constexpr std::string_view kProfileFileName = "XVekK4.ini";

// The buffer of the original calls held 255 characters with the terminator, so a
// value comes back cut to 254.
inline constexpr std::size_t kMaxValueLength = 254;

// ${XDG_CONFIG_HOME:-$HOME/.config}/XVekK4.ini, read from the environment at each call.
// Windows: %APPDATA%\VekK4\XVekK4.ini; while it does not exist, an XVekK4.ini of the
// Windows directory (or of the user's virtual store of it) is copied there first, so that
// an older installation's port, window positions and settings carry over.
std::filesystem::path ProfilePath();

// The file argument of the control's own private-profile calls. The bare name
// "XVekK4.ini" (without a directory; letter case ignored, as on the original
// platform) stands for ProfilePath(), whose directory a write creates when missing.
// Any other name is used unchanged.
class ControlProfileFile {
public:
    explicit ControlProfileFile(std::string_view fileName = kProfileFileName);

    const std::filesystem::path& path() const noexcept { return path_; }
    bool isProfile() const noexcept { return isProfile_; }

private:
    std::filesystem::path path_;
    bool isProfile_;
};

// Settings files: `file` is used unchanged (a relative path is relative to the working
// directory) and a missing directory is not created; a file called "XVekK4.ini" is
// just a file there.

// The leading decimal number of the value (ParseIniInt: "5abc" gives 5, a value
// without digits 0, saturating at the int range), or `defaultValue` when the key is
// missing or the file cannot be read.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file);

// The value, cut to kMaxValueLength bytes, or `defaultText` (cut likewise) when the
// key is missing or the file cannot be read.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText,
                                    const std::filesystem::path& file);

// Sets `key` in `section` to `value`, creating the file and the section when missing
// and leaving every other byte as it was. A write whose value the file holds already
// changes nothing on disk (it is not made). False, with errno set, when a field holds
// CR or LF (EINVAL; nothing is touched) or the file cannot be read, locked or written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file);

// One key of a batch write.
struct ProfileEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

// Sets every entry, in order, in one locked read-modify-replace: afterwards the file
// holds all of them or, on failure (false, errno set, as above), is exactly as before.
bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries,
                                const std::filesystem::path& file);

// One reading of an INI file, taken whole under the writers' lock: every value looked
// up in it comes from the same version of the file, however often writers replace it
// meanwhile. The lookups follow the calls above (a missing file is empty; one that
// cannot be read gives every default).
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const std::filesystem::path& file);
    explicit ProfileSnapshot(const ControlProfileFile& file);

    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultText) const;

private:
    std::optional<std::string> text_;  // none: the file could not be read
};

// Keeps the writes to the control's profile (ProfilePath(), by any of the calls here)
// that this thread makes while it lives, and writes them when it ends, in their order,
// in one locked read-modify-replace (WritePrivateProfileStrings). Reads of the profile
// on this thread see them meanwhile; other threads and programs see them at the end.
// The reads of a batch take the file once, at the first of them: what other programs
// write to it while the batch lives is seen after it.
// A write that could never be made (CR or LF in a field) still fails at once; one that
// fails at the end (the file cannot be written) is lost, as it would have been. For a
// burst of writes whose every one the profile's rules ask for, such as a control's tool
// windows initialising from the profile and writing back what they read: one replace
// with its syncs instead of one per key. A batch started while one lives joins it.
class ProfileWriteBatch {
public:
    ProfileWriteBatch();
    ~ProfileWriteBatch();
    ProfileWriteBatch(const ProfileWriteBatch&) = delete;
    ProfileWriteBatch& operator=(const ProfileWriteBatch&) = delete;

    struct Pending;

private:
    std::unique_ptr<Pending> pending_;  // the outermost batch's; null in a joined one
};

// The same calls as made by the control on its own profile. A profile larger than
// platform::kMaxFileContentBytes is treated as unreadable (defaults, no writes), and
// said so once per process and file on standard error.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const ControlProfileFile& file);
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, const ControlProfileFile& file);
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const ControlProfileFile& file);
// Keys that belong together, such as a window's "TopLeftX" and "TopLeftY", in one
// write: WritePrivateProfileStrings({{"Main", "TopLeftX", x}, {"Main", "TopLeftY", y}},
// ControlProfileFile()).
bool WritePrivateProfileStrings(std::initializer_list<ProfileEntry> entries,
                                const ControlProfileFile& file);

// The application profile of the control module: the very same file, ProfilePath().
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
// Writes `value` as "%d" prints it.
bool WriteProfileInt(std::string_view section, std::string_view key, int value);
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultText);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

}  // namespace platform::profile
