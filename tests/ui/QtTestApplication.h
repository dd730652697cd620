// The one QApplication of a gui test program (GuiEnvironment.cpp makes it on Qt's
// offscreen platform before the first test and deletes it after the last).
#pragma once

#include <QApplication>
#include <cstdlib>

namespace k4test {

inline QApplication& TestApplication() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) std::abort();  // the program lacks GuiEnvironment.cpp
    QApplication::setApplicationDisplayName(QStringLiteral("XVekK4"));
    return *app;
}

}  // namespace k4test
