#include "hosts/k4tool/WrappingLabel.h"

#include <algorithm>

#include <QResizeEvent>

namespace k4tool {

WrappingLabel::WrappingLabel(QWidget* parent, int minimumLines)
    : QLabel(parent), minimumLines_(minimumLines) {
    setWordWrap(true);
    // Ignored widths: a long text (a member's help, a camera's reply) wraps in the room
    // the panel has and never widens the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize WrappingLabel::minimumSizeHint() const {
    const int floor = minimumLines_ * fontMetrics().height() + 2 * margin();
    // Before the first layout the label has no width of its own yet.
    const int text = width() > 0 ? heightForWidth(width()) : 0;
    return {0, std::max(floor, text)};
}

void WrappingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Another width, another height of the text: the layouts ask again.
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

}  // namespace k4tool
