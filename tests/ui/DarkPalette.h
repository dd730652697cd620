// A dark palette as Fusion's dark themes set it: light text on dark grey, and a
// scope that puts it on the application for one test.
#pragma once

#include <QApplication>
#include <QPalette>

namespace k4test {

inline QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    return dark;
}

class DarkPaletteScope {
public:
    DarkPaletteScope() : saved_(QApplication::palette()) {
        QApplication::setPalette(DarkPalette());
    }
    ~DarkPaletteScope() { QApplication::setPalette(saved_); }
    DarkPaletteScope(const DarkPaletteScope&) = delete;
    DarkPaletteScope& operator=(const DarkPaletteScope&) = delete;

private:
    QPalette saved_;
};

}  // namespace k4test
