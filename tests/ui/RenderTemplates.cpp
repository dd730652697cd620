// Renders every dialog template and every image of the module to PNG files, so a
// developer can look at them: k4render_templates [--dark] <output directory>; --dark
// draws them under a dark palette.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <string_view>

#include "resources/DialogTemplates.h"
#include "tests/ui/DarkPalette.h"
#include "ui/dialog/DialogBuilder.h"
#include "ui/dialog/ResourceImages.h"

namespace {

// Every image side by side, four times enlarged, on a mid grey that shows transparency.
QPixmap ImageSheet() {
    constexpr int kZoom = 4;
    constexpr int kIds[] = {1, 141, 144, 146, 147, 148, 150, 220, 224, 232, 235, 236, 286};
    // The height leaves room for two rows of 32-pixel images at four times their size, 256 pixels,
    // and 700 more for the gaps and the pictures drawn below the rows.
    QPixmap sheet(900, 2 * 32 * kZoom + 700);
    sheet.fill(QColor(160, 160, 160));
    QPainter painter(&sheet);
    int x = 4;
    int y = 4;
    for (int id : kIds) {
        const QPixmap image = ui::ResourceImage(id);
        // The device-independent size keeps the enlargement the same for an image that holds more
        // pixels for a high-density screen.
        const QSize size = image.deviceIndependentSize().toSize() * kZoom;
        // An image that would cross the right edge starts a new row. A 32-pixel image takes 128
        // pixels and a gap of 8, so six fit from x = 4 and a seventh, at 820, would end at 948 and
        // wraps.
        if (x + size.width() > sheet.width()) {
            x = 4;
            y += 32 * kZoom + 8;
        }
        painter.drawPixmap(QRect(QPoint(x, y), size), image);
        x += size.width() + 8;
    }
    // Moves below the last row, whichever that is; the three pictures that follow are placed
    // relative to it.
    y += 32 * kZoom + 8;
    painter.drawPixmap(QRect(QPoint(4, y), QSize(400, 300)), ui::ResourceImage(149));
    painter.drawPixmap(4, y + 310, ui::ResourceImage(283));
    painter.drawPixmap(4, y + 320, ui::ResourceImage(285));
    return sheet;
}

}  // namespace

// Exit status 2 means wrong arguments and 1 a directory or file that could not be written.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool dark = argc == 3 && std::string_view(argv[1]) == "--dark";
    if (argc != 2 && !dark) {
        std::fprintf(stderr, "usage: k4render_templates [--dark] <output directory>\n");
        return 2;
    }
    // The palette has to be in place before the first dialog is built and the first image is
    // drawn.
    if (dark) QApplication::setPalette(k4test::DarkPalette());
    // The directory is the last argument in both accepted forms.
    const char* directory = argv[argc - 1];
    const QDir out(QString::fromLocal8Bit(directory));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", directory);
        return 1;
    }
    for (const resources::DialogTemplate& dialog : resources::DialogTemplates()) {
        std::unique_ptr<ui::DialogWidget> widget(ui::BuildDialog(dialog.id));
        const QString path = out.filePath(QStringLiteral("template-%1.png").arg(dialog.id));
        // Grabbing renders the widget into a pixmap without showing it on a screen.
        if (!widget->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    const QString sheet = out.filePath(QStringLiteral("images.png"));
    if (!ImageSheet().save(sheet)) return 1;
    std::printf("%s\n", qPrintable(sheet));
    return 0;
}
