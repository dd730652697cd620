/*
 * Stands in for the user in tests: each prompt is recorded, and questions and file dialogs are
 * answered from the front of their queues. Answers must be queued before the code under test asks,
 * in the order of the questions; yes/no answers and file names wait in separate queues.
 */
#include "platform/automation/ScriptedPrompts.h"

#include <string>

namespace automation {

void ScriptedPrompts::ShowMessage(std::string_view text, std::string_view caption) {
    prompts_.push_back(
        {PromptKind::kMessage, std::string(text), std::string(caption), std::nullopt});
}

Answer ScriptedPrompts::AskYesNo(std::string_view text, std::string_view caption) {
    PromptRecord question{PromptKind::kQuestion, std::string(text), std::string(caption),
                          std::nullopt};
    if (answers_.empty()) {
        // Recorded before the throw, so a test can still see which question had no answer.
        prompts_.push_back(question);
        throw UnscriptedQuestion("no scripted answer for the question: " + FormatPrompt(question));
    }
    question.answer = answers_.front();
    answers_.pop_front();
    prompts_.push_back(question);
    return *question.answer;
}

FileDialogResult ScriptedPrompts::AskFileName(const FileDialogRequest& request) {
    PromptRecord dialog{
        request.kind == FileDialogKind::kSave ? PromptKind::kSaveFile : PromptKind::kOpenFile,
        request.filter, request.defaultExtension, std::nullopt};
    if (fileNames_.empty()) {
        prompts_.push_back(dialog);
        throw UnscriptedQuestion("no scripted file name for the dialog: " + FormatPrompt(dialog));
    }
    FileDialogResult result = std::move(fileNames_.front());
    fileNames_.pop_front();
    prompts_.push_back(std::move(dialog));
    return result;
}

void ScriptedPrompts::BeginWaitCursor() {
    ++waitCursorDepth_;
    // Only the depth goes down again: after two nested cursors have ended, the depth is 0 and this
    // count is 2.
    ++waitCursorsShown_;
}

void ScriptedPrompts::EndWaitCursor() {
    // Tested before the decrement, so the depth never falls below zero.
    if (waitCursorDepth_ == 0) throw std::logic_error("wait cursor ended more often than begun");
    --waitCursorDepth_;
}

}  // namespace automation
