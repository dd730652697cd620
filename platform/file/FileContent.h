// Whole-file reads and atomic whole-file replacement, for files that must never be
// left half written: INI files, the camera data report, the saved command log.
//
// Every path is checked before anything is made beside it: a path that holds a NUL
// byte (EINVAL; the system would cut it there), names no file ("" or "dir/"), or
// names a directory, FIFO or device is refused with FileError.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The largest file ReadFileContent and UpdateFileContent take. The files of this layer
// are a few kilobytes; a larger one is refused (EFBIG) before it is read, so that a
// huge or sparse file in its place costs neither time nor memory.
inline constexpr std::uintmax_t kMaxFileContentBytes = 1024 * 1024;

// The bytes of the regular file at `path`; std::nullopt when it does not exist (ENOENT).
// The file is read under a shared lock on itself, which every writer of this layer
// holds exclusively while it changes the file, so the bytes are one version of it. The
// reader waits at most 200 ms for that lock (writers hold it for milliseconds), then
// reads the file as it stands: a file replaced by rename is one whole version either
// way; a file being rewritten in place (see ReplaceFileContent) may then be read in the
// middle of its rewrite. On Windows, where locks are mandatory, a file that another
// still keeps locked exclusively after the wait cannot be read (EACCES).
// Throws FileError for every other failure: no access, an I/O error, a directory or
// other non-regular file in its place (EISDIR, EINVAL), a file larger than `maxBytes`
// (EFBIG). Never blocks on a FIFO.
std::optional<std::string> ReadFileContent(const std::filesystem::path& path,
                                           std::uintmax_t maxBytes = kMaxFileContentBytes);

// Replaces the whole content of the file at `path` with `content`, or creates it, so
// that a reader or a crash sees either the old file or the new one, never a mixture:
// the bytes go to a uniquely named temporary file beside the target, are flushed with
// fsync and renamed over the target, and the directory is flushed. A symbolic link is
// followed (see ResolveSymlinks in SymbolicLinks.h) and the file it points to is replaced (the link
// stays a link). An existing file keeps its mode (and its owner where the system permits); a new
// file gets 0666 less the umask. An existing target must be a regular file that can be opened for
// writing, so a read-only file stays read-only.
//
// Where the directory refuses the temporary file or the rename (EACCES, EPERM) but the
// file itself is writable, the file is rewritten in place instead, as editors do: under
// an exclusive lock on the file, with the space reserved first, then written, cut to
// length and flushed with fsync. A crash during that rewrite can leave it half written.
//
// Temporary files carry their writer's process ID; those of writers that no longer run
// (killed between creating and renaming them) are removed by the next replacement of
// the same file. Content beyond the process's file-size limit is refused (EFBIG) before
// anything is written, so that the limit's signal is never raised.
//
// Throws FileError naming `path`; the target is then untouched and the temporary file
// removed.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

// The new content of a file, made from its current one (std::nullopt: no file yet).
using ContentEdit = std::function<std::string(const std::optional<std::string>& current)>;

// A locked read-modify-replace: holds the FileLock of `path` and an exclusive lock on
// the file itself from reading its content (as ReadFileContent, up to
// kMaxFileContentBytes) to replacing it with what `edit` makes of it (as
// ReplaceFileContent). Writers that share a file this way never lose each other's
// updates. Where the directory refuses the lock file, the lock on the file itself
// serves alone, and the file is rewritten in place. Throws FileError, and lets an
// exception of `edit` through; the file is then as it was.
void UpdateFileContent(const std::filesystem::path& path, const ContentEdit& edit);

// Checks, before any work is done, that ReplaceFileContent(path, ...) can succeed as
// far as permissions go: the target, if it exists, is a regular file that can be
// opened for writing, and the directory is writable or the target can be rewritten in
// place. Creates, truncates and changes nothing. Throws FileError naming `path` with the
// reason otherwise.
void CheckCanReplace(const std::filesystem::path& path);

// Opens the file at `path` for appending, creating it (0666 less the umask) when it is
// missing, by the rules of every file of this layer: a symbolic link only where
// ResolveSymlinks follows it, and only a regular file (a FIFO or device in its place is
// refused, and never waited on). Returns the descriptor (O_APPEND, close-on-exec), which
// the caller owns and closes. Throws FileError naming `path`. On Windows the descriptor
// is the C runtime's, over a handle opened for FILE_APPEND_DATA alone, so that every
// write lands whole at the end of the file.
int OpenForAppending(const std::filesystem::path& path);

// Appends all of `bytes` to the regular file open for appending as `fd`, retrying short
// writes. Bytes that would take the file past the process's file-size limit are refused
// (EFBIG) before any is written, so that neither a cut record nor the limit's signal
// results. 0 or the errno of the failure.
int AppendWhole(int fd, std::string_view bytes) noexcept;

}  // namespace platform
