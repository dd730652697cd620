// A prompt service for tests: records every prompt in order and answers questions
// from a queue that the test fills beforehand.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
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

    // Every prompt so far, in order; a question carries the answer it got (none for
    // an unscripted one).
    const std::vector<PromptRecord>& prompts() const noexcept { return prompts_; }
    std::size_t unusedAnswers() const noexcept { return answers_.size(); }
    // Whether the wait cursor was shown at each prompt of prompts().
    const std::vector<bool>& waitCursorAtPrompts() const noexcept { return waitCursorAtPrompts_; }

    // The outcome of the next file dialog: the path chosen, a cancel or a failure.
    void QueueFileName(std::string path) {
        fileResults_.push_back({FileDialogResult::Outcome::kChosen, std::move(path)});
    }
    void QueueFileDialogOutcome(FileDialogResult::Outcome outcome) {
        fileResults_.push_back({outcome, {}});
    }
    // Every file dialog so far, in order.
    const std::vector<FileDialogRequest>& fileDialogs() const noexcept { return fileDialogs_; }

    // The nesting depth of the wait cursor (0: not shown) and how often it was begun.
    int waitCursorDepth() const noexcept { return waitCursorDepth_; }
    int waitCursorsBegun() const noexcept { return waitCursorsBegun_; }

    void ShowMessage(std::string_view text, std::string_view caption) override;
    // Throws UnscriptedQuestion when the queue is empty, after recording the question.
    Answer AskYesNo(std::string_view text, std::string_view caption) override;
    // Throws UnscriptedQuestion when no outcome is queued, after recording the dialog.
    FileDialogResult AskFileName(const FileDialogRequest& request) override;
    void BeginWaitCursor() override;
    // Throws std::logic_error for an end without a begin.
    void EndWaitCursor() override;

private:
    void Record(PromptRecord prompt);

    std::vector<PromptRecord> prompts_;
    std::vector<bool> waitCursorAtPrompts_;
    std::deque<Answer> answers_;
    std::vector<FileDialogRequest> fileDialogs_;
    std::deque<FileDialogResult> fileResults_;
    int waitCursorDepth_ = 0;
    int waitCursorsBegun_ = 0;
};

}  // namespace automation
