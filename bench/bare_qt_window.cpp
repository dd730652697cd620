// The yardstick of k4tool's start: a bare Qt Widgets program that shows one window,
// prints "shown" once the window is exposed, and quits.
#include <QApplication>
#include <QLabel>

#include "hosts/k4tool/QuitWhenShown.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel window("A bare window");
    window.resize(860, 600);
    window.show();
    k4tool::QuitWhenShown(window);
    return QApplication::exec();
}
