// The one QApplication of a gui test program, on Qt's offscreen platform.
#pragma once

#include <QApplication>

namespace k4test {

// Creates the application on first use; later calls return the same one.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* application = new QApplication(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("XVekK4"));
        return application;
    }();
    return *app;
}

}  // namespace k4test
