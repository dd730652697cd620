/*
 * Turns each prompt into a PromptRecord, passes it to the reporter synchronously, and then returns
 * a result fixed in advance.
 */
#include "platform/automation/ConsolePrompts.h"

#include <ostream>
#include <string>
#include <utility>

namespace automation {

ConsolePrompts::ConsolePrompts(Reporter reporter, Answer questionAnswer)
    : reporter_(std::move(reporter)), questionAnswer_(questionAnswer) {}

// The lambda keeps a reference to the stream, not a copy. Flushing after each line lets a reader
// of the stream see a prompt as soon as it occurs.
ConsolePrompts::ConsolePrompts(std::ostream& out, Answer questionAnswer)
    : ConsolePrompts(
          [&out](const PromptRecord& prompt) { out << FormatPrompt(prompt) << '\n'
                                                   << std::flush; },
          questionAnswer) {}

void ConsolePrompts::ShowMessage(std::string_view text, std::string_view caption) {
    reporter_({PromptKind::kMessage, std::string(text), std::string(caption), std::nullopt});
}

Answer ConsolePrompts::AskYesNo(std::string_view text, std::string_view caption) {
    reporter_({PromptKind::kQuestion, std::string(text), std::string(caption), questionAnswer_});
    return questionAnswer_;
}

FileDialogResult ConsolePrompts::AskFileName(const FileDialogRequest& request) {
    // For a file dialog the record carries the filter where other prompts have their text, and the
    // default extension in place of the caption.
    reporter_(
        {request.kind == FileDialogKind::kSave ? PromptKind::kSaveFile : PromptKind::kOpenFile,
         request.filter, request.defaultExtension, std::nullopt});
    return FileDialogResult::Cancelled();
}

}  // namespace automation
