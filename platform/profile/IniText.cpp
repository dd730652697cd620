#include "platform/profile/IniText.h"

#include <algorithm>
#include <cstddef>

#include "platform/text/Decimal.h"

namespace platform::profile {
namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kNewLineEnd = "\r\n";

// An all-blank text trims to an empty view at its end, still inside the text, so that
// callers may take offsets from it.
std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return text.substr(text.size());
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// ASCII only: the text is 8-bit and its encoding unknown.
char FoldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

enum class LineKind { kOther, kSection, kKey };

struct IniLine {
    std::size_t begin = 0;  // offset of its first byte
    std::size_t end = 0;    // offset one past its content, the line end excluded
    std::size_t next = 0;   // offset of the next line; equals `end` when it lacks a line end
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // a key's value, trimmed, quotes kept
};

void Classify(std::string_view content, IniLine& line) {
    const std::string_view trimmed = Trim(content);
    if (trimmed.starts_with('[')) {
        const std::size_t close = trimmed.find(']');
        if (close == std::string_view::npos) return;  // a broken header is no key line either
        line.kind = LineKind::kSection;
        line.name = Trim(trimmed.substr(1, close - 1));
        return;
    }
    if (trimmed.starts_with(';')) return;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return;
    line.kind = LineKind::kKey;
    line.name = Trim(trimmed.substr(0, equals));
    line.value = Trim(trimmed.substr(equals + 1));
}

std::size_t BodyStart(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
}

// Hands each line of `text` to `visit` until it returns false.
template <typename Visitor>
void ForEachLine(std::string_view text, Visitor visit) {
    for (std::size_t begin = BodyStart(text); begin < text.size();) {
        IniLine line;
        line.begin = begin;
        const std::size_t newline = text.find('\n', begin);
        if (newline == std::string_view::npos) {
            line.end = line.next = text.size();
        } else {
            line.next = newline + 1;
            line.end = newline > begin && text[newline - 1] == '\r' ? newline - 1 : newline;
        }
        Classify(text.substr(begin, line.end - begin), line);
        if (!visit(line)) return;
        begin = line.next;
    }
}

// Where a key stands, or would go, in the first section of its name.
struct KeyPlace {
    std::optional<IniLine> header;
    std::optional<IniLine> lastKeyLine;  // of the section, before `keyLine`
    std::optional<IniLine> keyLine;
};

KeyPlace LocateKey(std::string_view text, std::string_view section, std::string_view key) {
    KeyPlace place;
    bool inSection = false;
    ForEachLine(text, [&](const IniLine& line) {
        if (line.kind == LineKind::kSection) {
            if (inSection) return false;  // the section has ended
            inSection = EqualIgnoringCase(line.name, section);
            if (inSection) place.header = line;
            return true;
        }
        if (inSection && line.kind == LineKind::kKey) {
            if (EqualIgnoringCase(line.name, key)) {
                place.keyLine = line;
                return false;
            }
            place.lastKeyLine = line;
        }
        return true;
    });
    return place;
}

std::string Splice(std::string_view text, std::size_t begin, std::size_t end,
                   std::string_view replacement) {
    std::string result;
    result.reserve(text.size() - (end - begin) + replacement.size());
    result.append(text.substr(0, begin));
    result.append(replacement);
    result.append(text.substr(end));
    return result;
}

std::string InsertLineAfter(std::string_view text, const IniLine& anchor, std::string_view line) {
    std::string inserted;
    if (anchor.next == anchor.end) inserted += kNewLineEnd;  // the anchor ends the text
    inserted += line;
    inserted += kNewLineEnd;
    return Splice(text, anchor.next, anchor.next, inserted);
}

}  // namespace

bool EqualIgnoringCase(std::string_view left, std::string_view right) noexcept {
    return std::ranges::equal(left, right,
                              [](char a, char b) { return FoldCase(a) == FoldCase(b); });
}

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
    const KeyPlace place = LocateKey(text, section, key);
    if (!place.keyLine) return std::nullopt;
    return Unquote(place.keyLine->value);
}

bool IsWritableIniField(std::string_view field) noexcept {
    return field.find_first_of("\r\n") == std::string_view::npos;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::string keyLine(key);
    keyLine += '=';
    keyLine += value;

    const KeyPlace place = LocateKey(text, section, key);
    if (place.keyLine) return Splice(text, place.keyLine->begin, place.keyLine->end, keyLine);
    if (place.header)
        return InsertLineAfter(text, place.lastKeyLine.value_or(*place.header), keyLine);

    std::string result(text);
    if (BodyStart(text) < text.size() && !text.ends_with('\n')) result += kNewLineEnd;
    result += '[';
    result += section;
    result += ']';
    result += kNewLineEnd;
    result += keyLine;
    result += kNewLineEnd;
    return result;
}

int ParseIniInt(std::string_view text) noexcept {
    return platform::text::SaturatedDecimal(text, kBlanks);
}

}  // namespace platform::profile
