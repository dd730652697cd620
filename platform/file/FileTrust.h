// Who may have written a file that makes a program load code: a registry names the
// modules that hosts load, and a module runs its code in theirs. Such a file is
// trusted, as ssh trusts its own files, only when nobody but its user (or root) can
// have changed it or can put another file in its place.
#pragma once

#include <filesystem>

namespace platform {

// Whose files are trusted: the effective user's and root's, or root's alone (the
// machine-wide registry, which serves every user).
enum class TrustedOwner { kUserOrRoot, kRoot };

// Checks the directory that holds a trusted file: it must be owned by `owner` and
// writable by nobody else, unless it is sticky (as /tmp is), where nobody else can
// remove or rename the files of another. Throws FileError (EACCES) naming the
// directory and the reason, or FileError with the system's reason when it cannot be
// examined.
void CheckTrustedDirectory(const std::filesystem::path& directory, TrustedOwner owner);

// Checks `file` before it is read for what it names or loaded as code: it must be a
// regular file (never a FIFO, terminal or device: those are refused without being
// opened), owned by `owner` and writable by nobody else, in a directory that
// CheckTrustedDirectory accepts. A symbolic link on the way is followed when it is
// owned by `owner`, and its own directory is checked as well. Throws FileError
// (EACCES, or EINVAL for a file that is not regular) naming the file at fault and the
// reason; ENOENT when there is no file.
void CheckTrustedFile(const std::filesystem::path& file, TrustedOwner owner);

}  // namespace platform
