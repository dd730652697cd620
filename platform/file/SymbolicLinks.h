// How the POSIX file layer follows symbolic links; FileContent.h's functions use it.
#pragma once

#include <filesystem>

#include <sys/types.h>

namespace platform {

// The kernel's protected_symlinks rule: a link in a sticky, world-writable directory
// (such as /tmp) is followed only by its owner, or when the directory's owner also owns
// the link, so that nobody can plant a link there for another user to write through.
bool MayFollowSymlink(mode_t directoryMode, uid_t directoryOwner, uid_t linkOwner,
                      uid_t follower) noexcept;

// The file that `path` stands for once a symbolic link in its last component has been
// followed, link after link (a relative link is taken relative to the link's own
// directory). A path that is not a link, or does not exist, comes back unchanged, and a
// dangling link gives the path it points to. Links are followed under the kernel's
// protected_symlinks rule (MayFollowSymlink, for the effective user), whatever the
// system's setting. Throws FileError after 40 links (ELOOP), for a link the rule
// refuses (EACCES) or when a link cannot be read.
std::filesystem::path ResolveSymlinks(const std::filesystem::path& path);

}  // namespace platform
