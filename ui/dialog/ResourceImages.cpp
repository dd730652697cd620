#include "ui/dialog/ResourceImages.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>

#include <algorithm>
#include <string_view>

#include "ui/dialog/PaletteColours.h"

// The resource file compiled into the static library registers itself only when asked.
static void InitImageResources() {
    Q_INIT_RESOURCE(images);
}

namespace ui {
namespace {

struct ImageEntry {
    int id;
    std::string_view file;  // under :/k4/images/
    int width;
    int height;
    std::string_view description;
    // Drawn straight on the window's face, so its dark inks follow a dark palette; a
    // picture with a background of its own, and the cursor, keep theirs.
    bool onWindowFace = true;
};

constexpr ImageEntry kImages[] = {
    {kToolboxBitmap, "toolbox.svg", 16, 15, "XVekK4 Control"},
    {kToolBarBitmap, "toolbar.svg", 48, 15, "Tool windows"},
    {kSendingIcon, "sending.svg", 32, 32, "Sending"},
    {kReceivingIcon, "receiving.svg", 32, 32, "Receiving"},
    {kOnlineIcon, "online.svg", 32, 32, "On-line"},
    {kOfflineIcon, "offline.svg", 32, 32, "Off-line"},
    {kCameraFamilyBitmap, "camera-family.svg", 200, 150, "RM-K4 cameras", false},
    {kProgramIcon, "program.svg", 32, 32, "RM-K4 Camera Control Tool"},
    {kSynchronizedIcon, "synchronized.svg", 32, 32, "Synchronized"},
    {kNotSynchronizedIcon, "not-synchronized.svg", 32, 32, "Not Synchronized"},
    {kOpenFolderBitmap, "open-folder.svg", 16, 16, "Open folder"},
    {kDisketteBitmap, "diskette.svg", 16, 16, "Diskette"},
    {kHandCursor, "hand.svg", 32, 32, "Pointing hand", false},
    {kOfflineBarBitmap, "offline-bar.svg", 350, 3, "Off-line"},
    {kOnlineBarBitmap, "online-bar.svg", 350, 3, "On-line"},
    {kErrorBitmap, "error.svg", 18, 18, "Error"},
};

// The tip of the hand's index finger.
constexpr QPoint kHandHotSpot(9, 1);

const ImageEntry* FindImage(int id) {
    const auto* it = std::find_if(std::begin(kImages), std::end(kImages),
                                  [id](const ImageEntry& e) { return e.id == id; });
    return it == std::end(kImages) ? nullptr : it;
}

// Under a dark palette the artwork's dark inks (outlines, marks, the "?") would vanish
// into the dark window: they are drawn in the palette's text colour instead. The
// status colours (red, green, yellow, light blue) stay.
void InkFromPalette(QByteArray& svg, const QPalette& palette) {
    const QByteArray ink = ImageInkColour(palette).name().toLatin1();
    const QByteArray blue = ImageBlueInkColour(palette).name().toLatin1();
    for (const char* dark : {"\"#000000\"", "\"#1c2430\"", "\"#303030\"", "\"#404040\""})
        svg.replace(dark, "\"" + ink + "\"");
    svg.replace("\"#000080\"", "\"" + blue + "\"");
}

qreal ScreenPixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? 1.0 : screen->devicePixelRatio();
}

}  // namespace

QPixmap ResourceImage(int id) {
    const ImageEntry* entry = FindImage(id);
    if (entry == nullptr) return {};
    static const bool registered = [] {
        InitImageResources();
        return true;
    }();
    (void)registered;

    const qreal ratio = ScreenPixelRatio();
    const QPalette palette = QGuiApplication::palette();
    const bool dark = entry->onWindowFace && IsDarkPalette(palette);
    const QString key = QStringLiteral("k4image/%1@%2/%3")
                            .arg(id)
                            .arg(ratio)
                            .arg(dark ? ImageInkColour(palette).name() : QStringLiteral("light"));
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;

    const QSize size(entry->width, entry->height);
    pixmap = QPixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QFile file(QStringLiteral(":/k4/images/") +
               QString::fromLatin1(entry->file.data(), static_cast<qsizetype>(entry->file.size())));
    QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (dark) InkFromPalette(svg, palette);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap StripImage(const QPixmap& strip, int index, QSize imageSize) {
    const qreal ratio = strip.devicePixelRatio();
    // Each edge rounded alone: at a fractional ratio the images still meet without a gap.
    const int left = qRound(index * imageSize.width() * ratio);
    const int right = qRound((index + 1) * imageSize.width() * ratio);
    QPixmap image = strip.copy(left, 0, right - left, qRound(imageSize.height() * ratio));
    image.setDevicePixelRatio(ratio);
    return image;
}

QSize ResourceImageSize(int id) {
    const ImageEntry* entry = FindImage(id);
    return entry == nullptr ? QSize() : QSize(entry->width, entry->height);
}

QIcon ResourceIcon(int id) {
    const QPixmap pixmap = ResourceImage(id);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QCursor ResourceCursor(int id) {
    if (id != kHandCursor) return QCursor(Qt::ArrowCursor);
    return QCursor(ResourceImage(id), kHandHotSpot.x(), kHandHotSpot.y());
}

QString ResourceImageDescription(int id) {
    const ImageEntry* entry = FindImage(id);
    if (entry == nullptr) return {};
    return QString::fromLatin1(entry->description.data(),
                               static_cast<qsizetype>(entry->description.size()));
}

}  // namespace ui
