/*
 * Turns a StoredState into line-based text and back, and moves that text to and from disk.
 * FormatStoredState writes the header first and the items after it; ParseStoredState demands that
 * header, then hands each further item line to ParseItem. A fault in an item starts as
 * std::invalid_argument, becomes a StateFileError with its line number in ParseStoredState, and
 * gains the path in LoadStateFile.
 */
#include "sim/StateFile.h"

#include "platform/file/FileContent.h"
#include "platform/file/FileError.h"

namespace k4sim {
namespace {

constexpr std::string_view kHeader = "k4sim-state 1";
constexpr std::string_view kPowerUpAreaItem = "power-up-area";
constexpr std::string_view kUserIdItem = "user-id";
constexpr std::string_view kAreaItem = "area";

// The next word of `rest` (up to a space), removed from it with the space.
std::string_view TakeWord(std::string_view& rest) {
    // Without a space, npos makes substr take all that is left, and `rest` becomes empty, which
    // ends the callers' loops.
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
        // ParseStoredState has already cut one CR off the end of the line, so a CR still here
        // belongs to the ID itself.
        if (rest.find('\r') != std::string_view::npos) {
            throw std::invalid_argument("the user ID contains a CR");
        }
        state.userId = rest;
    } else if (item == kAreaItem) {
        // Assigns into the area in place: a line that names only some settings leaves the others
        // of that area as they were.
        Settings& area = state.areas[static_cast<std::size_t>(ParseArea(TakeWord(rest)))];
        while (!rest.empty()) {
            const std::string_view assignment = TakeWord(rest);
            // Two spaces in a row produce an empty word, which is passed over instead of being
            // reported as a bad assignment.
            if (!assignment.empty()) area.Assign(assignment);
        }
    } else {
        throw std::invalid_argument("unknown item \"" + std::string(item) + "\"");
    }
}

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

// `state` is a copy that begins as the defaults and is overwritten item by item. A throw halfway
// discards the copy, so the caller never sees a half-read state.
StoredState ParseStoredState(std::string_view text, StoredState state) {
    bool headerSeen = false;
    int lineNumber = 0;
    while (!text.empty()) {
        // Counts skipped lines too, so the number in a message matches what an editor shows.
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
    // Also reached by a text that holds nothing but blank lines and comments.
    if (!headerSeen) throw StateFileError("empty, not a k4sim state file");
    return state;
}

std::optional<StoredState> LoadStateFile(const std::filesystem::path& file,
                                         const StoredState& defaults) {
    std::optional<std::string> content;
    try {
        content = platform::ReadFileContent(file);
    } catch (const platform::FileError& fault) {
        throw StateFileError(fault.what());
    }
    if (!content) return std::nullopt;
    try {
        return ParseStoredState(*content, defaults);
    } catch (const StateFileError& fault) {
        throw StateFileError(file.string() + ": " + fault.what());
    }
}

void SaveStateFile(const std::filesystem::path& file, const StoredState& state) {
    try {
        platform::ReplaceFileContent(file, FormatStoredState(state));
    } catch (const platform::FileError& fault) {
        throw StateFileError(fault.what());
    }
}

}  // namespace k4sim
