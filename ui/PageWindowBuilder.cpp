#include "ui/PageWindowBuilder.h"

#include <QGuiApplication>
#include <QScreen>

namespace ui {

PageWindow BuildPageWindow(int, QWidget* parent) {
    // The template's controls come with the dialog builder.
    return {new QWidget(parent), {}};
}

QSize PageScreenSize(const QWidget* window) {
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

}  // namespace ui
