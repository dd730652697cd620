/*
 * Derives text and ink colours by comparing and scaling HSL lightness, so they follow the palette.
 * IsDarkPalette makes the decision the other colour functions branch on.
 */
#include "ui/dialog/PaletteColours.h"

#include <algorithm>

namespace ui {
namespace {

// The error red's lightness beside black text; beside white text it is this much
// lighter.
constexpr float kErrorLightnessOnLight = 0.345F;
constexpr float kErrorLightnessSpan = 0.35F;

}  // namespace

// Equal lightness counts as light, because the comparison is strict.
bool IsDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::WindowText).lightnessF();
}

QColor ErrorTextColour(const QPalette& palette) {
    const float text = static_cast<float>(palette.color(QPalette::WindowText).lightnessF());
    // White text has lightness 1, giving 0.345 + 0.35 = 0.695, a light red near #ff6363; dimmer
    // text gives a darker red.
    const float lightness = IsDarkPalette(palette)
                                ? kErrorLightnessOnLight + kErrorLightnessSpan * text
                                : kErrorLightnessOnLight;
    return QColor::fromHslF(0.0F, 1.0F, std::clamp(lightness, 0.0F, 1.0F)).toRgb();
}

QColor ImageInkColour(const QPalette& palette) {
    return IsDarkPalette(palette) ? palette.color(QPalette::ButtonText) : QColor(Qt::black);
}

QColor ImageBlueInkColour(const QPalette& palette) {
    if (!IsDarkPalette(palette)) return QColor(0x00, 0x00, 0x80);
    // The navy of the artwork, as light as the palette's text.
    QColor blue = QColor::fromHslF(2.0F / 3.0F, 1.0F, 0.5F);
    // White button text gives 0.5 + 0.25 = 0.75, roughly #8080ff; the result never falls below the
    // pure blue at 0.5.
    const float text = static_cast<float>(palette.color(QPalette::ButtonText).lightnessF());
    return QColor::fromHslF(blue.hslHueF(), 1.0F, std::clamp(0.5F + 0.25F * text, 0.0F, 1.0F))
        .toRgb();
}

QPalette SampleDarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    // The calls above set a role for all colour groups at once, so the disabled colours must come
    // after them or they would be overwritten.
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    dark.setColor(QPalette::Disabled, QPalette::Base, QColor(53, 53, 53));
    return dark;
}

}  // namespace ui
