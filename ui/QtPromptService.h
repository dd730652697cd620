// The prompt and desktop services on Qt: message boxes and questions captioned with
// the caller's caption (the application's name when it gives none), file dialogs, the
// wait cursor; documents and addresses handed to the desktop through QDesktopServices,
// never to a shell.
#pragma once

#include <QString>
#include <string_view>

#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

namespace ui {

class QtPromptService final : public automation::PromptService {
public:
    void ShowMessage(std::string_view text, std::string_view caption) override;
    automation::Answer AskYesNo(std::string_view text, std::string_view caption) override;
    automation::FileDialogResult AskFileName(const automation::FileDialogRequest& request) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};

// The platform's filter text ("Camera setup (*.cam)|*.cam||") as Qt's name filters
// ("Camera setup (*.cam)"), one per description and pattern pair; a description
// without its patterns in parentheses gets them appended.
QString QtNameFilters(std::string_view filter);

class QtDesktopService final : public automation::DesktopService {
public:
    bool OpenDocument(std::string_view path) override;
    // Only web (http, https) and file addresses; anything else is refused.
    bool OpenAddress(std::string_view url) override;
};

}  // namespace ui
