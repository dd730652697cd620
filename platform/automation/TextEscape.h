// C-style escaping of texts shown on one line: prompts, plain reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

enum class Quotes : std::uint8_t { kKept, kEscaped };

// Appends `text` to `line` with line breaks, tabs, backslashes and other control
// characters escaped as in C ("\n", "\\", "\x07"), and double quotes too with
// Quotes::kEscaped, so that a multi-line text stays on its line.
void AppendCEscaped(std::string& line, std::string_view text, Quotes quotes = Quotes::kKept);

// `text` in double quotes, escaped as above with its own double quotes escaped too.
std::string CQuoted(std::string_view text);

}  // namespace automation
