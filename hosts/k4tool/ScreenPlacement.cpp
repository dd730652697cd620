#include "hosts/k4tool/ScreenPlacement.h"

#include <algorithm>
#include <optional>

namespace k4tool {
namespace {

// Room between the tool windows and the main window.
constexpr int kGap = 8;

QRect UnionOf(std::span<const QRect> rects) {
    QRect all;
    for (const QRect& rect : rects)
        all |= rect;
    return all;
}

bool CoversToolbar(const QRect& frame, const QRect& toolbar, std::span<const QRect> toolWindows) {
    const QRect onScreen = toolbar.translated(frame.topLeft());
    return std::any_of(toolWindows.begin(), toolWindows.end(),
                       [&onScreen](const QRect& tool) { return tool.intersects(onScreen); });
}

// The frame at `corner`, as large as `wanted` allows and the screen leaves room for;
// none when not even `minimum` fits there.
std::optional<QRect> FrameAt(QPoint corner, const QSize& wanted, const QSize& minimum,
                             const QRect& available) {
    const int width = std::min(wanted.width(), available.right() - corner.x() + 1);
    const int height = std::min(wanted.height(), available.bottom() - corner.y() + 1);
    if (!available.contains(corner) || width < minimum.width() || height < minimum.height())
        return std::nullopt;
    return QRect(corner, QSize(width, height));
}

}  // namespace

QRect FitInside(const QRect& frame, const QRect& available, const QSize& minimum) {
    QRect fitted = frame;
    fitted.setWidth(std::max(std::min(frame.width(), available.width()), minimum.width()));
    fitted.setHeight(std::max(std::min(frame.height(), available.height()), minimum.height()));
    // Right and bottom edges inside first, then the top left corner, which wins when the
    // minimum is larger than the screen: the title bar stays reachable.
    fitted.moveRight(std::min(fitted.right(), available.right()));
    fitted.moveBottom(std::min(fitted.bottom(), available.bottom()));
    fitted.moveLeft(std::max(fitted.left(), available.left()));
    fitted.moveTop(std::max(fitted.top(), available.top()));
    return fitted;
}

QRect FirstStartFrame(const QRect& available, const QSize& frameSize, const QSize& minimum,
                      const QRect& toolbar, std::span<const QRect> toolWindows) {
    const QRect tools = UnionOf(toolWindows);
    if (tools.isNull()) return FitInside(QRect(available.topLeft(), frameSize), available, minimum);
    const QPoint corners[] = {
        {tools.right() + 1 + kGap, available.top()},
        {available.left(), tools.bottom() + 1 + kGap},
        available.topLeft(),
    };
    for (const QPoint corner : corners) {
        const std::optional<QRect> frame = FrameAt(corner, frameSize, minimum, available);
        if (frame && !CoversToolbar(*frame, toolbar, toolWindows)) return *frame;
    }
    return FitInside(QRect(available.topLeft(), frameSize), available, minimum);
}

}  // namespace k4tool
