#include "ui/Help.h"

#include <QCoreApplication>
#include <QFileInfo>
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

namespace {

// Installed beside the program (<prefix>/share/doc/vekk4/manual for <prefix>/bin), else
// in the source tree that the module was built from.
QString ManualIndex() {
    const QString sourceTree = QStringLiteral(K4_MANUAL_DIR "/index.html");
    if (!QCoreApplication::instance()) return sourceTree;
    const QFileInfo installed(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../share/doc/vekk4/manual/index.html"));
    return installed.isFile() ? installed.canonicalFilePath() : sourceTree;
}

}  // namespace

std::string ManualAddress(std::string_view section) {
    QUrl url = QUrl::fromLocalFile(ManualIndex());
    if (!section.empty()) {
        url.setFragment(QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())));
    }
    return url.toString().toStdString();
}

}  // namespace ui
