// Where the operator's manual is found: installed beside the program
// (<prefix>/share/doc/vekk4/manual/index.html for <prefix>/bin/k4tool), else in the
// source tree that the program was built from.
#pragma once

#include <QString>
#include <QUrl>

namespace k4tool {

// The manual's index.html as a local file URL; empty when neither exists.
QUrl ManualUrl();

// The manual's section of a tool window: "camera-control", "communication", "about".
QUrl ManualSectionUrl(const QString& anchor);

}  // namespace k4tool
