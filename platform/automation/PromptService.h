// Every message box, question, file dialog and wait cursor of the control and its
// windows goes through a prompt service, so that tests and headless hosts never block
// on a modal window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace automation {

enum class Answer : std::uint8_t { kYes, kNo };

// "Yes" or "No".
std::string_view AnswerName(Answer answer) noexcept;

// A file dialog as a page asks for one.
enum class FileDialogKind : std::uint8_t { kSave, kOpen };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::kSave;
    // Appended, with its dot, to a chosen name that has no extension: "cam".
    std::string defaultExtension;
    // The platform's filter text: pairs of description and patterns, each closed by
    // '|', the list closed by one more: "Camera setup (*.cam)|*.cam||".
    std::string filter;
};

// What a file dialog gave: a path, a cancel, or a failure of the dialog itself.
struct FileDialogResult {
    enum class Outcome : std::uint8_t { kChosen, kCancelled, kFailed };
    Outcome outcome = Outcome::kCancelled;
    std::string path;  // kChosen only
    static FileDialogResult Chosen(std::string path) { return {Outcome::kChosen, std::move(path)}; }
    static FileDialogResult Cancelled() { return {}; }
    static FileDialogResult Failed() { return {Outcome::kFailed, {}}; }
    friend bool operator==(const FileDialogResult&, const FileDialogResult&) = default;
};

class PromptService {
public:
    virtual ~PromptService() = default;

    // Shows `text` in a message box with an OK button; returns when it is dismissed.
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;

    // Asks `text` in a message box with the buttons Yes and No.
    virtual Answer AskYesNo(std::string_view text, std::string_view caption) = 0;

    // Asks for a file name. A save dialog asks before it overwrites an existing file;
    // an open dialog offers only files that exist. Neither offers a read-only choice.
    virtual FileDialogResult AskFileName(const FileDialogRequest& request) = 0;

    // The wait cursor while an operation blocks the thread; the calls nest.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Whether the user asked the blocking operation in progress to stop by a means of
    // the host (Ctrl-C in a console host). Long operations poll it between their
    // exchanges, as they poll the Cancel button of a progress window.
    virtual bool CancelRequested() { return false; }
};

// AskFileName, with the error box of a dialog that failed ("Error in Save Dialog !"
// captioned "Save Error", or "Error in Load Dialog !" captioned "Load Error"). The
// path chosen, or none after a cancel or a failure.
std::optional<std::string> ChooseFileName(PromptService& prompts, const FileDialogRequest& request);

// Shows the wait cursor for the life of the object.
class WaitCursor {
public:
    explicit WaitCursor(PromptService& prompts) : prompts_(prompts) { prompts_.BeginWaitCursor(); }
    ~WaitCursor() { prompts_.EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    PromptService& prompts_;
};

// One prompt as the scripted and console services report it.
enum class PromptKind : std::uint8_t { kMessage, kQuestion, kSaveFile, kOpenFile };

// "message", "question", "save-file", "open-file".
std::string_view PromptKindName(PromptKind kind) noexcept;

struct PromptRecord {
    PromptKind kind = PromptKind::kMessage;
    std::string text;              // a file dialog's filter
    std::string caption;           // a file dialog's default extension
    std::optional<Answer> answer;  // questions only
    friend bool operator==(const PromptRecord&, const PromptRecord&) = default;
};

// One line: `message [caption] text`, `question [caption] text -> Yes`,
// `save-file [cam] filter` (a file dialog with its default extension), with line
// breaks, tabs, backslashes and other control characters of the texts escaped as in C
// ("\n", "\\", "\x07"), so that a multi-line text stays on its line.
std::string FormatPrompt(const PromptRecord& prompt);

}  // namespace automation
