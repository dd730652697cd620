#include "hosts/k4tool/ProgramStyle.h"

#include <qdrawutil.h>

#include <algorithm>

#include <QApplication>
#include <QGroupBox>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace k4tool {
namespace {

// The extension button's double arrow, pointing along its toolbar: right for a
// horizontal one, down for a vertical one.
class ExtensionArrowsEngine final : public QIconEngine {
public:
    explicit ExtensionArrowsEngine(Qt::Orientation toolbar) : toolbar_(toolbar) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const QPalette palette = QGuiApplication::palette();
        const QPalette::ColorGroup group =
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const qreal side = std::min(rect.width(), rect.height());
        QPen pen(palette.color(group, QPalette::ButtonText), std::max<qreal>(1.0, side / 10.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        QPainterPath arrows;
        // Two chevrons in the unit square, pointing right.
        for (const qreal left : {0.28, 0.52}) {
            arrows.moveTo(left, 0.3);
            arrows.lineTo(left + 0.2, 0.5);
            arrows.lineTo(left, 0.7);
        }
        QTransform toRect;
        toRect.translate(rect.center().x() + 0.5 - side / 2, rect.center().y() + 0.5 - side / 2);
        toRect.scale(side, side);
        if (toolbar_ == Qt::Vertical) toRect = QTransform(0, 1, 1, 0, 0, 0) * toRect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        painter->drawPath(toRect.map(arrows));
        painter->restore();
    }

    // Qt's own would paint on a pixmap that it never cleared.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new ExtensionArrowsEngine(toolbar_); }

private:
    Qt::Orientation toolbar_;
};

// Fusion's frame of a group box, from Fusion's own picture read as the PNG it is: read by
// its name only, it would have Qt load every image-format plugin to ask which reads it.
// Null when this Qt has no such picture.
const QPixmap& FusionGroupBoxPicture() {
    static const QPixmap picture = [] {
        QImageReader reader(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
            "png");
        reader.setAutoDetectImageFormat(false);
        return QPixmap::fromImage(reader.read());
    }();
    return picture;
}

// Fusion's frame below the title (its line, or the check box's when that is taller)
// and Fusion's margin above the frame.
constexpr int kFusionGroupBoxTopMargin = 3;
constexpr QMargins kFusionGroupBoxPictureBorders(6, 6, 6, 6);

void DrawFusionGroupBoxFrame(const QStyle& style, const QStyleOption& option,
                             const QPixmap& picture, QPainter& painter, const QWidget* widget) {
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const bool titled = !box || box->isCheckable() || !box->title().isEmpty();
    const int titleHeight =
        titled ? std::max(style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, widget),
                          option.fontMetrics.height())
               : 0;
    const QRect frame = option.rect.adjusted(0, titleHeight + kFusionGroupBoxTopMargin, 0, 0);
    qDrawBorderPixmap(&painter, frame, kFusionGroupBoxPictureBorders, picture);
}

}  // namespace

ProgramStyle::ProgramStyle(QStyle* base)
    : QProxyStyle(base),
      overFusion_(base->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0) {}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const {
    switch (standardIcon) {
        case SP_ToolBarHorizontalExtensionButton:
            return QIcon(new ExtensionArrowsEngine(Qt::Horizontal));
        case SP_ToolBarVerticalExtensionButton:
            return QIcon(new ExtensionArrowsEngine(Qt::Vertical));
        default:
            return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameGroupBox && overFusion_ && option && painter &&
        !FusionGroupBoxPicture().isNull()) {
        DrawFusionGroupBoxFrame(*this, *option, FusionGroupBoxPicture(), *painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void UseProgramStyle() {
    // A second instance of the style Qt chose: the application owns its own.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new ProgramStyle(base));
}

}  // namespace k4tool
