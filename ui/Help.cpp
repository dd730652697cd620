#include "ui/Help.h"

#include <QString>
#include <QUrl>

#include "resources/DialogTemplates.h"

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

std::string ManualAddress(std::string_view section) {
    QUrl url = QUrl::fromLocalFile(QStringLiteral(K4_MANUAL_DIR "/index.html"));
    if (!section.empty()) {
        url.setFragment(QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())));
    }
    return url.toString().toStdString();
}

}  // namespace ui
