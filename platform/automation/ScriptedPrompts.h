// A prompt service for tests: records every prompt in order and answers questions and
// file dialogs from queues that the test fills beforehand.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/automation/PromptService.h"

namespace automation {

// Thrown by ScriptedPrompts for a question that no queued answer covers.
class UnscriptedQuestion : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ScriptedPrompts final : public PromptService {
public:
    // The answer to the next question not yet answered.
    void QueueAnswer(Answer answer) { answers_.push_back(answer); }
    // What the next file dialog gives.
    void QueueFileName(FileDialogResult result) { fileNames_.push_back(std::move(result)); }

    // Every prompt so far, in order; a question carries the answer it got (none for
    // an unscripted one).
    const std::vector<PromptRecord>& prompts() const noexcept { return prompts_; }
    std::size_t unusedAnswers() const noexcept { return answers_.size() + fileNames_.size(); }
    // How deep the wait cursor is nested now (0: the normal cursor), and how often it
    // was shown.
    int waitCursorDepth() const noexcept { return waitCursorDepth_; }
    int waitCursorsShown() const noexcept { return waitCursorsShown_; }

    void ShowMessage(std::string_view text, std::string_view caption) override;
    // Throws UnscriptedQuestion when the queue is empty, after recording the question.
    Answer AskYesNo(std::string_view text, std::string_view caption) override;
    // Throws UnscriptedQuestion when the queue is empty, after recording the dialog.
    FileDialogResult AskFileName(const FileDialogRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    std::vector<PromptRecord> prompts_;
    std::deque<Answer> answers_;
    std::deque<FileDialogResult> fileNames_;
    int waitCursorDepth_ = 0;
    int waitCursorsShown_ = 0;
};

}  // namespace automation
