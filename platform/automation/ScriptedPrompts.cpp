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
        prompts_.push_back(question);
        throw UnscriptedQuestion("no scripted answer for the question: " + FormatPrompt(question));
    }
    question.answer = answers_.front();
    answers_.pop_front();
    prompts_.push_back(question);
    return *question.answer;
}

}  // namespace automation
