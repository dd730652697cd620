/*
 * Carries out the private-profile calls on whole files. A read loads the text, looks up one key
 * and cuts the value; a write checks its entries, takes the lock, edits the text in memory and
 * replaces the file. The public overloads differ only in the path they pass on and in whether a
 * write may create the directory. No text is kept between calls, so two reads in a row may see
 * different versions of the file. A FileError ends here as errno, with a default or false as the
 * result.
 */
#include "platform/profile/PrivateProfile.h"

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"
#include "platform/profile/IniText.h"
#include "platform/profile/profile_location.h"

namespace platform::profile {
namespace {

// The value as the calls return it, cut to kMaxValueLength; std::nullopt when the key
// is missing or the file cannot be read (errno then tells why).
std::optional<std::string> ReadValue(std::string_view section, std::string_view key,
                                     const std::filesystem::path& file) {
    try {
        const std::optional<std::string> text = ReadFileContent(file);
        // A missing file arrives here as no text rather than as an exception, and gives the
        // default like a missing key.
        if (!text) return std::nullopt;
        const std::optional<std::string_view> value = FindIniValue(*text, section, key);
        if (!value) return std::nullopt;
        // Copied because the view points into `text`, which ends with this block. A value of 300
        // bytes comes back as its first 254, a shorter one whole.
        return std::string(value->substr(0, kMaxValueLength));
    } catch (const FileError& error) {
        errno = error.errorNumber();
        return std::nullopt;
    }
}

int ReadInt(std::string_view section, std::string_view key, int defaultValue,
            const std::filesystem::path& file) {
    // A key that is present but has no digits gives 0, not `defaultValue`.
    const std::optional<std::string> value = ReadValue(section, key, file);
    return value ? ParseIniInt(*value) : defaultValue;
}

std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultText,
                       const std::filesystem::path& file) {
    std::optional<std::string> value = ReadValue(section, key, file);
    return value ? std::move(*value) : std::string(defaultText.substr(0, kMaxValueLength));
}

bool IsWritableEntry(const ProfileEntry& entry) {
    return IsWritableIniField(entry.section) && IsWritableIniField(entry.key) &&
           IsWritableIniField(entry.value);
}

bool WriteValues(std::span<const ProfileEntry> entries, const std::filesystem::path& file,
                 bool createDirectory) {
    // All entries are checked before anything is touched, so one bad field refuses the whole
    // batch.
    for (const ProfileEntry& entry : entries) {
        if (!IsWritableEntry(entry)) {
            errno = EINVAL;
            return false;
        }
    }
    try {
        if (createDirectory) CreateProfileDirectory(file.parent_path());
        // Held until the try block ends, across both the read and the replace: otherwise another
        // writer's change made between them would be overwritten.
        const FileLock lock(file);
        // A file that exists but cannot be read throws here, so it is never replaced.
        std::string text = ReadFileContent(file).value_or(std::string());
        // Each pass edits the result of the one before, so of two entries for the same key the
        // later wins, and a second key of a new section lands in the section just added.
        for (const ProfileEntry& entry : entries) {
            text = SetIniValue(text, entry.section, entry.key, entry.value);
        }
        ReplaceFileContent(file, text);
        return true;
    } catch (const FileError& error) {
        // The lock is already released by unwinding here, so its cleanup cannot disturb this
        // errno.
        errno = error.errorNumber();
        return false;
    }
}

bool WriteValue(std::string_view section, std::string_view key, std::string_view value,
                const std::filesystem::path& file, bool createDirectory) {
    const ProfileEntry entry{section, key, value};
    return WriteValues({&entry, 1}, file, createDirectory);
}

}  // namespace

ControlProfileFile::ControlProfileFile(std::string_view fileName)
    : isProfile_(EqualIgnoringCase(fileName, kProfileFileName)) {
    // Set in the body because path_ is declared, and so initialised, before isProfile_; an
    // initialiser for it would read the flag too early.
    path_ = isProfile_ ? ProfilePath() : std::filesystem::path(fileName);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
    return ReadInt(section, key, defaultValue, file);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText,
                                    const std::filesystem::path& file) {
    return ReadString(section, key, defaultText, file);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file) {
    return WriteValue(section, key, value, file, false);
}

bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries,
                                const std::filesystem::path& file) {
    return WriteValues(entries, file, false);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const ControlProfileFile& file) {
    return ReadInt(section, key, defaultValue, file.path());
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, const ControlProfileFile& file) {
    return ReadString(section, key, defaultText, file.path());
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const ControlProfileFile& file) {
    return WriteValue(section, key, value, file.path(), file.isProfile());
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, ControlProfileFile());
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
    // The temporary string lives until the full call returns, so the view of it stays valid
    // throughout the write.
    return WritePrivateProfileString(section, key, std::to_string(value), ControlProfileFile());
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultText) {
    return GetPrivateProfileString(section, key, defaultText, ControlProfileFile());
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    return WritePrivateProfileString(section, key, value, ControlProfileFile());
}

}  // namespace platform::profile
