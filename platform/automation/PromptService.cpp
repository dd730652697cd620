#include "platform/automation/PromptService.h"

#include "platform/automation/TextEscape.h"

namespace automation {

std::string_view AnswerName(Answer answer) noexcept {
    return answer == Answer::kYes ? "Yes" : "No";
}

FileDialogResult PromptService::AskFileName(const FileDialogRequest&) {
    return {};
}

std::string FormatPrompt(const PromptRecord& prompt) {
    std::string line = prompt.kind == PromptKind::kMessage ? "message [" : "question [";
    AppendCEscaped(line, prompt.caption);
    line += "] ";
    AppendCEscaped(line, prompt.text);
    if (prompt.answer) {
        line += " -> ";
        line += AnswerName(*prompt.answer);
    }
    return line;
}

}  // namespace automation
