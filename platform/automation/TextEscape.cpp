#include "platform/automation/TextEscape.h"

#include <array>
#include <cstdio>

namespace automation {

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
            case '\\':
                line += "\\\\";
                break;
            case '"':
                line += quotes == Quotes::kEscaped ? "\\\"" : "\"";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    std::array<char, 5> code{};
                    std::snprintf(code.data(), code.size(), "\\x%02X",
                                  static_cast<unsigned char>(c));
                    line += code.data();
                } else {
                    line += c;
                }
        }
    }
}

std::string CQuoted(std::string_view text) {
    std::string quoted = "\"";
    AppendCEscaped(quoted, text, Quotes::kEscaped);
    return quoted + '"';
}

}  // namespace automation
