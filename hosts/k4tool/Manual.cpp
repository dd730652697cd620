/*
 * Tries the installed manual, then the source tree's, and turns the first that is a file into a
 * clean absolute URL, to which a section adds its anchor.
 */
#include "hosts/k4tool/Manual.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace k4tool {

QUrl ManualUrl() {
    const QString installed = QCoreApplication::applicationDirPath() +
                              QStringLiteral("/../share/doc/vekk4/manual/index.html");
    const QString sourceTree = QStringLiteral(K4TOOL_SOURCE_DIR "/docs/manual/index.html");
    for (const QString& path : {installed, sourceTree}) {
        if (QFileInfo(path).isFile())
            return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    }
    return {};
}

QUrl ManualSectionUrl(const QString& anchor) {
    QUrl url = ManualUrl();
    // A fragment would make an empty URL non-empty, hiding that no manual was found.
    if (!url.isEmpty()) url.setFragment(anchor);
    return url;
}

}  // namespace k4tool
