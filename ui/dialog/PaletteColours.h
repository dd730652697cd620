// Colours that the windows take from the palette they are drawn in, so that a dark
// palette shows the images, the up-down arrows and error texts as clearly as the
// light one.
#pragma once

#include <QColor>
#include <QPalette>

namespace ui {

// Whether the palette draws light text on a dark window.
bool IsDarkPalette(const QPalette& palette);

// The colour of an error text: a dark red (#b00000) on a light palette, a light red of
// the same hue on a dark one, as far from the window colour as the palette's text.
QColor ErrorTextColour(const QPalette& palette);

// The ink of the images' outlines and dark marks: black on a light palette, the
// palette's button text on a dark one; and the ink of their dark blue marks.
QColor ImageInkColour(const QPalette& palette);
QColor ImageBlueInkColour(const QPalette& palette);

// A dark palette as the dark themes of the Fusion style set it (light text on dark grey),
// for the pictures and the tests that show the windows under one.
QPalette SampleDarkPalette();

}  // namespace ui
