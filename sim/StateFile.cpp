#include "sim/StateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "sim/UniqueFd.h"

namespace k4sim {
namespace {

constexpr std::string_view kHeader = "k4sim-state 1";
constexpr std::string_view kPowerUpAreaItem = "power-up-area";
constexpr std::string_view kUserIdItem = "user-id";
constexpr std::string_view kAreaItem = "area";

std::string ErrnoText() {
    return std::strerror(errno);
}

// The next word of `rest` (up to a space), removed from it with the space.
std::string_view TakeWord(std::string_view& rest) {
    const auto space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return word;
}

int ParseArea(std::string_view text) {
    const auto area = ParseDecimal(text);
    if (!area || *area < 0 || *area >= kAreaCount) {
        throw std::invalid_argument("area \"" + std::string(text) + "\" is not 0..3");
    }
    return *area;
}

void ParseItem(std::string_view line, StoredState& state) {
    std::string_view rest = line;
    const std::string_view item = TakeWord(rest);
    if (item == kPowerUpAreaItem) {
        state.powerUpArea = ParseArea(rest);
    } else if (item == kUserIdItem) {
        if (rest.find('\r') != std::string_view::npos) {
            throw std::invalid_argument("the user ID contains a CR");
        }
        state.userId = rest;
    } else if (item == kAreaItem) {
        Settings& area = state.areas[static_cast<std::size_t>(ParseArea(TakeWord(rest)))];
        while (!rest.empty()) {
            const std::string_view assignment = TakeWord(rest);
            if (!assignment.empty()) area.Assign(assignment);
        }
    } else {
        throw std::invalid_argument("unknown item \"" + std::string(item) + "\"");
    }
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside)
        : path_(beside.string() + ".XXXXXX") {
        fd_.Reset(mkostemp(path_.data(), O_CLOEXEC));
        if (!fd_) throw StateFileError("cannot create " + path_ + ": " + ErrnoText());
    }
    ~TemporaryFile() {
        if (!committed_) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(fd_.get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) throw StateFileError("cannot write " + path_ + ": " + ErrnoText());
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    void CommitAs(const std::filesystem::path& target) {
        // fsync first: a crash after the rename must not leave an empty file in place.
        const bool synced = fsync(fd_.get()) == 0;
        if (close(fd_.Release()) != 0 || !synced) {
            throw StateFileError("cannot write " + path_ + ": " + ErrnoText());
        }
        if (std::rename(path_.c_str(), target.c_str()) != 0) {
            throw StateFileError("cannot replace " + target.string() + ": " + ErrnoText());
        }
        committed_ = true;
    }

private:
    std::string path_;
    UniqueFd fd_;
    bool committed_ = false;
};

}  // namespace

std::string FormatStoredState(const StoredState& state) {
    std::string text(kHeader);
    text += '\n';
    text += std::string(kPowerUpAreaItem) + ' ' + std::to_string(state.powerUpArea) + '\n';
    text += std::string(kUserIdItem) + ' ' + state.userId + '\n';
    for (int area = 0; area < kAreaCount; ++area) {
        text += std::string(kAreaItem) + ' ' + std::to_string(area);
        for (const SettingSpec& spec : kSettingSpecs) {
            text += ' ';
            text += VekK4CommandMnemonic(spec.code);
            text +=
                '=' + std::to_string(state.areas[static_cast<std::size_t>(area)].Get(spec.code));
        }
        text += '\n';
    }
    return text;
}

StoredState ParseStoredState(std::string_view text, StoredState state) {
    bool headerSeen = false;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!headerSeen) {
            if (line != kHeader) {
                throw StateFileError(where + "not a k4sim state file (no \"" +
                                     std::string(kHeader) + "\" header)");
            }
            headerSeen = true;
            continue;
        }
        try {
            ParseItem(line, state);
        } catch (const std::invalid_argument& fault) {
            throw StateFileError(where + fault.what());
        }
    }
    if (!headerSeen) throw StateFileError("empty, not a k4sim state file");
    return state;
}

std::optional<StoredState> LoadStateFile(const std::filesystem::path& file,
                                         const StoredState& defaults) {
    const UniqueFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT) return std::nullopt;
        throw StateFileError("cannot read " + file.string() + ": " + ErrnoText());
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(fd.get(), buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw StateFileError("cannot read " + file.string() + ": " + ErrnoText());
        content.append(buffer, static_cast<std::size_t>(count));
    }
    try {
        return ParseStoredState(content, defaults);
    } catch (const StateFileError& fault) {
        throw StateFileError(file.string() + ": " + fault.what());
    }
}

void SaveStateFile(const std::filesystem::path& file, const StoredState& state) {
    TemporaryFile temporary(file);
    temporary.Write(FormatStoredState(state));
    temporary.CommitAs(file);
}

}  // namespace k4sim
