#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"

namespace platform {
namespace {

constexpr std::string_view kCannotRead = "cannot read";
constexpr std::string_view kCannotWrite = "cannot write";
constexpr std::string_view kCannotLock = "cannot lock";
constexpr std::string_view kCannotFollowLink = "cannot follow the link";

// The same bound as the kernel's when it resolves a path.
constexpr int kMaxSymlinkHops = 40;
// Part of the target's name kept in the name of a temporary or lock file beside it, so
// that the name with its prefix and suffix stays below NAME_MAX.
constexpr std::size_t kMaxTargetNameKept = 200;
constexpr int kMaxTemporaryAttempts = 100;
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

// 0 or the errno of the failed write.
int WriteFully(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

int NonRegularReason(mode_t mode) noexcept {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// 0 when `path` names a file, else the reason: nothing at all, or a directory ("dir/").
// Checked first, so that no temporary or lock file is made for such a path.
int FileNameReason(const std::filesystem::path& path) noexcept {
    if (path.empty()) return ENOENT;
    return path.has_filename() ? 0 : EISDIR;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    std::filesystem::path directory = file.parent_path();
    return directory.empty() ? std::filesystem::path(".") : directory;
}

// 0 when files can be created in `directory`, else the reason.
int DirectoryWritableReason(const std::filesystem::path& directory) noexcept {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

// Looks at the target: 0 with `existing` set when it is a regular file that can be
// opened for writing, 0 with `existing` empty when there is none, otherwise the
// reason. The type is checked before the open, so that no device or FIFO is opened.
int InspectTarget(const std::filesystem::path& target, std::optional<struct stat>& existing) {
    existing.reset();
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISREG(info.st_mode)) return NonRegularReason(info.st_mode);
    const UniqueFd probe(OpenRetrying(target, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!probe.valid()) return errno;
    if (fstat(probe.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return NonRegularReason(info.st_mode);
    existing = info;
    return 0;
}

// A name beside `target` that no other writer uses at the same moment; O_EXCL on
// creation settles the rare collision.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> sequence{0};
    const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
    // Appended piece by piece: g++ 12 misreads chained operator+ as overlapping copies.
    std::string name = ".";
    name += target.filename().string().substr(0, kMaxTargetNameKept);
    name += ".tmp-";
    name += std::to_string(getpid());
    name += '-';
    name += std::to_string(sequence.fetch_add(1));
    name += '-';
    name += std::to_string(static_cast<std::uint64_t>(clock) % 1000000007u);
    return target.parent_path() / name;
}

// The temporary file of one replacement; removed on destruction unless it has been
// renamed over the target.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Mode 0666 lets the kernel apply the umask (and a default ACL) as for any new file.
    int Create(const std::filesystem::path& target) {
        for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
            std::filesystem::path candidate = TemporaryNameFor(target);
            const int fd =
                OpenRetrying(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_.reset(fd);
                path_ = std::move(candidate);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    // Gives the new file the owner and mode of the one it replaces. The owner is best
    // effort (only root may give a file away); it goes first because chown clears the
    // set-user-ID and set-group-ID bits.
    int CopyOwnerAndMode(const struct stat& original) noexcept {
        if (original.st_uid != geteuid() || original.st_gid != getegid()) {
            [[maybe_unused]] const int ignored =
                fchown(fd_.get(), original.st_uid, original.st_gid);
        }
        return fchmod(fd_.get(), original.st_mode & 07777) == 0 ? 0 : errno;
    }

    int WriteAndFlush(std::string_view content) noexcept {
        if (const int reason = WriteFully(fd_.get(), content)) return reason;
        if (fsync(fd_.get()) != 0) return errno;
        return fd_.CloseChecked();
    }

    int RenameOver(const std::filesystem::path& target) noexcept {
        if (rename(path_.c_str(), target.c_str()) != 0) return errno;
        path_.clear();
        return 0;
    }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

// The rename is only durable once the directory entry is on disk. A failure here is
// not reported: the new content is already in place and visible to every reader.
void FlushDirectory(const std::filesystem::path& directory) noexcept {
    const UniqueFd handle(OpenRetrying(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.valid()) fsync(handle.get());
}

// 0 or the reason why `target` could not be replaced.
int ReplaceResolved(const std::filesystem::path& target, std::string_view content) {
    std::optional<struct stat> existing;
    if (const int reason = InspectTarget(target, existing)) return reason;
    TemporaryFile temporary;
    if (const int reason = temporary.Create(target)) return reason;
    if (existing) {
        if (const int reason = temporary.CopyOwnerAndMode(*existing)) return reason;
    }
    if (const int reason = temporary.WriteAndFlush(content)) return reason;
    if (const int reason = temporary.RenameOver(target)) return reason;
    FlushDirectory(DirectoryOf(target));
    return 0;
}

}  // namespace

std::filesystem::path ResolveSymlinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        if (hops == kMaxSymlinkHops) throw FileError(kCannotFollowLink, path, ELOOP);
        std::error_code error;
        const std::filesystem::path link = std::filesystem::read_symlink(current, error);
        if (error) throw FileError(kCannotFollowLink, path, error.value());
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
}

std::optional<std::string> ReadFileContent(const std::filesystem::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError(kCannotRead, path, errno);
    }
    if (!S_ISREG(info.st_mode)) throw FileError(kCannotRead, path, NonRegularReason(info.st_mode));
    const UniqueFd file(OpenRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) return std::nullopt;  // removed since the stat
        throw FileError(kCannotRead, path, errno);
    }
    if (fstat(file.get(), &info) != 0) throw FileError(kCannotRead, path, errno);
    if (!S_ISREG(info.st_mode)) throw FileError(kCannotRead, path, NonRegularReason(info.st_mode));

    std::string content;
    content.reserve(static_cast<std::size_t>(info.st_size));
    for (;;) {
        const std::size_t used = content.size();
        content.resize(used + kReadChunkSize);
        const ssize_t count = read(file.get(), content.data() + used, kReadChunkSize);
        if (count < 0 && errno == EINTR) {
            content.resize(used);
            continue;
        }
        if (count < 0) throw FileError(kCannotRead, path, errno);
        content.resize(used + static_cast<std::size_t>(count));
        if (count == 0) return content;
    }
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view content) {
    if (const int reason = FileNameReason(path)) throw FileError(kCannotWrite, path, reason);
    const std::filesystem::path target = ResolveSymlinks(path);
    if (const int reason = ReplaceResolved(target, content)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

void CheckCanReplace(const std::filesystem::path& path) {
    if (const int reason = FileNameReason(path)) throw FileError(kCannotWrite, path, reason);
    const std::filesystem::path target = ResolveSymlinks(path);
    if (const int reason = DirectoryWritableReason(DirectoryOf(target))) {
        throw FileError(kCannotWrite, path, reason);
    }
    std::optional<struct stat> existing;
    if (const int reason = InspectTarget(target, existing)) {
        throw FileError(kCannotWrite, path, reason);
    }
}

FileLock::FileLock(const std::filesystem::path& target) : fd_(-1) {
    if (const int reason = FileNameReason(target)) throw FileError(kCannotLock, target, reason);
    const std::filesystem::path lockPath = LockFilePath(target);
    // Read-only is enough for flock, and lets a user lock a lock file created by another.
    UniqueFd file(OpenRetrying(lockPath, O_RDONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.valid()) throw FileError(kCannotLock, lockPath, errno);
    while (flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR) throw FileError(kCannotLock, lockPath, errno);
    }
    fd_ = file.release();
}

FileLock::~FileLock() {
    close(fd_);
}  // also releases the lock

std::filesystem::path FileLock::LockFilePath(const std::filesystem::path& target) {
    const std::filesystem::path resolved = ResolveSymlinks(target);
    std::string name = ".";
    name += resolved.filename().string().substr(0, kMaxTargetNameKept);
    name += ".lock";
    return resolved.parent_path() / name;
}

}  // namespace platform
