/*
 * Holds a registry as a sorted map in memory, turns it into line-based text and back, and reads or
 * replaces the file with that text. Read checks owner and permissions before it parses. Update
 * runs in a fixed order: prepare the directory, take the lock, read, edit a copy, compare, format,
 * check the size, replace. Set and ParseRegistry judge keys by the same KeyProblem, and lookup,
 * duplicate detection and subtree removal share the ASCII case folding of Lower.
 */
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"
#include "platform/file/FileLock.h"
#include "platform/file/FileTrust.h"
#include "platform/registry/Registry.h"

namespace platform::registry {
namespace {

constexpr char kSeparator = '\\';

// Folds A to Z and leaves other bytes as they are. It does not ask the locale, so the key order is
// the same in every process.
char Lower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool KeysEqual(std::string_view a, std::string_view b) noexcept {
    // The sizes must be compared first: this form of std::equal reads as many characters from `b`
    // as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool HasLineBreakOrNul(std::string_view text) noexcept {
    // The length 3 is needed because the literal contains a NUL, at which a view made from the
    // bare pointer would end.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// What is wrong with a key, or empty for a well-formed one.
std::string_view KeyProblem(std::string_view key) noexcept {
    if (key.empty()) return "empty key";
    if (HasLineBreakOrNul(key)) return "CR, LF or NUL in the key";
    // The parser ends the key at the first "=", so a key "A=B" would come back as key "A" with a
    // value that starts with "B".
    if (key.find('=') != std::string_view::npos) return "\"=\" in the key";
    if (key.front() == kSeparator || key.back() == kSeparator ||
        key.find("\\\\") != std::string_view::npos)
        return "empty name in the key";
    return {};
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Creates `directory` and its missing parents with `mode` whatever the umask: 0700 for
// a user's, as the XDG rules ask of a data directory a program creates.
void CreateDirectory(const std::filesystem::path& directory, mode_t mode) {
    // Ends the recursion for a relative path: the parent of "a" is the empty path.
    if (directory.empty()) return;
    struct stat info {};
    if (stat(directory.c_str(), &info) == 0) return;
    if (errno != ENOENT) throw FileError("cannot create the directory", directory, errno);
    // mkdir makes one level, so the parents come first. For /a/b/c where /a exists, the calls make
    // /a/b and then /a/b/c.
    CreateDirectory(directory.parent_path(), mode);
    if (mkdir(directory.c_str(), mode) == 0) {
        // mkdir takes the umask's bits out of the mode: under umask 077, 0755 would come out as
        // 0700. chmod puts them back.
        if (chmod(directory.c_str(), mode) != 0)
            throw FileError("cannot create the directory", directory, errno);
    } else if (errno != EEXIST) {
        // EEXIST is no error: another process made the directory after the stat above. Its mode is
        // then left alone.
        throw FileError("cannot create the directory", directory, errno);
    }
}

TrustedOwner OwnerOf(RegistryScope scope) noexcept {
    return scope == RegistryScope::kMachine ? TrustedOwner::kRoot : TrustedOwner::kUserOrRoot;
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
    std::filesystem::path directory = file.parent_path();
    // A bare file name has an empty parent path; "." gives the checks a directory they can look
    // at.
    return directory.empty() ? std::filesystem::path(".") : directory;
}

}  // namespace

DamagedRegistryError::DamagedRegistryError(std::string_view origin, std::size_t line,
                                           std::string_view reason)
    : std::runtime_error("damaged registry file \"" + std::string(origin) + "\": " +
                         (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) +
                         std::string(reason)),
      line_(line) {}

bool IsValidKey(std::string_view key) noexcept {
    return KeyProblem(key).empty();
}

bool IsValidValue(std::string_view value) noexcept {
    // A value may be empty and may contain "=", since the key ends at the first one in the line.
    return !HasLineBreakOrNul(value);
}

// Two keys of which neither is less are the same key to the map, so CLSID\A and clsid\a share one
// entry.
bool RegistryTree::KeyLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::optional<std::string> RegistryTree::Get(std::string_view key) const {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    // Returns a copy, which outlives later changes to the tree. A key with an empty value gives
    // "", not nullopt.
    return found->second;
}

void RegistryTree::Set(std::string_view key, std::string_view value) {
    if (const std::string_view problem = KeyProblem(key); !problem.empty())
        throw std::invalid_argument("registry key \"" + std::string(key) +
                                    "\": " + std::string(problem));
    if (!IsValidValue(value))
        throw std::invalid_argument("registry value of \"" + std::string(key) +
                                    "\": CR, LF or NUL in the value");
    const auto found = entries_.find(key);
    if (found != entries_.end()) {
        found->second = value;
    } else {
        entries_.emplace(key, value);
    }
}

// Scans the whole map because a subtree need not be contiguous: "A", "A1" and "A\B" sort in this
// order. With key CLSID\X, the entry CLSID\X\ProgID goes because its character 7 is "\", while
// CLSID\XY stays. An empty key removes nothing. `key` must not point into an entry of this tree,
// as it is still read after entries are erased.
std::size_t RegistryTree::RemoveTree(std::string_view key) {
    return std::erase_if(entries_, [key](const auto& entry) {
        const std::string_view name = entry.first;
        return KeysEqual(name, key) ||
               (name.size() > key.size() && name[key.size()] == kSeparator &&
                KeysEqual(name.substr(0, key.size()), key));
    });
}

// An empty tree gives the header line alone. Comments and blank lines are not part of the tree, so
// they are gone from the file once Update has written it.
std::string FormatRegistry(const RegistryTree& tree) {
    std::string text(kRegistryHeader);
    text += '\n';
    for (const auto& [key, value] : tree.entries())
        text.append(key).append(1, '=').append(value).append(1, '\n');
    return text;
}

bool FitsRegistryFile(const RegistryTree& tree) {
    // Measures the same text that Update would write: 17 bytes for the header line, then key plus
    // value plus 2 for each entry.
    return FormatRegistry(tree).size() <= kMaxFileContentBytes;
}

RegistryTree ParseRegistry(std::string_view text, std::string_view origin) {
    RegistryTree tree;
    if (text.empty()) return tree;
    // Without an LF, find gives npos and the whole text is compared. A header with CR LF fails
    // here, as the CR counts as part of the line.
    if (text.substr(0, text.find('\n')) != kRegistryHeader) {
        throw DamagedRegistryError(
            origin, 1,
            "not a registry file (the first line is not \"" + std::string(kRegistryHeader) + "\")");
    }
    // Catches a value cut off in the middle, which would otherwise pass as a shorter one. The loop
    // relies on this too: with no LF left, `end` would be npos and `start` would wrap to 0.
    if (text.back() != '\n') throw DamagedRegistryError(origin, 0, "the last line is cut short");
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const auto damaged = [&](std::string_view reason) {
            return DamagedRegistryError(origin, lineNumber, reason);
        };
        if (lineNumber == 1) continue;  // the header, checked above
        // Stands before the comment test, so comment lines are held to this rule as well.
        if (HasLineBreakOrNul(line)) throw damaged("CR or NUL in the line");
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) throw damaged("no \"=\" after the key");
        const std::string_view key = line.substr(0, equals);
        // Checked here and not left to Set, whose std::invalid_argument would not tell the line
        // number.
        if (const std::string_view problem = KeyProblem(key); !problem.empty())
            throw damaged(problem);
        // Set would silently replace the first value. The lookup ignores case, so "a=1" followed
        // by "A=2" is a duplicate.
        if (tree.Get(key)) throw damaged("the key \"" + std::string(key) + "\" appears twice");
        tree.Set(key, line.substr(equals + 1));
    }
    return tree;
}

RegistryTree RegistryFile::Read() const {
    try {
        CheckTrustedFile(path_, OwnerOf(scope_));
    } catch (const FileError& error) {
        if (error.errorNumber() == ENOENT) return {};  // no registry yet
        throw;
    }
    const std::optional<std::string> text = ReadFileContent(path_);
    return text ? ParseRegistry(*text, path_.string()) : RegistryTree{};
}

void RegistryFile::PrepareDirectory() const {
    const std::filesystem::path directory = DirectoryOf(path_);
    CreateDirectory(directory, scope_ == RegistryScope::kMachine ? 0755 : 0700);
    // Also when it was just made: another user may have made it first.
    CheckTrustedDirectory(directory, OwnerOf(scope_));
}

void RegistryFile::Update(const std::function<void(RegistryTree&)>& edit) const {
    PrepareDirectory();
    // Held until the function returns, so that reading, editing and replacing form one step for
    // those who take the same lock.
    const FileLock lock(path_);
    const RegistryTree before = Read();
    RegistryTree after = before;
    edit(after);
    // Keys are compared here byte for byte: an entry removed and set again in another case counts
    // as a change and is written.
    if (after == before) return;
    const std::string text = FormatRegistry(after);
    // A registry that hosts cannot read back could not be repaired by unregistering.
    if (text.size() > kMaxFileContentBytes)
        throw FileError("cannot write", path_, EFBIG,
                        "it would grow to " + std::to_string(text.size()) +
                            " bytes, past the registry's limit of " +
                            std::to_string(kMaxFileContentBytes));
    ReplaceFileContent(path_, text);
}

std::filesystem::path DefaultRegistryPath() {
    if (std::string path = EnvironmentValue("VEKK4_REGISTRY"); !path.empty()) return path;
    std::string data = EnvironmentValue("XDG_DATA_HOME");
    if (data.empty()) data = EnvironmentValue("HOME") + "/.local/share";
    return std::filesystem::path(data) / "VekK4" / "registry";
}

// The path carries no scope. A RegistryFile for it must be given kMachine, since the constructor's
// default, kUser, also accepts the user as owner.
std::filesystem::path MachineRegistryPath() {
    if (std::string path = EnvironmentValue("VEKK4_MACHINE_REGISTRY"); !path.empty()) return path;
    return "/var/lib/vekk4/registry";
}

}  // namespace platform::registry
