// Every message box and question of the control and its windows goes through a prompt
// service, so that tests and headless hosts never block on a modal window. File
// dialogs and the wait cursor join it later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

enum class Answer : std::uint8_t { kYes, kNo };

// "Yes" or "No".
std::string_view AnswerName(Answer answer) noexcept;

class PromptService {
public:
    virtual ~PromptService() = default;

    // Shows `text` in a message box with an OK button; returns when it is dismissed.
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;

    // Asks `text` in a message box with the buttons Yes and No.
    virtual Answer AskYesNo(std::string_view text, std::string_view caption) = 0;
};

// One prompt as the scripted and console services report it.
enum class PromptKind : std::uint8_t { kMessage, kQuestion };

struct PromptRecord {
    PromptKind kind = PromptKind::kMessage;
    std::string text;
    std::string caption;
    std::optional<Answer> answer;  // questions only
    friend bool operator==(const PromptRecord&, const PromptRecord&) = default;
};

// One line: `message [caption] text` or `question [caption] text -> Yes`, with line
// breaks, tabs, backslashes and other control characters of the texts escaped as in C
// ("\n", "\\", "\x07"), so that a multi-line text stays on its line.
std::string FormatPrompt(const PromptRecord& prompt);

}  // namespace automation
