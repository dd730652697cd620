// The prompts of the pages, on the prompt service: their file dialogs, and the message
// box that shows an error raised by the control.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/automation/PromptService.h"
#include "ui/pages/communication/CommunicationRules.h"

namespace ui {

// Runs one of the pages' file dialogs: the chosen path, or none when the operator
// cancelled or the dialog failed (which shows its error box).
std::optional<std::string> ChooseFile(automation::PromptService& prompts,
                                      const communication::FileDialog& dialog);

// Runs an operator's action. An error that a call on the control raises (an
// automation error) or a file-system error reaches the operator as a message box with
// the error's text, captioned `caption`; the action ends there.
void RunShowingErrors(automation::PromptService& prompts, std::string_view caption,
                      const std::function<void()>& action);

}  // namespace ui
