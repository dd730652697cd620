#include "ui/pages/PagePrompts.h"

#include "platform/automation/AutomationError.h"
#include "platform/file/FileError.h"
#include "resources/StringTable.h"

namespace ui {

std::optional<std::string> ChooseFile(automation::PromptService& prompts,
                                      const communication::FileDialog& dialog) {
    return automation::ChooseFileName(
        prompts,
        {dialog.kind == communication::FileDialogKind::kSave ? automation::FileDialogKind::kSave
                                                             : automation::FileDialogKind::kOpen,
         std::string(dialog.defaultExtension), std::string(resources::LoadString(dialog.filter))});
}

void RunShowingErrors(automation::PromptService& prompts, std::string_view caption,
                      const std::function<void()>& action) {
    try {
        action();
    } catch (const automation::AutomationError& error) {
        prompts.ShowMessage(error.description(), caption);
    } catch (const platform::FileError& error) {
        // Names the file and the reason: cannot write "/data/log.txt": Permission denied
        prompts.ShowMessage(error.what(), caption);
    }
}

}  // namespace ui
