#include <algorithm>
#include <cerrno>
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
#include "platform/file/FileReplacement.h"

namespace platform {

using detail::CheckedTarget;
using detail::DirectoryOf;
using detail::FileNameReason;
using detail::FollowLinks;
using detail::kCannotLock;
using detail::kCannotRead;
using detail::kCannotWrite;
using detail::TargetKindReason;
using detail::TemporaryNameFor;

namespace {

// Another program (a virus scanner, an indexer, a reader without FILE_SHARE_DELETE)
// may hold the target open for a moment, which makes the rename fail; it is tried
// again for about a second.
constexpr int kMaxRenameAttempts = 50;
constexpr DWORD kRenameRetryMs = 20;
constexpr DWORD kReadChunkSize = 64 * 1024;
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

// Takes a shared lock on the whole of `file`, waiting at most kReaderLockWait (see
// detail::LockBriefly). 0, EWOULDBLOCK or another reason.
int LockSharedBriefly(HANDLE file) noexcept {
    return detail::LockBriefly([file] {
        OVERLAPPED from{};
        if (LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from)) return 0;
        const DWORD error = GetLastError();
        return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                          : ErrnoOf(error);
    });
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

// Gives the new file `temporary` the attributes of the one it replaces (hidden,
// archive...), except read-only, which a replaced file never has.
void CopyAttributes(const std::filesystem::path& original,
                    const std::filesystem::path& temporary) noexcept {
    const DWORD attributes = GetFileAttributesW(original.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(temporary.c_str(),
                       attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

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

// The Win32 operations of a replacement through a temporary file. The replaced file,
// open for writing when it exists, is closed before the rename, which an open target
// would refuse.
struct ReplacementSteps {
    using File = UniqueHandle;

    // Windows has no file-size limit of the process.
    static int SizeLimitReason(std::size_t /*size*/) noexcept { return 0; }

    // A new file inherits the directory's access rights, as a new file would.
    static int CreateNew(const std::filesystem::path& path, UniqueHandle& file) noexcept {
        const HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) return LastErrno();
        file.reset(created);
        return 0;
    }

    static int Fill(UniqueHandle& file, std::string_view content,
                    UniqueHandle& /*replaced*/) noexcept {
        if (const int reason = WriteFully(file.get(), content)) return reason;
        if (!FlushFileBuffers(file.get())) return LastErrno();
        return file.CloseChecked();
    }

    // When the rename is refused, the replaced file is opened again, so that it can be
    // rewritten in place instead (see WriteThroughTemporary).
    static int RenameOver(const std::filesystem::path& temporary,
                          const std::filesystem::path& target, UniqueHandle& replaced) noexcept {
        const bool existed = replaced.valid();
        if (existed) CopyAttributes(target, temporary);
        replaced.reset();
        const int reason = MoveOver(temporary, target);
        if (reason != 0 && existed) {
            [[maybe_unused]] const int ignored = OpenTarget(target, GENERIC_WRITE, replaced);
        }
        return reason;
    }

    // MOVEFILE_WRITE_THROUGH: the call returns once the rename is on disk.
    static int MoveOver(const std::filesystem::path& temporary,
                        const std::filesystem::path& target) noexcept {
        constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
        for (int attempt = 1;; ++attempt) {
            if (MoveFileExW(temporary.c_str(), target.c_str(), kFlags)) return 0;
            const DWORD error = GetLastError();
            const bool heldOpen = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
            if (!heldOpen || attempt == kMaxRenameAttempts) return ErrnoOf(error);
            Sleep(kRenameRetryMs);
        }
    }

    // Closed first: an open file cannot be deleted.
    static void RemoveTemporary(UniqueHandle& file, const std::filesystem::path& path) noexcept {
        file.reset();
        DeleteFileW(path.c_str());
    }

    static int Rewrite(UniqueHandle& replaced, std::string_view content) noexcept {
        return RewriteInPlace(replaced.get(), content);
    }
};

// Puts `content` into `target` (resolved; a regular file or nothing); `opened` is the
// target, open for writing, when it exists. 0 or the reason.
int WriteTarget(const std::filesystem::path& target, std::string_view content,
                UniqueHandle& opened) {
    return detail::WriteThroughTemporary<ReplacementSteps>(target, content, opened);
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
    // Shared: waits briefly for a writer that rewrites the file in place. Without the
    // lock the file is read as it stands; locks are mandatory here, so that read fails
    // (EACCES) while another keeps the file locked exclusively.
    [[maybe_unused]] const int unlocked = LockSharedBriefly(file.get());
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
    const std::filesystem::path target = FollowLinks(path);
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

namespace detail {

// `path` with symbolic links in its last component followed, as the POSIX layer does,
// so that a replacement writes the file a link points to and the link stays a link.
std::filesystem::path FollowLinks(const std::filesystem::path& path) {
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

int TargetKindReason(const std::filesystem::path& target) noexcept {
    int reason = 0;
    const std::optional<DWORD> attributes = AttributesOf(target, reason);
    if (!attributes) return reason;
    return (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : 0;
}

std::uint64_t CurrentProcessId() noexcept {
    return GetCurrentProcessId();
}

bool WriterHasExited(std::uint64_t writer) noexcept {
    return writer <= MAXDWORD && !ProcessRuns(static_cast<DWORD>(writer));
}

void RemoveLeftover(const std::filesystem::path& path) noexcept {
    DeleteFileW(path.c_str());
}

}  // namespace detail

}  // namespace platform
