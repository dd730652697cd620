#include "ui/pages/PagePrompts.h"

#include <string>
#include <utility>

#include "platform/automation/AutomationError.h"
#include "platform/file/FileError.h"
#include "resources/StringTable.h"

namespace ui {

using automation::FileDialogResult;
using resources::StringId;

std::optional<std::string> ChooseFile(automation::PromptService& prompts,
                                      const communication::FileDialog& dialog) {
    const bool save = dialog.kind == communication::FileDialogKind::kSave;
    const automation::FileDialogRequest request{
        save ? automation::FileDialogKind::kSave : automation::FileDialogKind::kOpen,
        std::string(dialog.defaultExtension), std::string(resources::LoadString(dialog.filter))};
    FileDialogResult result = prompts.AskFileName(request);
    switch (result.outcome) {
        case FileDialogResult::Outcome::kChosen:
            return std::move(result.path);
        case FileDialogResult::Outcome::kFailed:
            prompts.ShowMessage(resources::LoadString(save ? StringId::kSaveDialogError
                                                           : StringId::kLoadDialogError),
                                resources::LoadString(save ? StringId::kSaveDialogErrorCaption
                                                           : StringId::kLoadDialogErrorCaption));
            return std::nullopt;
        case FileDialogResult::Outcome::kCancelled:
            break;
    }
    return std::nullopt;
}

WaitCursor::WaitCursor(automation::PromptService& prompts) : prompts_(&prompts) {
    prompts_->BeginWaitCursor();
}

WaitCursor::~WaitCursor() {
    End();
}

void WaitCursor::End() {
    if (!prompts_) return;
    std::exchange(prompts_, nullptr)->EndWaitCursor();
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
