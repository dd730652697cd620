// The style of k4tool's windows: what it draws instead of reading pictures by name.
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "hosts/k4tool/ProgramStyle.h"
#include "ui/dialog/PaletteColours.h"

namespace {

// Grabbing the box renders it without showing it. Size, member and title are the same for both
// styles, so a difference between two pictures can come only from the style. The layout and label
// belong to the box and go with it.
QImage GroupBoxPicture(QStyle& style, const QString& title, bool checkable) {
    QGroupBox box(title);
    box.setStyle(&style);
    box.setCheckable(checkable);
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel("Member"));
    box.resize(220, 90);
    return box.grab().toImage();
}

TEST(ProgramStyle, DrawsFusionsGroupBoxFrameAsFusionDoes) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("fusion"));
    k4tool::ProgramStyle style(QStyleFactory::create("fusion"));
    // The title and the check box both take part in how the frame is drawn, so the frame is
    // compared with a title, with neither, and with the check box alone.
    const struct {
        const char* title;
        bool checkable;
    } cases[] = {{"Call a property or method", false}, {"", false}, {"", true}};
    for (const auto& [title, checkable] : cases) {
        SCOPED_TRACE(title);
        EXPECT_EQ(GroupBoxPicture(style, title, checkable),
                  GroupBoxPicture(*fusion, title, checkable));
    }
}

// The colour of the most opaque pixel of `icon` at 16 x 16 under `palette`: the ink
// of its lines, which antialiasing only makes translucent at their edges.
QColor Ink(const QIcon& icon, const QPalette& palette) {
    // The palette is the application's and stays set after the return, so the caller has to put
    // the first one back.
    QGuiApplication::setPalette(palette);
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only a strictly more opaque pixel replaces the ink, so the first of equals wins and
            // an empty picture gives transparent.
            if (pixel.alpha() > ink.alpha()) ink = pixel;
        }
    }
    return ink;
}

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

TEST(ProgramStyle, DrawsTheExtensionArrowsInThePalettesButtonText) {
    k4tool::ProgramStyle style(QStyleFactory::create("fusion"));
    const QPalette light = QApplication::style()->standardPalette();
    const QPalette dark = ui::SampleDarkPalette();
    for (const auto pixmap :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        // One icon serves both palettes: a colour fixed when the icon was made, or kept from the
        // light drawing, would fail under the dark one.
        const QIcon icon = style.standardIcon(pixmap, nullptr, nullptr);
        EXPECT_TRUE(Near(Ink(icon, light), light.color(QPalette::ButtonText)));
        EXPECT_TRUE(Near(Ink(icon, dark), dark.color(QPalette::ButtonText)));
    }
    QGuiApplication::setPalette(light);
}

}  // namespace
