#include "automation/PromptService.h"

#include <array>
#include <cstdio>

namespace automation {
namespace {

void AppendEscaped(std::string& line, std::string_view text) {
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

}  // namespace

std::string_view AnswerName(Answer answer) noexcept {
    return answer == Answer::kYes ? "Yes" : "No";
}

std::string FormatPrompt(const PromptRecord& prompt) {
    std::string line = prompt.kind == PromptKind::kMessage ? "message [" : "question [";
    AppendEscaped(line, prompt.caption);
    line += "] ";
    AppendEscaped(line, prompt.text);
    if (prompt.answer) {
        line += " -> ";
        line += AnswerName(*prompt.answer);
    }
    return line;
}

}  // namespace automation
