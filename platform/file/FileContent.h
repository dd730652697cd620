// Whole-file reads and atomic whole-file replacement, for files that must never be
// left half written: INI files, the camera data report, the saved command log.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file that `path` stands for once a symbolic link in its last component has been
// followed, link after link (a relative link is taken relative to the link's own
// directory). A path that is not a link, or does not exist, comes back unchanged, and a
// dangling link gives the path it points to. Throws FileError after 40 links (ELOOP)
// or when a link cannot be read.
std::filesystem::path ResolveSymlinks(const std::filesystem::path& path);

// The bytes of the regular file at `path`; std::nullopt when it does not exist (ENOENT).
// Throws FileError for every other failure: no access, an I/O error, a directory or
// other non-regular file in its place (EISDIR, EINVAL). Never blocks on a FIFO.
std::optional<std::string> ReadFileContent(const std::filesystem::path& path);

// Replaces the whole content of the file at `path` with `content`, or creates it, so
// that a reader or a crash sees either the old file or the new one, never a mixture:
// the bytes go to a uniquely named temporary file beside the target, are flushed with
// fsync and renamed over the target, and the directory is flushed. A symbolic link is
// followed and the file it points to is replaced (the link stays a link). An existing
// file keeps its mode (and its owner where the system permits); a new file gets 0666
// less the umask. An existing target must be a regular file that can be opened for
// writing, so a read-only file stays read-only. Throws FileError naming `path`; the
// target is then untouched and the temporary file removed.
void ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

// Checks, before any work is done, that ReplaceFileContent(path, ...) can succeed as
// far as permissions go: the directory exists and is writable, and the target, if it
// exists, is a regular file that can be opened for writing. Creates, truncates and
// changes nothing. Throws FileError naming `path` with the reason otherwise.
void CheckCanReplace(const std::filesystem::path& path);

}  // namespace platform
