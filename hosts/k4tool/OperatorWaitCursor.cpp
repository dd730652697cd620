#include "hosts/k4tool/OperatorWaitCursor.h"

#include <utility>

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace k4tool {
namespace {

bool IsOperatorStep(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            return true;
        default:
            return false;
    }
}

}  // namespace

OperatorWaitCursor::OperatorWaitCursor(WidgetTest mayTalkToCamera, QObject* parent)
    : QObject(parent), mayTalkToCamera_(std::move(mayTalkToCamera)) {
    QCoreApplication::instance()->installEventFilter(this);
}

OperatorWaitCursor::~OperatorWaitCursor() {
    End();
}

void OperatorWaitCursor::Begin() {
    if (shown_) return;
    shown_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A zero timer runs once the step has returned to the event loop (or inside the
    // loop of a message box it opens, which should not show the wait cursor either).
    QTimer::singleShot(0, this, [this] { End(); });
}

void OperatorWaitCursor::End() {
    if (!shown_) return;
    shown_ = false;
    QGuiApplication::restoreOverrideCursor();
}

bool OperatorWaitCursor::eventFilter(QObject* watched, QEvent* event) {
    if (IsOperatorStep(event->type()) && watched->isWidgetType() &&
        mayTalkToCamera_(*static_cast<QWidget*>(watched)))
        Begin();
    return false;
}

}  // namespace k4tool
