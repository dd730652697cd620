#include "platform/automation/ScriptedPrompts.h"

#include <string>
#include <utility>

namespace automation {

void ScriptedPrompts::Record(PromptRecord prompt) {
    prompts_.push_back(std::move(prompt));
    waitCursorAtPrompts_.push_back(waitCursorDepth_ > 0);
}

void ScriptedPrompts::ShowMessage(std::string_view text, std::string_view caption) {
    Record({PromptKind::kMessage, std::string(text), std::string(caption), std::nullopt});
}

Answer ScriptedPrompts::AskYesNo(std::string_view text, std::string_view caption) {
    PromptRecord question{PromptKind::kQuestion, std::string(text), std::string(caption),
                          std::nullopt};
    if (answers_.empty()) {
        const std::string line = FormatPrompt(question);
        Record(std::move(question));
        throw UnscriptedQuestion("no scripted answer for the question: " + line);
    }
    question.answer = answers_.front();
    answers_.pop_front();
    const Answer answer = *question.answer;
    Record(std::move(question));
    return answer;
}

FileDialogResult ScriptedPrompts::AskFileName(const FileDialogRequest& request) {
    fileDialogs_.push_back(request);
    if (fileResults_.empty()) {
        throw UnscriptedQuestion("no scripted outcome for the file dialog with filter " +
                                 request.filter);
    }
    FileDialogResult result = std::move(fileResults_.front());
    fileResults_.pop_front();
    return result;
}

void ScriptedPrompts::BeginWaitCursor() {
    ++waitCursorDepth_;
    ++waitCursorsBegun_;
}

void ScriptedPrompts::EndWaitCursor() {
    if (waitCursorDepth_ == 0) throw std::logic_error("wait cursor ended without a begin");
    --waitCursorDepth_;
}

}  // namespace automation
