#include "ui/Help.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <system_error>

#include "control/XVekK4TypeLib.h"
#include "resources/DialogTemplates.h"
#include "ui/ModuleFile.h"

namespace ui {

std::string_view HelpSectionOf(int templateId) {
    switch (templateId) {
        case resources::kCameraControlPageTemplate:
            return kCameraControlHelpSection;
        case resources::kCommunicationPageTemplate:
            return kCommunicationHelpSection;
        case resources::kAboutPageTemplate:
            return kAboutHelpSection;
        default:
            return {};
    }
}

std::filesystem::path ManualIndexFor(const std::filesystem::path& moduleFile) {
    const auto installedFrom = [&moduleFile](const char* relative) {
        return (moduleFile.parent_path() / relative / "index.html").lexically_normal();
    };
    const std::filesystem::path installed = installedFrom(K4_MANUAL_FROM_MODULE);
    std::error_code error;
    for (const std::filesystem::path& candidate :
         {installed, installedFrom(K4_MANUAL_FROM_PROGRAM)}) {
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    const std::filesystem::path buildTree(K4_BUILD_DIR);
    const auto [end, rest] = std::ranges::mismatch(buildTree, moduleFile);
    if (end == buildTree.end()) return std::filesystem::path(K4_MANUAL_DIR) / "index.html";
    return installed;
}

std::filesystem::path ManualIndex() {
    return ManualIndexFor(OwnModuleFile());
}

std::string ManualAddress(std::string_view section) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(ManualIndex().string()));
    if (!section.empty()) {
        url.setFragment(QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())));
    }
    return url.toString().toStdString();
}

std::string NoProgramText(std::string_view document) {
    return "No program is set to open \"" + std::string(document) + "\".";
}

void OpenManual(automation::DesktopService& desktop, automation::PromptService& prompts,
                std::string_view section) {
    if (!desktop.OpenAddress(ManualAddress(section)))
        prompts.ShowMessage(NoProgramText(ManualIndex().string()), xvekk4::kModuleName);
}

void OpenHelpDocument(automation::DesktopService& desktop, automation::PromptService& prompts,
                      const std::filesystem::path& document) {
    if (!desktop.OpenDocument(document.string()))
        prompts.ShowMessage(NoProgramText(document.string()), xvekk4::kModuleName);
}

}  // namespace ui
