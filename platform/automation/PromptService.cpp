/*
 * Turns prompts into report lines and runs a file dialog through the service. FormatPrompt joins
 * the kind, caption, text and answer of a record, while ChooseFileName narrows the dialog's three
 * outcomes to a path or nothing.
 */
#include "platform/automation/PromptService.h"

#include "platform/automation/TextEscape.h"

namespace automation {

std::string_view AnswerName(Answer answer) noexcept {
    return answer == Answer::kYes ? "Yes" : "No";
}

std::string_view PromptKindName(PromptKind kind) noexcept {
    switch (kind) {
        case PromptKind::kMessage:
            return "message";
        case PromptKind::kQuestion:
            return "question";
        case PromptKind::kSaveFile:
            return "save-file";
        case PromptKind::kOpenFile:
            return "open-file";
    }
    return "message";
}

std::string FormatPrompt(const PromptRecord& prompt) {
    std::string line(PromptKindName(prompt.kind));
    line += " [";
    AppendCEscaped(line, prompt.caption);
    line += "] ";
    AppendCEscaped(line, prompt.text);
    // Only a record with an answer gets the arrow, so a question left unanswered ends after its
    // text.
    if (prompt.answer) {
        line += " -> ";
        line += AnswerName(*prompt.answer);
    }
    return line;
}

std::optional<std::string> ChooseFileName(PromptService& prompts,
                                          const FileDialogRequest& request) {
    FileDialogResult result = prompts.AskFileName(request);
    switch (result.outcome) {
        case FileDialogResult::Outcome::kChosen:
            return std::move(result.path);
        case FileDialogResult::Outcome::kCancelled:
            return std::nullopt;
        // Only a failure leaves the switch and reaches the error box below; a cancel returns
        // without a message, being the user's own choice.
        case FileDialogResult::Outcome::kFailed:
            break;
    }
    if (request.kind == FileDialogKind::kSave) {
        prompts.ShowMessage("Error in Save Dialog !", "Save Error");
    } else {
        prompts.ShowMessage("Error in Load Dialog !", "Load Error");
    }
    return std::nullopt;
}

}  // namespace automation
