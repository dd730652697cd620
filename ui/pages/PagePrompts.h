// The prompts of the pages, on the prompt service: file dialogs with their error box,
// the wait cursor, and the message box that shows an error raised by the control.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/PromptService.h"
#include "ui/pages/communication/CommunicationRules.h"

namespace ui {

// Runs one of the pages' file dialogs: the chosen path, or none when the operator
// cancelled. A dialog that fails shows "Error in Save Dialog !" ("Save Error") or
// "Error in Load Dialog !" ("Load Error") and gives none.
std::optional<std::string> ChooseFile(automation::PromptService& prompts,
                                      const communication::FileDialog& dialog);

// Shows the wait cursor from construction until End or destruction, whichever comes
// first, so that an error leaving the scope never leaves it on.
class WaitCursor {
public:
    explicit WaitCursor(automation::PromptService& prompts);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void End();

private:
    automation::PromptService* prompts_;
};

// Runs an operator's action. An error that a call on the control raises (an
// automation error) or a file-system error reaches the operator as a message box with
// the error's text, captioned `caption`; the action ends there.
void RunShowingErrors(automation::PromptService& prompts, std::string_view caption,
                      const std::function<void()>& action);

}  // namespace ui
