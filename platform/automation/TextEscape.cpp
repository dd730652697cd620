/*
 * Makes text fit for a single line by replacing control characters with visible escapes.
 * AppendCEscaped uses the short C forms where it has them and leaves the rest to
 * AppendUnlessControl, which EscapeControlCharacters applies to every character.
 */
#include "platform/automation/TextEscape.h"

#include <array>
#include <cstdio>

namespace automation {
namespace {

// Appends `c`, or "\xNN" for a control character.
void AppendUnlessControl(std::string& line, char c) {
    if (!IsControlCharacter(c)) {
        line += c;
        return;
    }
    // Holds a backslash, an x, two digits and the terminating null, so the byte 0x07 becomes the
    // four characters \x07.
    std::array<char, 5> code{};
    std::snprintf(code.data(), code.size(), "\\x%02X", static_cast<unsigned char>(c));
    line += code.data();
}

}  // namespace

void AppendCEscaped(std::string& line, std::string_view text, Quotes quotes) {
    for (const char c : text) {
        switch (c) {
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\t':
                line += "\\t";
                break;
            // Doubled so that a backslash in the text cannot be taken for the start of an escape.
            case '\\':
                line += "\\\\";
                break;
            case '"':
                line += quotes == Quotes::kEscaped ? "\\\"" : "\"";
                break;
            default:
                AppendUnlessControl(line, c);
        }
    }
}

std::string CQuoted(std::string_view text) {
    std::string quoted = "\"";
    AppendCEscaped(quoted, text, Quotes::kEscaped);
    return quoted + '"';
}

// A line break becomes \x0A here, not \n, and a backslash stays single.
std::string EscapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
        AppendUnlessControl(escaped, c);
    return escaped;
}

}  // namespace automation
