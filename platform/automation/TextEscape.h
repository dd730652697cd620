// Escaping of texts shown on one line: C-style for prompts and plain reports, \xNN
// for control characters alone in the command log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

// The bytes below 0x20, and DEL.
constexpr bool IsControlCharacter(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

enum class Quotes : std::uint8_t { kKept, kEscaped };

// Appends `text` to `line` with line breaks, tabs, backslashes and other control
// characters escaped as in C ("\n", "\\", "\x07"), and double quotes too with
// Quotes::kEscaped, so that a multi-line text stays on its line.
void AppendCEscaped(std::string& line, std::string_view text, Quotes quotes = Quotes::kKept);

// `text` in double quotes, escaped as above with its own double quotes escaped too.
std::string CQuoted(std::string_view text);

// `text` with each control character shown as \xNN and every other byte as it is, so
// that a text from the camera or the host cannot forge lines in a log.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace automation
