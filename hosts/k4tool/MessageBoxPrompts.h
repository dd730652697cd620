// The control's message boxes and questions as Qt message boxes, captioned as the
// control asks.
#pragma once

#include "platform/automation/PromptService.h"

class QWidget;

namespace k4tool {

class MessageBoxPrompts final : public automation::PromptService {
public:
    void ShowMessage(std::string_view text, std::string_view caption) override;
    automation::Answer AskYesNo(std::string_view text, std::string_view caption) override;
};

}  // namespace k4tool
