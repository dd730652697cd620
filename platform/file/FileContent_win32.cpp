#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"

namespace platform {
namespace {

constexpr std::string_view kCannotRead = "cannot read";
constexpr std::string_view kCannotWrite = "cannot write";
constexpr std::string_view kCannotLock = "cannot lock";

// Part of the target's name kept in the name of a temporary or lock file beside it.
constexpr std::size_t kMaxTargetNameKept = 200;
constexpr int kMaxTemporaryAttempts = 100;
// Another program (a virus scanner, an indexer, a reader without FILE_SHARE_DELETE)
// may hold the target open for a moment, which makes the rename fail; it is tried
// again for about a second.
constexpr int kMaxRenameAttempts = 50;
constexpr DWORD kRenameRetryMs = 20;
constexpr DWORD kReadChunkSize = 64 * 1024;
constexpr std::wstring_view kTemporaryInfix = L".tmp-";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errno value of a Win32 error, for FileError and for callers that test errno.
int ErrnoOf(DWORD error) noexcept {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
            return EINVAL;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

int LastErrno() noexcept {
    return ErrnoOf(GetLastError());
}

// Owns one HANDLE.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle = INVALID_HANDLE_VALUE) noexcept : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE get() const noexcept { return handle_; }
    HANDLE release() noexcept { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void reset(HANDLE handle = INVALID_HANDLE_VALUE) noexcept {
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }
    // Closes now; 0 or the reason.
    int CloseChecked() noexcept {
        const bool closed = CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != 0;
        return closed ? 0 : LastErrno();
    }

private:
    HANDLE handle_;
};

// 0 or the reason of the failed write.
int WriteFully(HANDLE file, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kReadChunkSize));
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return LastErrno();
        if (written == 0) return EIO;
        bytes.remove_prefix(written);
    }
    return 0;
}

// Locks the whole of `file`; waits for other holders.
bool LockWhole(HANDLE file, DWORD flags) noexcept {
    OVERLAPPED from{};
    return LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &from) != 0;
}

// 0 when `path` can name a file, else the reason: a NUL character, nothing at all, or
// a directory ("dir\").
int FileNameReason(const std::filesystem::path& path) noexcept {
    if (path.native().find(L'\0') != std::wstring::npos) return EINVAL;
    if (path.empty()) return ENOENT;
    return path.has_filename() ? 0 : EISDIR;
}

// The attributes of `path`, or std::nullopt with `reason` 0 when it does not exist.
std::optional<DWORD> AttributesOf(const std::filesystem::path& path, int& reason) noexcept {
    reason = 0;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return attributes;
    const int error = LastErrno();
    if (error != ENOENT) reason = error;
    return std::nullopt;
}

// 0 when the open `file` is a regular disk file, else the reason: devices (NUL, COM1)
// and pipes are refused as the POSIX layer refuses FIFOs and devices.
int RegularFileReason(HANDLE file) noexcept {
    if (GetFileType(file) != FILE_TYPE_DISK) return EINVAL;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) return LastErrno();
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

// 0 when `target` is a regular file or nothing, else the reason.
int TargetKindReason(const std::filesystem::path& target) noexcept {
    int reason = 0;
    const std::optional<DWORD> attributes = AttributesOf(target, reason);
    if (!attributes) return reason;
    return (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    std::filesystem::path directory = file.parent_path();
    return directory.empty() ? std::filesystem::path(L".") : directory;
}

// `path` with symbolic links in its last component followed, as the POSIX layer does,
// so that a replacement writes the file a link points to and the link stays a link.
std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    constexpr int kMaxLinkHops = 40;
    std::filesystem::path current = path;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(current, error)) return current;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) throw FileError("cannot follow the link", path, error.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw FileError("cannot follow the link", path, ELOOP);
}

// `path`, resolved and checked: a regular file or nothing. Throws FileError.
std::filesystem::path CheckedTarget(const std::filesystem::path& path, std::string_view action) {
    if (const int reason = FileNameReason(path)) throw FileError(action, path, reason);
    std::filesystem::path target = ResolveLinks(path);
    if (const int reason = TargetKindReason(target)) throw FileError(action, path, reason);
    return target;
}

