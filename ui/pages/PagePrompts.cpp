/*
 * Translates a page's dialog description into the prompt service's request: save or open is mapped
 * between the two enums, the filter is loaded as text, and the service's answer is returned
 * unchanged.
 */
#include "ui/pages/PagePrompts.h"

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

}  // namespace ui
