// A prompt service for tests: records every prompt in order and answers questions
// from a queue that the test fills beforehand.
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

    // Every prompt so far, in order; a question carries the answer it got (none for
    // an unscripted one).
    const std::vector<PromptRecord>& prompts() const noexcept { return prompts_; }
    std::size_t unusedAnswers() const noexcept { return answers_.size(); }

    void ShowMessage(std::string_view text, std::string_view caption) override;
    // Throws UnscriptedQuestion when the queue is empty, after recording the question.
    Answer AskYesNo(std::string_view text, std::string_view caption) override;

private:
    std::vector<PromptRecord> prompts_;
    std::deque<Answer> answers_;
};

}  // namespace automation
