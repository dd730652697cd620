/*
 * Checks the images, icons and cursors that are looked up by resource id, mostly by reading single
 * pixels of the result, and the colour chosen for error text. The lookups run under the
 * application's current palette, so one test swaps in a dark palette for a limited scope and then
 * verifies that the light result returns. Cutting one image out of a strip is tested on a strip
 * painted here, so that its pixel ratio can be varied. Pixmaps need a QGuiApplication, which must
 * exist before the first of these tests runs.
 */
#include "ui/dialog/ResourceImages.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include "tests/ui/DarkPalette.h"
#include "ui/dialog/PaletteColours.h"

namespace {

TEST(ResourceImages, EveryImageHasItsSizeAndADescription) {
    struct Case {
        int id;
        QSize size;
    };
    const Case cases[] = {
        {ui::kToolboxBitmap, {16, 15}},        {ui::kToolBarBitmap, {48, 15}},
        {ui::kSendingIcon, {32, 32}},          {ui::kReceivingIcon, {32, 32}},
        {ui::kOnlineIcon, {32, 32}},           {ui::kOfflineIcon, {32, 32}},
        {ui::kCameraFamilyBitmap, {200, 150}}, {ui::kProgramIcon, {32, 32}},
        {ui::kSynchronizedIcon, {32, 32}},     {ui::kNotSynchronizedIcon, {32, 32}},
        {ui::kOpenFolderBitmap, {16, 16}},     {ui::kDisketteBitmap, {16, 16}},
        {ui::kOfflineBarBitmap, {350, 3}},     {ui::kOnlineBarBitmap, {350, 3}},
        {ui::kErrorBitmap, {18, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QPixmap image = ui::ResourceImage(c.id);
        // Stops the test at a null image, whose size would say nothing useful.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.deviceIndependentSize().toSize(), c.size);
        EXPECT_FALSE(ui::ResourceImageDescription(c.id).isEmpty());
        EXPECT_FALSE(ui::ResourceIcon(c.id).isNull());
    }
    // An id that belongs to no image gives a null pixmap and an empty description, not an error.
    EXPECT_TRUE(ui::ResourceImage(4711).isNull());
    EXPECT_TRUE(ui::ResourceImageDescription(4711).isEmpty());
}

TEST(ResourceImages, StatusBarsAreSolidRedAndGreen) {
    const QImage red = ui::ResourceImage(ui::kOfflineBarBitmap).toImage();
    const QImage green = ui::ResourceImage(ui::kOnlineBarBitmap).toImage();
    // Two opposite corners and the middle of the 350 by 3 bar stand for its whole area. The limits
    // leave room for different shades, but the alpha must be fully opaque.
    for (const QPoint p : {QPoint(0, 0), QPoint(175, 1), QPoint(349, 2)}) {
        const QColor r = red.pixelColor(p);
        const QColor g = green.pixelColor(p);
        EXPECT_TRUE(r.red() > 200 && r.green() < 50 && r.blue() < 50 && r.alpha() == 255);
        EXPECT_TRUE(g.green() > 150 && g.red() < 50 && g.blue() < 50 && g.alpha() == 255);
    }
}

TEST(ResourceImages, ToolBarShowsTheButtonFaceAroundItsImages) {
    const QImage strip = ui::ResourceImage(ui::kToolBarBitmap).toImage();
    // These are the two bottom corners of the 48 by 15 strip; alpha 0 there lets the button face
    // show through. The coordinates count the image's own pixels, so they hold for a strip at
    // ratio 1.
    EXPECT_EQ(strip.pixelColor(0, 14).alpha(), 0);
    EXPECT_EQ(strip.pixelColor(47, 14).alpha(), 0);
    // Each of the three buttons draws something.
    for (int button = 0; button < 3; ++button) {
        // Each button owns 16 columns, so button 1 covers x = 16 to 31. More than 20 of its 240
        // pixels must be at least partly opaque, which an empty or shifted image would miss.
        int drawn = 0;
        for (int y = 0; y < 15; ++y) {
            for (int x = 16 * button; x < 16 * button + 16; ++x)
                drawn += strip.pixelColor(x, y).alpha() > 0;
        }
        EXPECT_GT(drawn, 20) << button;
    }
}

// A strip drawn for a high-density screen holds its images at its ratio: each cut is one
// whole image, at the strip's ratio, whatever the ratio.
TEST(ResourceImages, StripImagesAreWholeImagesAtTheStripsRatio) {
    const QSize imageSize(16, 15);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        // The pixmap is created in device pixels and only then given its ratio, so the painter
        // below can work in logical coordinates. At 1.25 the strip is 60 by 19 pixels, as 18.75
        // rounds up.
        QPixmap strip(QSize(3 * imageSize.width(), imageSize.height()) * ratio);
        strip.setDevicePixelRatio(ratio);
        {
            // The inner scope ends the painter before the strip is read.
            QPainter painter(&strip);
            for (int i = 0; i < 3; ++i)
                painter.fillRect(QRect(QPoint(i * imageSize.width(), 0), imageSize), colours[i]);
        }
        for (int i = 0; i < 3; ++i) {
            const QPixmap cut = ui::StripImage(strip, i, imageSize);
            EXPECT_EQ(cut.devicePixelRatio(), ratio);
            // The expected size is rounded in the same way as the strip's: at 1.25 one image is 20
            // by 19 pixels, at 2.0 it is 32 by 30.
            EXPECT_EQ(cut.size(), (QSizeF(imageSize) * ratio).toSize());
            const QImage image = cut.toImage();
            // Inside its edges (which a fractional ratio may share with the next image).
            int foreign = 0;
            // Leaves out a border of one pixel on each side; every other pixel must have exactly
            // the colour painted for this image, so a cut that is shifted further or scaled over a
            // neighbour is noticed.
            for (int y = 1; y < image.height() - 1; ++y) {
                for (int x = 1; x < image.width() - 1; ++x)
                    foreign += image.pixelColor(x, y) != colours[i];
            }
            EXPECT_EQ(foreign, 0) << "image " << i;
        }
    }
}

TEST(ResourceImages, HandCursorPointsWithItsFingertip) {
    const QCursor hand = ui::ResourceCursor(ui::kHandCursor);
    EXPECT_EQ(hand.shape(), Qt::BitmapCursor);
    const QImage image = hand.pixmap().toImage();
    // The hot spot is the pixel that counts as the pointer's position, so it has to lie on a drawn
    // part of the hand and not on transparent ground.
    EXPECT_GT(image.pixelColor(hand.hotSpot()).alpha(), 0);
    // An unknown id falls back to the ordinary arrow.
    EXPECT_EQ(ui::ResourceCursor(4711).shape(), Qt::ArrowCursor);
}

// Under a dark palette the artwork's dark inks take the palette's text colour, so the
// "?" of the About button stays visible; the status colours stay as they are.
TEST(ResourceImages, DarkInksFollowADarkPalette) {
    // Lies in the third button, which covers x = 32 to 47. The same pixel is read before, during
    // and after the dark palette.
    const QPoint questionMarkDot(40, 12);
    const QColor lightInk =
        ui::ResourceImage(ui::kToolBarBitmap).toImage().pixelColor(questionMarkDot);
    EXPECT_LT(lightInk.lightnessF(), 0.3);
    {
        // The dark palette lasts as long as this object, so the block's end brings the former one
        // back.
        const k4test::DarkPaletteScope dark;
        const QImage strip = ui::ResourceImage(ui::kToolBarBitmap).toImage();
        EXPECT_GT(strip.pixelColor(questionMarkDot).lightnessF(), 0.6);
        const QColor red = ui::ResourceImage(ui::kOfflineBarBitmap).toImage().pixelColor(0, 0);
        EXPECT_TRUE(red.red() > 200 && red.green() < 50) << "status colours stay";
    }
    // The light ink must return exactly, which would fail if an image drawn under the dark palette
    // were handed out again.
    EXPECT_EQ(ui::ResourceImage(ui::kToolBarBitmap).toImage().pixelColor(questionMarkDot),
              lightInk);
}

TEST(PaletteColours, ErrorTextIsDarkRedOnLightAndLightRedOnDark) {
    QPalette light;
    // Window and text colours are set explicitly, so the result does not depend on the palette the
    // application happens to have.
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, Qt::black);
    EXPECT_EQ(ui::ErrorTextColour(light).name(), "#b00000");
    const QColor onDark = ui::ErrorTextColour(k4test::DarkPalette());
    // Hue 0 is red; a grey or white would give -1, so this also rules out a colourless text.
    EXPECT_EQ(onDark.hslHue(), 0);
    EXPECT_GT(onDark.lightnessF(), 0.6);
}

}  // namespace
