// An advisory lock that serialises read-modify-replace cycles on one file among the
// threads and processes that use it.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

// Holds an exclusive lock (flock; LockFileEx on Windows) on a lock file beside the target for its
// lifetime. The lock is on a file of its own because ReplaceFileContent renames a new inode over
// the target, which would silently drop a lock held on the target itself. The lock file is created
// when missing and left in place afterwards: removing it would let a waiting process lock a file
// that is no longer the one others open. A symbolic link, FIFO or device in the lock file's place
// is refused, never followed or opened for waiting.
class FileLock {
public:
    // Blocks until the lock for `target` is held. Throws FileError, before any lock
    // file is made, when `target` cannot be a file (see FileContent.h: a NUL byte, no
    // file name, a directory, FIFO or device, a name too long), and when the lock file
    // cannot be created, opened or locked.
    explicit FileLock(const std::filesystem::path& target);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // ".<name>.lock" beside the file that `target` resolves to, so that every symbolic
    // link to one file shares one lock; of a very long name only the first 200 bytes
    // are kept, so that the lock file's name stays within the system's limit.
    static std::filesystem::path LockFilePath(const std::filesystem::path& target);

private:
    std::intptr_t handle_;  // a file descriptor, or a HANDLE on Windows
};

}  // namespace platform