// Opens the existing regular file `target` with `access`: 0 with `file` open; 0 with
// `file` closed when there is no file; otherwise the reason. Others may go on reading,
// writing and replacing it (FILE_SHARE_DELETE lets a writer rename a new file over it).
int OpenTarget(const std::filesystem::path& target, DWORD access, UniqueHandle& file) noexcept {
    // Checked first: a directory refuses CreateFile with "access denied", and an
    // administrator (or wine's root) could open a read-only file for writing.
    int missing = 0;
    const std::optional<DWORD> attributes = AttributesOf(target, missing);
    if (!attributes) return missing;
    if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if ((access & GENERIC_WRITE) != 0 && (*attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return EACCES;
    UniqueHandle candidate(CreateFileW(target.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!candidate.valid()) {
        const int reason = LastErrno();
        return reason == ENOENT ? 0 : reason;
    }
    if (const int reason = RegularFileReason(candidate.get())) return reason;
    file.reset(candidate.release());
    return 0;
}

// The whole content of the open file into `content`; 0 or the reason, EFBIG beyond
// `maxBytes`, also for a file that grows while it is read.
int ReadAll(HANDLE file, std::uintmax_t maxBytes, std::string& content) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return LastErrno();
    if (static_cast<std::uintmax_t>(size.QuadPart) > maxBytes) return EFBIG;
    content.clear();
    content.reserve(static_cast<std::size_t>(size.QuadPart));
    for (;;) {
        const std::size_t used = content.size();
        content.resize(used + kReadChunkSize);
        DWORD count = 0;
        if (!ReadFile(file, content.data() + used, kReadChunkSize, &count, nullptr)) {
            content.resize(used);
            return LastErrno();
        }
        content.resize(used + count);
        if (content.size() > maxBytes) return EFBIG;
        if (count == 0) return 0;
    }
}

std::wstring TemporaryPrefixFor(const std::filesystem::path& target) {
    std::wstring prefix = L".";
    prefix += target.filename().wstring().substr(0, kMaxTargetNameKept);
    prefix += kTemporaryInfix;
    return prefix;
}

// A name beside `target` that no other writer uses at the same moment: the prefix,
// the writer's process ID, a sequence number and a clock reading. CREATE_NEW settles
// the rare collision.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> sequence{0};
    const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
    std::wstring name = TemporaryPrefixFor(target);
    name += std::to_wstring(GetCurrentProcessId());
    name += L'-';
    name += std::to_wstring(sequence.fetch_add(1));
    name += L'-';
    name += std::to_wstring(static_cast<std::uint64_t>(clock) % 1000000007u);
    return target.parent_path() / name;
}

// The writer's process ID in the name of a temporary file of ours (what follows the
// prefix), or none for any other name.
std::optional<DWORD> WriterOfTemporary(std::wstring_view rest) {
    const std::size_t dash = rest.find(L'-');
    if (dash == 0 || dash == std::wstring_view::npos) return std::nullopt;
    std::uint64_t pid = 0;
    for (const wchar_t c : rest.substr(0, dash)) {
        if (c < L'0' || c > L'9') return std::nullopt;
        pid = pid * 10 + static_cast<std::uint64_t>(c - L'0');
        if (pid > MAXDWORD) return std::nullopt;
    }
    for (const wchar_t c : rest.substr(dash)) {
        if (c != L'-' && (c < L'0' || c > L'9')) return std::nullopt;
    }
    return static_cast<DWORD>(pid);
}

// Whether process `pid` still runs. A process that cannot be opened for another
// reason than its absence (another user's) counts as running.
bool ProcessRuns(DWORD pid) noexcept {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD exitCode = 0;
    const bool running = !GetExitCodeProcess(process, &exitCode) || exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// Removes the temporary files that writers of `target` left behind when they were
// killed between creating and renaming them: those whose process no longer runs.
// Best effort: what cannot be listed or removed stays.
void RemoveOrphanedTemporaries(const std::filesystem::path& target) noexcept {
    const std::wstring prefix = TemporaryPrefixFor(target);
    const std::wstring pattern = (DirectoryOf(target) / (prefix + L"*")).wstring();
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view name(entry.cFileName);
        if (!name.starts_with(prefix)) continue;
        const std::optional<DWORD> writer = WriterOfTemporary(name.substr(prefix.size()));
        if (!writer || ProcessRuns(*writer)) continue;
        DeleteFileW((DirectoryOf(target) / entry.cFileName).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// The temporary file of one replacement; removed on destruction unless it has been
// renamed over the target.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() { Remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // A new file inherits the directory's access rights, as a new file would.
    int Create(const std::filesystem::path& target) {
        for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
            std::filesystem::path candidate = TemporaryNameFor(target);
            const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                file_.reset(file);
                path_ = std::move(candidate);
                return 0;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) return LastErrno();
        }
        return EEXIST;
    }

    int WriteAndFlush(std::string_view content) noexcept {
        if (const int reason = WriteFully(file_.get(), content)) return reason;
        if (!FlushFileBuffers(file_.get())) return LastErrno();
        return file_.CloseChecked();
    }

    // The new file takes the attributes of the one it replaces (hidden, archive...),
    // except read-only, which a replaced file never has.
    void CopyAttributes(const std::filesystem::path& original) noexcept {
        const DWORD attributes = GetFileAttributesW(original.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return;
        SetFileAttributesW(path_.c_str(),
                           attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }

    // MOVEFILE_WRITE_THROUGH: the call returns once the rename is on disk.
    int RenameOver(const std::filesystem::path& target) noexcept {
        constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        for (int attempt = 1;; ++attempt) {
            if (MoveFileExW(path_.c_str(), target.c_str(), kFlags)) break;
            const DWORD error = GetLastError();
            const bool heldOpen = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
            if (!heldOpen || attempt == kMaxRenameAttempts) return ErrnoOf(error);
            Sleep(kRenameRetryMs);
        }
        path_.clear();
        return 0;
    }

    void Remove() noexcept {
        file_.reset();
        if (!path_.empty()) DeleteFileW(path_.c_str());
        path_.clear();
    }

private:
    UniqueHandle file_;
    std::filesystem::path path_;
};

// Rewrites the open file with `content` where it stands, under an exclusive lock that
// keeps readers out until it is whole.
int RewriteInPlace(HANDLE file, std::string_view content) noexcept {
    if (!LockWhole(file, LOCKFILE_EXCLUSIVE_LOCK)) return LastErrno();
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return LastErrno();
    if (const int reason = WriteFully(file, content)) return reason;
    if (!SetEndOfFile(file)) return LastErrno();
    return FlushFileBuffers(file) ? 0 : LastErrno();
}

// Puts `content` into `target` (resolved; a regular file or nothing) through a
// temporary file and a rename. `opened` is the target, open for writing, when it
// exists: where the directory refuses the temporary file, the target is rewritten in
// place through it; otherwise it is closed before the rename, which an open target
// would refuse. 0 or the reason.
int WriteTarget(const std::filesystem::path& target, std::string_view content,
                UniqueHandle& opened) {
    RemoveOrphanedTemporaries(target);
    TemporaryFile temporary;
    const int refusal = temporary.Create(target);
    if (refusal == 0) {
        if (const int reason = temporary.WriteAndFlush(content)) return reason;
        if (opened.valid()) temporary.CopyAttributes(target);
        opened.reset();
        return temporary.RenameOver(target);
    }
    if (refusal != EACCES || !opened.valid()) return refusal;
    return RewriteInPlace(opened.get(), content);
}

// 0 when a new file can be made in `directory`: tried with a temporary file of ours,
// which is gone again when its handle closes.
int DirectoryWritableReason(const std::filesystem::path& target) noexcept {
    const std::filesystem::path probe = TemporaryNameFor(target);
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrno();
    CloseHandle(file);
    return 0;
}

}  // namespace

std::optional<std::string> ReadFileContent(const std::filesystem::path& path,
                                           std::uintmax_t maxBytes) {
    if (const int reason = FileNameReason(path); reason == EINVAL) {
        throw FileError(kCannotRead, path, reason);
    }
    UniqueHandle file;
    if (const int reason = OpenTarget(path, GENERIC_READ, file)) {
        throw FileError(kCannotRead, path, reason);
    }
    if (!file.valid()) return std::nullopt;
    // Shared: waits only for a writer that rewrites the file in place.
    if (!LockWhole(file.get(), 0)) throw FileError(kCannotRead, path, LastErrno());
    std::string content;
    if (const int reason = ReadAll(file.get(), maxBytes, content)) {
        throw FileError(kCannotRead, path, reason);
    }
    return content;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    const std::filesystem::path target = CheckedTarget(path, kCannotWrite);
    UniqueHandle opened;
    if (const int reason = OpenTarget(target, GENERIC_WRITE, opened)) {
        throw FileError(kCannotWrite, path, reason);
    }
    if (const int reason = WriteTarget(target, content, opened)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

void UpdateFileContent(const std::filesystem::path& path, const ContentEdit& edit) {
    const std::filesystem::path target = CheckedTarget(path, kCannotWrite);
    const FileLock lock(target);
    UniqueHandle opened;
    if (const int reason = OpenTarget(target, GENERIC_READ | GENERIC_WRITE, opened)) {
        throw FileError(kCannotWrite, path, reason);
    }
    std::optional<std::string> current;
    if (opened.valid()) {
        current.emplace();
        if (const int reason = ReadAll(opened.get(), kMaxFileContentBytes, *current)) {
            throw FileError(kCannotRead, path, reason);
        }
    }
    const std::string content = edit(current);
    if (const int reason = WriteTarget(target, content, opened)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

void CheckCanReplace(const std::filesystem::path& path) {
    const std::filesystem::path target = CheckedTarget(path, kCannotWrite);
    UniqueHandle opened;
    if (const int reason = OpenTarget(target, GENERIC_WRITE, opened)) {
        throw FileError(kCannotWrite, path, reason);
    }
    const int reason = DirectoryWritableReason(target);
    if (reason != 0 && !(opened.valid() && reason == EACCES)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

int OpenForAppending(const std::filesystem::path& path) {
    constexpr std::string_view kCannotAppend = "cannot append to";
    if (const int reason = FileNameReason(path)) throw FileError(kCannotAppend, path, reason);
    const std::filesystem::path target = ResolveLinks(path);
    if (const int reason = TargetKindReason(target)) throw FileError(kCannotAppend, path, reason);
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file
    // as a whole, as with O_APPEND, also beside other processes appending to it.
    UniqueHandle file(CreateFileW(target.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                  kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throw FileError(kCannotAppend, path, LastErrno());
    if (const int reason = RegularFileReason(file.get())) {
        throw FileError(kCannotAppend, path, reason);
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file.get()),
                                   _O_WRONLY | _O_APPEND | _O_BINARY);
    if (fd < 0) throw FileError(kCannotAppend, path, EMFILE);
    file.release();  // the descriptor owns it now
    return fd;
}

int AppendWhole(int fd, std::string_view bytes) noexcept {
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (file == INVALID_HANDLE_VALUE) return EBADF;
    return WriteFully(file, bytes);
}

FileLock::FileLock(const std::filesystem::path& target) : handle_(-1) {
    const std::filesystem::path resolved = CheckedTarget(target, kCannotLock);
    const std::filesystem::path lockPath = LockFilePath(resolved);
    UniqueHandle file(CreateFileW(lockPath.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.valid()) throw FileError(kCannotLock, lockPath, LastErrno());
    if (!LockWhole(file.get(), LOCKFILE_EXCLUSIVE_LOCK)) {
        throw FileError(kCannotLock, lockPath, LastErrno());
    }
    handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

FileLock::~FileLock() {
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}  // also releases the lock

std::filesystem::path FileLock::LockFilePath(const std::filesystem::path& target) {
    const std::filesystem::path resolved = ResolveLinks(target);
    std::wstring name = L".";
    name += resolved.filename().wstring().substr(0, kMaxTargetNameKept);
    name += L".lock";
    return resolved.parent_path() / name;
}

}  // namespace platform
