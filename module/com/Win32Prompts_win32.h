// The control's prompts on Windows without its windows: message boxes and questions
// through the system's message box, file dialogs through the common dialogs, the wait
// cursor through the system's cursor.
#pragma once

#include "platform/automation/PromptService.h"

namespace xvekk4::com {

class Win32Prompts final : public automation::PromptService {
public:
    void ShowMessage(std::string_view text, std::string_view caption) override;
    automation::Answer AskYesNo(std::string_view text, std::string_view caption) override;
    automation::FileDialogResult AskFileName(const automation::FileDialogRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    int waitDepth_ = 0;
    void* savedCursor_ = nullptr;
};

}  // namespace xvekk4::com
