#include "platform/profile/PrivateProfile.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/profile/IniText.h"
#include "platform/profile/ProfileLocation.h"

namespace platform::profile {

struct ProfileWriteBatch::Pending {
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::filesystem::path file;
    std::vector<Entry> entries;
    // The file as the batch's first read found it (none: not read yet), with errno of a
    // failed read: the reads of a burst take the file once.
    struct Base {
        std::optional<std::string> text;
        int errorNumber = 0;
    };
    std::optional<Base> base;
};

namespace {

// Tells once per process and file that the control's profile is too large to be used:
// its settings fall back to their defaults and are not saved, which the user should
// know, but a program reads the profile often and must not repeat itself.
void WarnIfOversize(const std::filesystem::path& file, int errorNumber) {
    if (errorNumber != EFBIG) return;
    static std::mutex mutex;
    static std::set<std::filesystem::path> warned;
    const std::lock_guard lock(mutex);
    if (!warned.insert(file).second) return;
    std::fprintf(stderr,
                 "XVekK4: the profile \"%s\" is larger than %ju bytes and is ignored: "
                 "settings take their defaults and are not saved\n",
                 file.string().c_str(), kMaxFileContentBytes);
}

using PendingWrites = ProfileWriteBatch::Pending;

// The writes to the profile that this thread's outermost ProfileWriteBatch keeps.
thread_local PendingWrites* pendingWrites = nullptr;

PendingWrites* PendingWritesOf(const std::filesystem::path& file) {
    return pendingWrites != nullptr && pendingWrites->file == file ? pendingWrites : nullptr;
}

// The file's text: empty when it does not exist, std::nullopt when it cannot be read
// (errno then tells why). The writes a batch keeps for it are in it.
std::optional<std::string> ReadFileText(const std::filesystem::path& file) {
    try {
        return ReadFileContent(file).value_or(std::string());
    } catch (const FileError& error) {
        errno = error.errorNumber();
        return std::nullopt;
    }
}

std::optional<std::string> ReadText(const std::filesystem::path& file) {
    PendingWrites* pending = PendingWritesOf(file);
    if (pending == nullptr) return ReadFileText(file);
    if (!pending->base) {
        std::optional<std::string> text = ReadFileText(file);
        pending->base = PendingWrites::Base{std::move(text), errno};
    }
    if (!pending->base->text) {
        errno = pending->base->errorNumber;
        return std::nullopt;
    }
    std::string text = *pending->base->text;
    for (const PendingWrites::Entry& entry : pending->entries) {
        text = SetIniValue(text, entry.section, entry.key, entry.value);
    }
    return text;
}

std::string WithValues(std::string text, std::span<const ProfileEntry> entries) {
    for (const ProfileEntry& entry : entries) {
        text = SetIniValue(text, entry.section, entry.key, entry.value);
    }
    return text;
}

// Whether the file already holds every entry's value, as a read finds it: then the
// write would change nothing that anyone reads and is not made (no lock file, no
// replacement, no syncs). A file that cannot be read is left to the write, which
// reports it.
bool HoldsValues(std::span<const ProfileEntry> entries, const std::filesystem::path& file) {
    std::optional<std::string> current;
    try {
        current = ReadFileContent(file);
    } catch (const FileError&) {
        return false;
    }
    if (!current) return false;
    for (const ProfileEntry& entry : entries) {
        if (FindIniValue(*current, entry.section, entry.key) != entry.value) return false;
    }
    return true;
}

bool IsWritableEntry(const ProfileEntry& entry) {
    return IsWritableIniField(entry.section) && IsWritableIniField(entry.key) &&
           IsWritableIniField(entry.value);
}

bool WriteValues(std::span<const ProfileEntry> entries, const std::filesystem::path& file,
                 bool createDirectory) {
    for (const ProfileEntry& entry : entries) {
        if (!IsWritableEntry(entry)) {
            errno = EINVAL;
            return false;
        }
    }
    if (PendingWrites* pending = PendingWritesOf(file)) {
        for (const ProfileEntry& entry : entries) {
            pending->entries.push_back(
                {std::string(entry.section), std::string(entry.key), std::string(entry.value)});
        }
        return true;
    }
    if (HoldsValues(entries, file)) return true;
    try {
        if (createDirectory) CreateProfileDirectory(file.parent_path());
        // A file that exists but cannot be read throws here, so it is never replaced.
        UpdateFileContent(file, [entries](const std::optional<std::string>& current) {
            return WithValues(current.value_or(std::string()), entries);
        });
        return true;
    } catch (const FileError& error) {
        errno = error.errorNumber();
        return false;
    }
}

bool WriteControlValues(std::span<const ProfileEntry> entries, const ControlProfileFile& file) {
    const bool written = WriteValues(entries, file.path(), file.isProfile());
    if (!written) {
        const int reason = errno;
        WarnIfOversize(file.path(), reason);
        errno = reason;
    }
    return written;
}

}  // namespace

ProfileWriteBatch::ProfileWriteBatch() {
    if (pendingWrites != nullptr) return;  // joins the batch that lives
    pending_ = std::make_unique<Pending>(Pending{ProfilePath(), {}, std::nullopt});
    pendingWrites = pending_.get();
}

ProfileWriteBatch::~ProfileWriteBatch() {
    if (!pending_) return;
    pendingWrites = nullptr;
    if (pending_->entries.empty()) return;
    try {
        std::vector<ProfileEntry> entries;
        entries.reserve(pending_->entries.size());
        for (const Pending::Entry& entry : pending_->entries) {
            entries.push_back({entry.section, entry.key, entry.value});
        }
        if (!WriteValues(entries, pending_->file, true)) WarnIfOversize(pending_->file, errno);
    } catch (...) {
        // Out of memory: the writes are lost, as a failed write is.
    }
}

ControlProfileFile::ControlProfileFile(std::string_view fileName)
    : isProfile_(EqualIgnoringCase(fileName, kProfileFileName)) {
    path_ = isProfile_ ? ProfilePath() : std::filesystem::path(fileName);
}

ProfileSnapshot::ProfileSnapshot(const std::filesystem::path& file) : text_(ReadText(file)) {}

ProfileSnapshot::ProfileSnapshot(const ControlProfileFile& file) : text_(ReadText(file.path())) {
    if (!text_) WarnIfOversize(file.path(), errno);
}

int ProfileSnapshot::GetInt(std::string_view section, std::string_view key,
                            int defaultValue) const {
    if (!text_) return defaultValue;
    const std::optional<std::string_view> value = FindIniValue(*text_, section, key);
    return value ? ParseIniInt(value->substr(0, kMaxValueLength)) : defaultValue;
}

std::string ProfileSnapshot::GetString(std::string_view section, std::string_view key,
                                       std::string_view defaultText) const {
    std::optional<std::string_view> value;
    if (text_) value = FindIniValue(*text_, section, key);
    return std::string(value.value_or(defaultText).substr(0, kMaxValueLength));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
    return ProfileSnapshot(file).GetInt(section, key, defaultValue);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText,
                                    const std::filesystem::path& file) {
    return ProfileSnapshot(file).GetString(section, key, defaultText);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file) {
    const ProfileEntry entry{section, key, value};
    return WriteValues({&entry, 1}, file, false);
}

bool WritePrivateProfileStrings(std::span<const ProfileEntry> entries,
                                const std::filesystem::path& file) {
    return WriteValues(entries, file, false);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const ControlProfileFile& file) {
    return ProfileSnapshot(file).GetInt(section, key, defaultValue);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, const ControlProfileFile& file) {
    return ProfileSnapshot(file).GetString(section, key, defaultText);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const ControlProfileFile& file) {
    const ProfileEntry entry{section, key, value};
    return WriteControlValues({&entry, 1}, file);
}

bool WritePrivateProfileStrings(std::initializer_list<ProfileEntry> entries,
                                const ControlProfileFile& file) {
    return WriteControlValues({entries.begin(), entries.size()}, file);
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, ControlProfileFile());
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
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
