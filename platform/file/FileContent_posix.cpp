#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"
#include "platform/file/FileReplacement.h"
#include "platform/file/SymbolicLinks.h"

namespace platform {

using detail::CheckedTarget;
using detail::DirectoryOf;
using detail::DirectoryRefuses;
using detail::FileNameReason;
using detail::kCannotLock;
using detail::kCannotRead;
using detail::kCannotWrite;

namespace {

constexpr std::string_view kCannotFollowLink = "cannot follow the link";

// The same bound as the kernel's when it resolves a path.
constexpr int kMaxSymlinkHops = 40;
// How often a reader or writer opens the file again after finding that another writer
// renamed a new one over it between the open and the lock.
constexpr int kMaxReopenAttempts = 100;
constexpr std::size_t kReadChunkSize = 64 * 1024;

// Owns one file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
    ~UniqueFd() {
        if (fd_ >= 0) close(fd_);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    bool valid() const noexcept { return fd_ >= 0; }
    int get() const noexcept { return fd_; }
    int release() noexcept { return std::exchange(fd_, -1); }
    void reset(int fd) noexcept {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    // Closes now; 0 or the errno of close(), which on some file systems is the first
    // report of a write that did not reach the disk.
    int CloseChecked() noexcept {
        const int result = close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int OpenRetrying(const std::filesystem::path& path, int flags, mode_t mode = 0) noexcept {
    for (;;) {
        const int fd = open(path.c_str(), flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

// Writes all of `bytes`, retrying short writes; 0 or the errno of the failed write.
int WriteFully(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

int NonRegularReason(mode_t mode) noexcept {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// 0 when files can be created in `directory`, else the reason.
int DirectoryWritableReason(const std::filesystem::path& directory) noexcept {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// EFBIG when `size` bytes exceed the process's file-size limit: writing them would
// raise SIGXFSZ, which kills a program that does not ignore it.
int FileSizeLimitReason(std::size_t size) noexcept {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return size > limit.rlim_cur ? EFBIG : 0;
}

// The whole content of the open regular file `fd` into `content`; 0 or the reason,
// EFBIG beyond `maxBytes`, also for a file that grows while it is read.
int ReadAll(int fd, std::uintmax_t maxBytes, std::string& content) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return errno;
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return EFBIG;
    content.clear();
    content.reserve(static_cast<std::size_t>(info.st_size));
    for (;;) {
        const std::size_t used = content.size();
        content.resize(used + kReadChunkSize);
        const ssize_t count = read(fd, content.data() + used, kReadChunkSize);
        if (count < 0) {
            content.resize(used);
            if (errno == EINTR) continue;
            return errno;
        }
        content.resize(used + static_cast<std::size_t>(count));
        if (content.size() > maxBytes) return EFBIG;
        if (count == 0) return 0;
    }
}

// Takes the flock `operation` on `fd`, waiting as long as it takes; 0 or the reason.
int LockWaiting(int fd, int operation) noexcept {
    while (flock(fd, operation) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Takes the flock `operation` on `fd`, waiting at most kReaderLockWait (see
// detail::LockBriefly). 0, EWOULDBLOCK or another reason.
int LockBriefly(int fd, int operation) noexcept {
    return detail::LockBriefly([fd, operation] {
        while (flock(fd, operation | LOCK_NB) != 0) {
            if (errno != EINTR) return errno;
        }
        return 0;
    });
}

// How a file is opened for reading or writing it.
struct OpenMode {
    int flags;      // O_RDONLY, O_WRONLY, O_RDWR
    int operation;  // the flock taken on it: LOCK_SH, LOCK_EX, or 0 for none
    // Whether the lock is optional (readers): waited for at most kReaderLockWait, and
    // the file read as it stands when the lock cannot be had (a file system without
    // locks, a holder that keeps it), or required (writers).
    bool lockOptional;
    // Whether the file locked must still be the one the path names: a writer may have
    // renamed a new file over it between the open and the lock. A reader need not care
    // (the old file is one complete version); a read-modify-write must, or it would
    // edit a file nobody sees any more.
    bool mustBeCurrent;
};

constexpr OpenMode kForReading{O_RDONLY, LOCK_SH, true, false};
constexpr OpenMode kForReplacing{O_WRONLY, 0, false, false};
constexpr OpenMode kForUpdating{O_RDWR, LOCK_EX, false, true};

// Opens the regular file `target` as `mode` says. 0 with `file` open and `info` its
// status; 0 with `file` closed when there is no file; otherwise the reason.
int OpenTarget(const std::filesystem::path& target, const OpenMode& mode, UniqueFd& file,
               struct stat& info) {
    for (int attempt = 0; attempt < kMaxReopenAttempts; ++attempt) {
        if (stat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISREG(info.st_mode)) return NonRegularReason(info.st_mode);
        UniqueFd candidate(OpenRetrying(target, mode.flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!candidate.valid()) {
            if (errno == ENOENT) continue;  // removed since the stat
            return errno;
        }
        if (fstat(candidate.get(), &info) != 0) return errno;
        if (!S_ISREG(info.st_mode)) return NonRegularReason(info.st_mode);
        if (mode.operation != 0) {
            const int reason = mode.lockOptional ? LockBriefly(candidate.get(), mode.operation)
                                                 : LockWaiting(candidate.get(), mode.operation);
            if (reason != 0 && !mode.lockOptional) return reason;
        }
        struct stat now {};
        if (!mode.mustBeCurrent || (stat(target.c_str(), &now) == 0 && now.st_dev == info.st_dev &&
                                    now.st_ino == info.st_ino)) {
            file.reset(candidate.release());
            return 0;
        }
    }
    return EAGAIN;
}

// Gives the new file `fd` the owner and mode of the one it replaces. The owner is best
// effort (only root may give a file away); it goes first because chown clears the
// set-user-ID and set-group-ID bits.
int CopyOwnerAndMode(int fd, const struct stat& original) noexcept {
    if (original.st_uid != geteuid() || original.st_gid != getegid()) {
        [[maybe_unused]] const int ignored = fchown(fd, original.st_uid, original.st_gid);
    }
    return fchmod(fd, original.st_mode & 07777) == 0 ? 0 : errno;
}

// The rename is only durable once the directory entry is on disk. A failure here is
// not reported: the new content is already in place and visible to every reader.
void FlushDirectory(const std::filesystem::path& directory) noexcept {
    const UniqueFd handle(OpenRetrying(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.valid()) fsync(handle.get());
}

// Rewrites the open file `fd` with `content` where it stands, under an exclusive lock
// that keeps readers out until it is whole. The space is reserved first without
// changing the size, so that a full disk or a quota refuses the rewrite before its
// first byte changes.
int RewriteInPlace(int fd, std::string_view content) noexcept {
    if (const int reason = LockWaiting(fd, LOCK_EX)) return reason;
    if (!content.empty() &&
        fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return errno;
    }
    if (lseek(fd, 0, SEEK_SET) < 0) return errno;
    if (const int reason = WriteFully(fd, content)) return reason;
    if (ftruncate(fd, static_cast<off_t>(content.size())) != 0) return errno;
    return fsync(fd) == 0 ? 0 : errno;
}

// The file being replaced: open for writing, with its status, when it exists.
struct ReplacedFile {
    const UniqueFd& file;
    const std::optional<struct stat>& status;

    bool valid() const noexcept { return file.valid(); }
};

// The POSIX operations of a replacement through a temporary file.
struct ReplacementSteps {
    using File = UniqueFd;

    static int SizeLimitReason(std::size_t size) noexcept { return FileSizeLimitReason(size); }

    // Mode 0666 lets the kernel apply the umask (and a default ACL) as for any new file.
    static int CreateNew(const std::filesystem::path& path, UniqueFd& file) noexcept {
        const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) return errno;
        file.reset(fd);
        return 0;
    }

    // The new file takes the owner and mode of the one it replaces before it is written.
    static int Fill(UniqueFd& file, std::string_view content,
                    const ReplacedFile& replaced) noexcept {
        if (replaced.status) {
            if (const int reason = CopyOwnerAndMode(file.get(), *replaced.status)) return reason;
        }
        if (const int reason = WriteFully(file.get(), content)) return reason;
        if (fsync(file.get()) != 0) return errno;
        return file.CloseChecked();
    }

    static int RenameOver(const std::filesystem::path& temporary,
                          const std::filesystem::path& target,
                          const ReplacedFile& /*replaced*/) noexcept {
        if (rename(temporary.c_str(), target.c_str()) != 0) return errno;
        FlushDirectory(DirectoryOf(target));
        return 0;
    }

    static void RemoveTemporary(UniqueFd& /*file*/, const std::filesystem::path& path) noexcept {
        unlink(path.c_str());
    }

    static int Rewrite(const ReplacedFile& replaced, std::string_view content) noexcept {
        return RewriteInPlace(replaced.file.get(), content);
    }
};

// Puts `content` into `target` (a resolved path; a regular file or nothing); `opened`
// and `existing` are the target and its status when it exists. 0 or the reason.
int WriteTarget(const std::filesystem::path& target, std::string_view content,
                const UniqueFd& opened, const std::optional<struct stat>& existing) {
    const ReplacedFile replaced{opened, existing};
    return detail::WriteThroughTemporary<ReplacementSteps>(target, content, replaced);
}

}  // namespace

bool MayFollowSymlink(mode_t directoryMode, uid_t directoryOwner, uid_t linkOwner,
                      uid_t follower) noexcept {
    constexpr mode_t kSharedSticky = S_ISVTX | S_IWOTH;
    return follower == linkOwner || (directoryMode & kSharedSticky) != kSharedSticky ||
           directoryOwner == linkOwner;
}

std::filesystem::path ResolveSymlinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return current;
        if (hops == kMaxSymlinkHops) throw FileError(kCannotFollowLink, path, ELOOP);
        struct stat directory {};
        if (stat(DirectoryOf(current).c_str(), &directory) != 0) {
            throw FileError(kCannotFollowLink, path, errno);
        }
        if (!MayFollowSymlink(directory.st_mode, directory.st_uid, link.st_uid, geteuid())) {
            throw FileError(kCannotFollowLink, path, EACCES);
        }
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) throw FileError(kCannotFollowLink, path, error.value());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
}

std::optional<std::string> ReadFileContent(const std::filesystem::path& path,
                                           std::uintmax_t maxBytes) {
    if (path.native().find('\0') != std::string::npos) throw FileError(kCannotRead, path, EINVAL);
    UniqueFd file;
    struct stat info {};
    if (const int reason = OpenTarget(path, kForReading, file, info)) {
        throw FileError(kCannotRead, path, reason);
    }
    if (!file.valid()) return std::nullopt;
    std::string content;
    if (const int reason = ReadAll(file.get(), maxBytes, content)) {
        throw FileError(kCannotRead, path, reason);
    }
    return content;
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    const std::filesystem::path target = CheckedTarget(path, kCannotWrite);
    UniqueFd opened;
    struct stat info {};
    if (const int reason = OpenTarget(target, kForReplacing, opened, info)) {
        throw FileError(kCannotWrite, path, reason);
    }
    std::optional<struct stat> existing;
    if (opened.valid()) existing = info;
    if (const int reason = WriteTarget(target, content, opened, existing)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

void UpdateFileContent(const std::filesystem::path& path, const ContentEdit& edit) {
    const std::filesystem::path target = CheckedTarget(path, kCannotWrite);
    // Refused before a lock file is made for it; the read below checks again.
    if (struct stat info{}; stat(target.c_str(), &info) == 0 &&
                            static_cast<std::uintmax_t>(info.st_size) > kMaxFileContentBytes) {
        throw FileError(kCannotRead, path, EFBIG);
    }
    std::optional<FileLock> lock;
    std::optional<FileError> lockRefused;
    try {
        lock.emplace(target);
    } catch (const FileError& error) {
        if (!DirectoryRefuses(error.errorNumber())) throw;
        lockRefused = error;  // the lock on the file itself serves alone
    }
    UniqueFd locked;
    struct stat info {};
    if (const int reason = OpenTarget(target, kForUpdating, locked, info)) {
        throw FileError(kCannotWrite, path, reason);
    }
    if (!locked.valid() && lockRefused) throw *lockRefused;  // no file to rewrite in place

    std::optional<std::string> current;
    std::optional<struct stat> existing;
    if (locked.valid()) {
        existing = info;
        current.emplace();
        if (const int reason = ReadAll(locked.get(), kMaxFileContentBytes, *current)) {
            throw FileError(kCannotRead, path, reason);
        }
    }
    const std::string content = edit(current);
    if (const int reason = WriteTarget(target, content, locked, existing)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

void CheckCanReplace(const std::filesystem::path& path) {
    const std::filesystem::path target = CheckedTarget(path, kCannotWrite);
    bool exists = false;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        const UniqueFd probe(OpenRetrying(target, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!probe.valid()) throw FileError(kCannotWrite, path, errno);
        exists = true;
    }
    const int reason = DirectoryWritableReason(DirectoryOf(target));
    if (reason != 0 && !(exists && DirectoryRefuses(reason))) {
        throw FileError(kCannotWrite, path, reason);
    }
}

int OpenForAppending(const std::filesystem::path& path) {
    constexpr std::string_view kCannotAppend = "cannot append to";
    const auto refuseKind = [&](mode_t mode) {
        return FileError(kCannotAppend, path, NonRegularReason(mode), "not a regular file");
    };
    if (const int reason = FileNameReason(path)) throw FileError(kCannotAppend, path, reason);
    const std::filesystem::path target = ResolveSymlinks(path);
    // Checked before the open, which would wait for a FIFO's reader or open a device.
    if (struct stat info{}; stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw refuseKind(info.st_mode);
    UniqueFd file(OpenRetrying(
        target, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
        0666));
    if (!file.valid()) throw FileError(kCannotAppend, path, errno);
    struct stat info {};
    if (fstat(file.get(), &info) != 0) throw FileError(kCannotAppend, path, errno);
    if (!S_ISREG(info.st_mode)) throw refuseKind(info.st_mode);
    return file.release();
}

int AppendWhole(int fd, std::string_view bytes) noexcept {
    struct stat info {};
    if (fstat(fd, &info) != 0) return errno;
    if (const int reason =
            FileSizeLimitReason(static_cast<std::size_t>(info.st_size) + bytes.size())) {
        return reason;
    }
    return WriteFully(fd, bytes);
}

FileLock::FileLock(const std::filesystem::path& target) : handle_(-1) {
    const std::filesystem::path resolved = CheckedTarget(target, kCannotLock);
    const std::filesystem::path lockPath = LockFilePath(resolved);
    // Read-only is enough for flock, and lets a user lock a lock file created by another.
    // A link in its place is never followed (it would make us create or open a file
    // where its owner chose), and a FIFO or device in its place is neither waited on
    // nor used.
    UniqueFd file(OpenRetrying(
        lockPath, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.valid()) throw FileError(kCannotLock, lockPath, errno);
    struct stat info {};
    if (fstat(file.get(), &info) != 0) throw FileError(kCannotLock, lockPath, errno);
    if (!S_ISREG(info.st_mode))
        throw FileError(kCannotLock, lockPath, NonRegularReason(info.st_mode));
    while (flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR) throw FileError(kCannotLock, lockPath, errno);
    }
    handle_ = file.release();
}

FileLock::~FileLock() {
    close(static_cast<int>(handle_));
}  // also releases the lock

namespace detail {

std::filesystem::path FollowLinks(const std::filesystem::path& path) {
    return ResolveSymlinks(path);
}

// A directory ("." and ".." too), FIFO or device, a name too long, a path through a
// file: each has its reason.
int TargetKindReason(const std::filesystem::path& target) noexcept {
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    return S_ISREG(info.st_mode) ? 0 : NonRegularReason(info.st_mode);
}

std::uint64_t CurrentProcessId() noexcept {
    return static_cast<std::uint64_t>(getpid());
}

// A writer that still runs (kill answers, or refuses with EPERM: another user's)
// keeps its file.
bool WriterHasExited(std::uint64_t writer) noexcept {
    if (writer == 0 || writer > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
        return false;
    }
    return kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
}

void RemoveLeftover(const std::filesystem::path& path) noexcept {
    unlink(path.c_str());
}

}  // namespace detail

}  // namespace platform
