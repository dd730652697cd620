#include "ui/MessageHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <memory>

namespace ui {
namespace {

constexpr const char* kDialogRootProperty = "k4ControlDialog";

// The dialog of the control that `widget` lies in, or null.
QWidget* ControlDialogOf(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(kDialogRootProperty).toBool()) return widget;
    }
    return nullptr;
}

// The next widget that takes the focus by Tab inside `dialog`, after (or with
// `backwards`, before) `from`; null when there is none.
QWidget* NextTabStop(QWidget* dialog, QWidget* from, bool backwards) {
    QWidget* candidate = from;
    for (;;) {
        candidate = backwards ? candidate->previousInFocusChain() : candidate->nextInFocusChain();
        if (!candidate || candidate == from) return nullptr;
        if (candidate != dialog && !dialog->isAncestorOf(candidate)) continue;
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isVisibleTo(dialog) &&
            candidate->isEnabled()) {
            return candidate;
        }
    }
}

class DialogKeyFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return false;
        }
        auto& key = static_cast<QKeyEvent&>(*event);
        if (!IsDialogKey(key)) return false;
        QWidget* dialog = ControlDialogOf(watched);
        if (!dialog) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed before the host's shortcuts see it: the key goes to the dialog.
            event->accept();
            return true;
        }
        if (key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) return false;
        auto* from = static_cast<QWidget*>(watched);
        const bool backwards =
            key.key() == Qt::Key_Backtab || key.modifiers().testFlag(Qt::ShiftModifier);
        if (QWidget* next = NextTabStop(dialog, from, backwards)) {
            next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        // Handled here either way, so it never travels on into the host.
        return true;
    }
};

struct ThreadHook {
    int installs = 0;
    std::unique_ptr<DialogKeyFilter> filter;
};
thread_local ThreadHook threadHook;

}  // namespace

bool IsDialogKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::NoModifier) return false;
    switch (key.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        default:
            return false;
    }
}

void MarkControlDialog(QWidget* root) {
    root->setProperty(kDialogRootProperty, true);
}

void MessageHook::Install() {
    if (threadHook.installs++ > 0) return;
    threadHook.filter = std::make_unique<DialogKeyFilter>();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(threadHook.filter.get());
    }
}

void MessageHook::Remove() {
    if (threadHook.installs == 0 || --threadHook.installs > 0) return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(threadHook.filter.get());
    }
    threadHook.filter.reset();
}

bool MessageHook::IsInstalled() {
    return threadHook.filter != nullptr;
}

}  // namespace ui
