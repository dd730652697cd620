// A prompt service for headless hosts: it never waits for input. Each prompt is
// reported at once, to a callback or as one line on a stream, every question gets
// the answer fixed at construction and every file dialog is cancelled. The wait
// cursor shows nothing.
#pragma once

#include <functional>
#include <iosfwd>

#include "platform/automation/PromptService.h"

namespace automation {

class ConsolePrompts final : public PromptService {
public:
    using Reporter = std::function<void(const PromptRecord&)>;

    // `reporter` receives every prompt (a question with its answer), for example to
    // print it as a JSON line.
    ConsolePrompts(Reporter reporter, Answer questionAnswer);
    // Writes each prompt as FormatPrompt's line to `out`, which must outlive this.
    ConsolePrompts(std::ostream& out, Answer questionAnswer);

    void ShowMessage(std::string_view text, std::string_view caption) override;
    Answer AskYesNo(std::string_view text, std::string_view caption) override;
    FileDialogResult AskFileName(const FileDialogRequest& request) override;
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

private:
    Reporter reporter_;
    Answer questionAnswer_;
};

}  // namespace automation
