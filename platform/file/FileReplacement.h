// The portable steps shared by whole-file reads, replacements and locks
// (FileContent.cpp), and the few system primitives that FileContent_posix.cpp and
// FileContent_win32.cpp supply for them. Internal to k4file.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

namespace platform::detail {

using NativeName = std::filesystem::path::string_type;
using NativeNameView = std::basic_string_view<std::filesystem::path::value_type>;

// The actions that FileError names.
inline constexpr std::string_view kCannotRead = "cannot read";
inline constexpr std::string_view kCannotWrite = "cannot write";
inline constexpr std::string_view kCannotLock = "cannot lock";

// Part of the target's name kept in the name of a temporary or lock file beside it, so
// that the name with its prefix and suffix stays below the system's limit.
inline constexpr std::size_t kMaxTargetNameKept = 200;
inline constexpr int kMaxTemporaryAttempts = 100;

// The reasons for which a directory refuses a new entry or a rename while a file in it
// may still be writable.
inline bool DirectoryRefuses(int reason) noexcept {
    return reason == EACCES || reason == EPERM;
}

// How long a reader waits for the shared lock on a file before it reads the file as it
// stands: writers hold their locks for milliseconds, so a lock held longer is another
// user's or a stuck process's, and must not stall the reader.
inline constexpr std::chrono::milliseconds kReaderLockWait{200};

// Calls `tryLockOnce` (0: locked; EWOULDBLOCK: another holds the lock; else the
// reason) with growing pauses until it takes the lock, fails for another reason, or
// kReaderLockWait has passed. 0, EWOULDBLOCK or the other reason.
template <class TryLockOnce>
int LockBriefly(TryLockOnce tryLockOnce) noexcept {
    const auto deadline = std::chrono::steady_clock::now() + kReaderLockWait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int reason = tryLockOnce();
        if (reason != EWOULDBLOCK) return reason;
        if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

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

// The temporary file of one replacement; removed on destruction unless it has been
// renamed over the target. `Steps` are the system's file operations (see
// WriteThroughTemporary).
template <class Steps>
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() { Remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Create(const std::filesystem::path& target) {
        for (int attempt = 0; attempt < kMaxTemporaryAttempts; ++attempt) {
            std::filesystem::path candidate = TemporaryNameFor(target);
            const int reason = Steps::CreateNew(candidate, file_);
            if (reason == 0) {
                path_ = std::move(candidate);
                return 0;
            }
            if (reason != EEXIST) return reason;
        }
        return EEXIST;
    }

    template <class Target>
    int Fill(std::string_view content, Target& replaced) {
        return Steps::Fill(file_, content, replaced);
    }

    template <class Target>
    int RenameOver(const std::filesystem::path& target, Target& replaced) {
        if (const int reason = Steps::RenameOver(path_, target, replaced)) return reason;
        path_.clear();
        return 0;
    }

    void Remove() noexcept {
        if (!path_.empty()) Steps::RemoveTemporary(file_, path_);
        path_.clear();
    }

private:
    typename Steps::File file_;
    std::filesystem::path path_;
};

// Puts `content` into `target` (resolved; a regular file or nothing) through a
// temporary file and a rename. `replaced` is the target, open for writing, when it
// exists: where the directory refuses the temporary file or the rename, the target is
// rewritten in place through it. 0 or the reason.
//
// `Steps` supplies: File (the owner of a handle); SizeLimitReason(size);
// CreateNew(path, File&), EEXIST when the name is taken; Fill(File&, content, replaced),
// which writes, flushes and closes; RenameOver(temporary, target, replaced);
// RemoveTemporary(File&, path); Rewrite(replaced, content).
template <class Steps, class Target>
int WriteThroughTemporary(const std::filesystem::path& target, std::string_view content,
                          Target& replaced) {
    if (const int reason = Steps::SizeLimitReason(content.size())) return reason;
    RemoveOrphanedTemporaries(target);
    TemporaryFile<Steps> temporary;
    int refusal = temporary.Create(target);
    if (refusal == 0) {
        if (const int reason = temporary.Fill(content, replaced)) return reason;
        refusal = temporary.RenameOver(target, replaced);
        if (refusal == 0) return 0;
        temporary.Remove();
    }
    if (!DirectoryRefuses(refusal) || !replaced.valid()) return refusal;
    return Steps::Rewrite(replaced, content);
}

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
