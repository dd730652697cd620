/*
 * Follows a path to the regular file behind it, one symbolic link per round, and throws at the
 * first directory, link or file whose owner or mode fails the check. In each round the directory
 * is checked before the entry inside it, because an entry's own owner and mode prove little while
 * others can swap it. The final file is opened only to compare it with the entry examined, then
 * closed again.
 */
#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/FileError.h"
#include "platform/file/FileReplacement.h"
#include "platform/file/FileTrust.h"

namespace platform {

using detail::DirectoryOf;

namespace {

constexpr std::string_view kRefusing = "refusing";
constexpr std::string_view kCannotCheck = "cannot check";
// The same bound as the kernel's when it resolves a path.
constexpr int kMaxSymlinkHops = 40;

// With effective user 1000, an entry of user 1000 passes under kUserOrRoot and fails under kRoot;
// user 0 passes under both.
bool IsTrustedOwner(uid_t uid, TrustedOwner owner) noexcept {
    return uid == 0 || (owner == TrustedOwner::kUserOrRoot && uid == geteuid());
}

// What is wrong with an entry owned by `uid`, or empty.
std::string OwnerProblem(uid_t uid, TrustedOwner owner) {
    if (IsTrustedOwner(uid, owner)) return {};
    return "owned by user " + std::to_string(uid) +
           (owner == TrustedOwner::kRoot ? ", not root" : ", neither you nor root");
}

[[noreturn]] void Refuse(const std::filesystem::path& path, std::string_view reason) {
    throw FileError(kRefusing, path, EACCES, reason);
}

void CheckOwner(const std::filesystem::path& path, const struct stat& info, TrustedOwner owner) {
    if (const std::string problem = OwnerProblem(info.st_uid, owner); !problem.empty())
        Refuse(path, problem);
}

void CheckNotWritableByOthers(const std::filesystem::path& path, const struct stat& info) {
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) Refuse(path, "group or others may write to it");
}

}  // namespace

void CheckTrustedDirectory(const std::filesystem::path& directory, TrustedOwner owner) {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0) throw FileError(kCannotCheck, directory, errno);
    if (!S_ISDIR(info.st_mode)) throw FileError(kCannotCheck, directory, ENOTDIR);
    CheckOwner(directory, info, owner);
    // Mode 1777 passes by its sticky bit, while 0775 is refused for its group bit. The owner is
    // checked either way, since a sticky directory's owner can still remove other users' files.
    if ((info.st_mode & S_ISVTX) == 0) CheckNotWritableByOthers(directory, info);
}

void CheckTrustedFile(const std::filesystem::path& file, TrustedOwner owner) {
    // The system calls stop at the first NUL, so they would examine a shorter path than the one
    // given.
    if (file.native().find('\0') != std::string::npos) throw FileError(kCannotCheck, file, EINVAL);
    std::filesystem::path current = file;
    for (int hops = 0;; ++hops) {
        CheckTrustedDirectory(DirectoryOf(current), owner);
        struct stat entry {};
        if (lstat(current.c_str(), &entry) != 0) throw FileError(kCannotCheck, current, errno);
        CheckOwner(current, entry, owner);
        // A link's own mode bits are not tested: Linux reports 0777 for it, so its owner and
        // directory decide.
        if (S_ISLNK(entry.st_mode)) {
            // 40 links are followed; the 41st arrives with hops at 40 and throws.
            if (hops == kMaxSymlinkHops) throw FileError(kCannotCheck, file, ELOOP);
            std::error_code error;
            const std::filesystem::path target = std::filesystem::read_symlink(current, error);
            if (error) throw FileError(kCannotCheck, current, error.value());
            current = target.is_absolute() ? target : current.parent_path() / target;
            continue;
        }
        // Only a regular file is opened, and without waiting, so that neither a FIFO nor
        // a device is ever opened here; the open file must be the one examined.
        if (!S_ISREG(entry.st_mode))
            throw FileError(kRefusing, current, EINVAL, "not a regular file");
        CheckNotWritableByOthers(current, entry);
        const int fd =
            open(current.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throw FileError(kCannotCheck, current, errno);
        struct stat opened {};
        const int status = fstat(fd, &opened);
        // Saved before close(), which may overwrite errno.
        const int reason = errno;
        close(fd);
        if (status != 0) throw FileError(kCannotCheck, current, reason);
        if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino)
            throw FileError(kCannotCheck, current, EAGAIN, "replaced while it was checked");
        return;
    }
}

}  // namespace platform
