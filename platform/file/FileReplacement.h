// The portable steps shared by whole-file reads, replacements and locks
// (FileContent.cpp), and the few system primitives that FileContent_posix.cpp and
// FileContent_win32.cpp supply for them. Internal to k4file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::detail {

using NativeName = std::filesystem::path::string_type;
using NativeNameView = std::basic_string_view<std::filesystem::path::value_type>;

// Part of the target's name kept in the name of a temporary or lock file beside it, so
// that the name with its prefix and suffix stays below the system's limit.
inline constexpr std::size_t kMaxTargetNameKept = 200;

// ---- portable (FileContent.cpp) ----

// 0 when `path` can name a file, else the reason: a NUL character (which the system
// would take as its end), nothing at all, or a directory ("dir/"). Checked first, so
// that no temporary or lock file is made for such a path.
int FileNameReason(const std::filesystem::path& path) noexcept;

// The directory that holds `file`: "." for a bare name.
std::filesystem::path DirectoryOf(const std::filesystem::path& file);

// `path` with its links followed, checked to be a regular file or nothing. Throws
// FileError naming `path` with `action`.
std::filesystem::path CheckedTarget(const std::filesystem::path& path, std::string_view action);

// A name beside `target` that no other writer uses at the same moment: ".<name>.tmp-",
// the writer's process ID, a sequence number and a clock reading. The exclusive
// creation settles the rare collision.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target);

// Removes the temporary files that writers of `target` left behind when they were
// killed between creating and renaming them: those whose writer has exited. Best
// effort: what cannot be listed or removed stays.
void RemoveOrphanedTemporaries(const std::filesystem::path& target) noexcept;

// ---- supplied by each system's file ----

// `path` with the symbolic links that this system's rules follow resolved.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// 0 when `target` is a regular file or nothing, else the reason.
int TargetKindReason(const std::filesystem::path& target) noexcept;

std::uint64_t CurrentProcessId() noexcept;

// Whether the process `writer`, named in a temporary file's name, is known to have
// exited, so that its file may go. A process of another user, or an ID this system
// never gives, counts as not exited.
bool WriterHasExited(std::uint64_t writer) noexcept;

// Removes the file `path`; best effort.
void RemoveLeftover(const std::filesystem::path& path) noexcept;

}  // namespace platform::detail
