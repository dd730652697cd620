// The registry of our own in which modules enter their classes, ProgIDs and type
// libraries, and through which hosts find them: a tree of keys with one text value
// each, kept in one small text file.
//
// File format (8-bit text, LF line ends):
//   VekK4 registry 1                     the first line, exactly
//   CLSID\{...}\InprocServer32=/path     one entry per line: the key, "=", the value
//   # a comment                          comment and blank lines are skipped
// A key is one or more non-empty names joined by "\"; it contains no "=", and neither
// key nor value contains CR, LF or NUL. Keys match without regard to ASCII case and
// appear at most once. The last line ends with LF. A file that breaks any of these
// rules is damaged: it is reported and never read in part.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::registry {

// The first line of every registry file.
inline constexpr std::string_view kRegistryHeader = "VekK4 registry 1";

// A registry file that does not follow the format, with the line where it breaks it
// (0 for the file as a whole). what() reads, for example:
//   damaged registry file "/home/u/.local/share/VekK4/registry": line 3: no "=" after the key
class DamagedRegistryError : public std::runtime_error {
public:
    DamagedRegistryError(std::string_view origin, std::size_t line, std::string_view reason);
    std::size_t line() const noexcept { return line_; }

private:
    std::size_t line_;
};

// Whether `key` is a well-formed key; `value` a well-formed value.
bool IsValidKey(std::string_view key) noexcept;
bool IsValidValue(std::string_view value) noexcept;

class RegistryTree {
public:
    // Keys order and match without regard to ASCII case.
    struct KeyLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    using Entries = std::map<std::string, std::string, KeyLess>;

    std::optional<std::string> Get(std::string_view key) const;
    // Adds the entry or replaces its value (the key keeps its first spelling). Throws
    // std::invalid_argument for a malformed key or value, and changes nothing then.
    void Set(std::string_view key, std::string_view value);
    // Removes `key` and every key below it; returns how many entries went.
    std::size_t RemoveTree(std::string_view key);

    const Entries& entries() const noexcept { return entries_; }
    bool empty() const noexcept { return entries_.empty(); }
    friend bool operator==(const RegistryTree&, const RegistryTree&) = default;

private:
    Entries entries_;
};

// The file's text for `tree`, header first, entries in key order.
std::string FormatRegistry(const RegistryTree& tree);
// Whether the file for `tree` stays within the 1 MiB that RegistryFile::Read takes.
bool FitsRegistryFile(const RegistryTree& tree);
// The tree that `text` describes; throws DamagedRegistryError naming `origin` (the
// file's path) for text that breaks the format. Empty text is an empty registry.
RegistryTree ParseRegistry(std::string_view text, std::string_view origin);

// Whose registry a file is: a user's own, or the machine's, which every user reads
// after their own and which only root writes.
enum class RegistryScope { kUser, kMachine };

// The registry file at one path.
//
// A registry names the modules that hosts load, so it is used only when nobody but its
// owner can have written it (platform/file/FileTrust.h): the file and the directory
// that holds it must belong to the user or root (the machine's registry: root), and
// nobody else may write to them (a sticky directory such as /tmp aside).
class RegistryFile {
public:
    explicit RegistryFile(std::filesystem::path path, RegistryScope scope = RegistryScope::kUser)
        : path_(std::move(path)), scope_(scope) {}

    const std::filesystem::path& path() const noexcept { return path_; }
    RegistryScope scope() const noexcept { return scope_; }

    // The whole registry; empty when the file does not exist. Throws
    // DamagedRegistryError, or platform::FileError when it cannot be read or is not to
    // be trusted.
    RegistryTree Read() const;

    // Reads the registry, lets `edit` change it and replaces the file atomically with
    // the result, all under the file's lock, so that updates made by other processes
    // at the same time are kept. Nothing is written when `edit` leaves the tree as it
    // was or throws (its exception then reaches the caller), nor when the result would
    // pass the 1 MiB that Read takes (FileError, EFBIG). Creates the file's directory
    // when missing (mode 0700; the machine's: 0755, since every user reads it), and
    // checks an existing one as Read does. Throws as Read does, or FileError when the
    // file cannot be locked or written.
    void Update(const std::function<void(RegistryTree&)>& edit) const;

    // Creates the file's directory as Update does, and checks it. Throws FileError.
    void PrepareDirectory() const;

private:
    std::filesystem::path path_;
    RegistryScope scope_;
};

// $VEKK4_REGISTRY when set and not empty, else
// ${XDG_DATA_HOME:-$HOME/.local/share}/VekK4/registry.
std::filesystem::path DefaultRegistryPath();

// The machine-wide registry: $VEKK4_MACHINE_REGISTRY when set and not empty, else
// /var/lib/vekk4/registry.
std::filesystem::path MachineRegistryPath();

}  // namespace platform::registry
