// The parts of whole-file reads, replacements and locks that are the same on every
// system; FileReplacement.h lists what each system's file supplies.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"
#include "platform/file/FileReplacement.h"

namespace platform {
namespace detail {
namespace {

// The largest writer ID a temporary file's name may carry: a 32-bit process ID.
constexpr std::uint64_t kMaxWriterId = 0xFFFFFFFFu;

NativeName TemporaryPrefixFor(const std::filesystem::path& target) {
    std::filesystem::path prefix = ".";
    prefix += target.filename().native().substr(0, kMaxTargetNameKept);
    prefix += ".tmp-";
    return prefix.native();
}

bool IsDigit(std::filesystem::path::value_type c) noexcept {
    return c >= '0' && c <= '9';
}

// The writer's process ID in the name of a temporary file of ours (what follows the
// prefix: digits, then "-" and only digits and dashes), or none for any other name.
std::optional<std::uint64_t> WriterOfTemporary(NativeNameView rest) {
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == NativeNameView::npos) return std::nullopt;
    std::uint64_t writer = 0;
    for (const auto c : rest.substr(0, dash)) {
        if (!IsDigit(c)) return std::nullopt;
        writer = writer * 10 + static_cast<std::uint64_t>(c - '0');
        if (writer > kMaxWriterId) return std::nullopt;
    }
    for (const auto c : rest.substr(dash)) {
        if (c != '-' && !IsDigit(c)) return std::nullopt;
    }
    return writer;
}

}  // namespace

int FileNameReason(const std::filesystem::path& path) noexcept {
    if (path.native().find(std::filesystem::path::value_type{}) != NativeName::npos) return EINVAL;
    if (path.empty()) return ENOENT;
    return path.has_filename() ? 0 : EISDIR;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    std::filesystem::path directory = file.parent_path();
    return directory.empty() ? std::filesystem::path(".") : directory;
}

std::filesystem::path CheckedTarget(const std::filesystem::path& path, std::string_view action) {
    if (const int reason = FileNameReason(path)) throw FileError(action, path, reason);
    std::filesystem::path target = FollowLinks(path);
    if (const int reason = TargetKindReason(target)) throw FileError(action, path, reason);
    return target;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> sequence{0};
    const auto clock = std::chrono::steady_clock::now().time_since_epoch().count();
    // Appended piece by piece: g++ 12 misreads chained operator+ as overlapping copies.
    std::string numbers = std::to_string(CurrentProcessId());
    numbers += '-';
    numbers += std::to_string(sequence.fetch_add(1));
    numbers += '-';
    numbers += std::to_string(static_cast<std::uint64_t>(clock) % 1000000007u);
    std::filesystem::path name = TemporaryPrefixFor(target);
    name += numbers;
    return target.parent_path() / name;
}

void RemoveOrphanedTemporaries(const std::filesystem::path& target) noexcept {
    const NativeName prefix = TemporaryPrefixFor(target);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(DirectoryOf(target), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::filesystem::path file = entry->path().filename();
        const NativeNameView name = file.native();
        if (!name.starts_with(prefix)) continue;
        const std::optional<std::uint64_t> writer = WriterOfTemporary(name.substr(prefix.size()));
        if (writer && WriterHasExited(*writer)) RemoveLeftover(entry->path());
    }
}

}  // namespace detail

std::filesystem::path FileLock::LockFilePath(const std::filesystem::path& target) {
    const std::filesystem::path resolved = detail::FollowLinks(target);
    std::filesystem::path name = ".";
    name += resolved.filename().native().substr(0, detail::kMaxTargetNameKept);
    name += ".lock";
    return resolved.parent_path() / name;
}

}  // namespace platform
