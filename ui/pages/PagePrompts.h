// The file dialogs of the pages, on the prompt service.
#pragma once

#include <optional>
#include <string>

#include "platform/automation/PromptService.h"
#include "ui/pages/communication/CommunicationRules.h"

namespace ui {

// Runs one of the pages' file dialogs: the chosen path, or none when the operator
// cancelled or the dialog failed (which shows its error box).
std::optional<std::string> ChooseFile(automation::PromptService& prompts,
                                      const communication::FileDialog& dialog);

}  // namespace ui
