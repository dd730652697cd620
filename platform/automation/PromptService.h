// Every message box and question of the control and its windows goes through a prompt
// service, so that tests and headless hosts never block on a modal window. File
// dialogs and the wait cursor go through it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace automation {

enum class Answer : std::uint8_t { kYes, kNo };

// "Yes" or "No".
std::string_view AnswerName(Answer answer) noexcept;

enum class FileDialogKind : std::uint8_t { kSave, kOpen };

// A file dialog as the control's windows ask for one. A save dialog asks before it
// overwrites an existing file; an open dialog accepts only a file that exists; neither
// offers a read-only box.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::kSave;
    std::string defaultExtension;  // "cam": added to a name typed without one
    std::string filter;            // "Camera setup (*.cam)|*.cam||"
    friend bool operator==(const FileDialogRequest&, const FileDialogRequest&) = default;
};

struct FileDialogResult {
    enum class Outcome : std::uint8_t { kChosen, kCancelled, kFailed };
    Outcome outcome = Outcome::kCancelled;
    std::string path;  // kChosen only
};

class PromptService {
public:
    virtual ~PromptService() = default;

    // Shows `text` in a message box with an OK button; returns when it is dismissed.
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;

    // Asks `text` in a message box with the buttons Yes and No.
    virtual Answer AskYesNo(std::string_view text, std::string_view caption) = 0;

    // Runs a file dialog. A service without dialogs cancels it.
    virtual FileDialogResult AskFileName(const FileDialogRequest& request);

    // Shows the wait cursor while a long operation blocks the thread; calls nest, and
    // the cursor goes with the last EndWaitCursor. A service without windows ignores it.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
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
