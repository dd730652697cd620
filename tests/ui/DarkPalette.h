// A dark palette as Fusion's dark themes set it: light text on dark grey, and a
// scope that puts it on the application for one test.
#pragma once

#include <QApplication>
#include <QPalette>

#include "ui/dialog/PaletteColours.h"

namespace k4test {

inline QPalette DarkPalette() {
    return ui::SampleDarkPalette();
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
