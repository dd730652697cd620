#include "ui/MessageHook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "ui/dialog/DialogBuilder.h"
#include "ui/dialog/ListChoice.h"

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

// Enter in a dialog: its enabled default button, when it has one, is clicked. A
// button with the focus takes Enter itself.
bool ClickDefaultButton(QWidget* focus) {
    if (qobject_cast<QAbstractButton*>(focus)) return false;
    for (QWidget* dialog = focus; dialog; dialog = dialog->parentWidget()) {
        if (!qobject_cast<DialogWidget*>(dialog)) continue;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isEnabled() && button->isVisibleTo(dialog)) {
                button->click();
                return true;
            }
        }
        return false;
    }
    return false;
}

// The drop-down list whose open popup `object` lies in, or null.
QComboBox* OpenListOf(QObject* object) {
    for (auto* widget = qobject_cast<QWidget*>(object); widget; widget = widget->parentWidget()) {
        auto* list = qobject_cast<QComboBox*>(widget);
        if (list && list->view() && list->view()->isVisible() && widget != object) return list;
    }
    return nullptr;
}

bool IsPickKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier &&
           (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter ||
            key.key() == Qt::Key_Space);
}

class DialogKeyFilter final : public QObject {
public:
    explicit DialogKeyFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return false;
        }
        auto& key = static_cast<QKeyEvent&>(*event);
        QWidget* dialog = ControlDialogOf(watched);
        if (!dialog) return false;
        // An open list's own keys come first.
        if (QComboBox* list = OpenListOf(watched); list && IsPickKey(key)) {
            event->accept();
            // Enter or Space: the highlighted entry is chosen, as a click on it chooses
            // it; one that cannot be chosen leaves the list open.
            if (event->type() == QEvent::KeyPress)
                ChooseListEntry(*list, list->view()->currentIndex().row());
            return true;
        }
        if (!IsDialogKey(key)) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed before the host's shortcuts see it: the key goes to the dialog.
            event->accept();
            return true;
        }
        if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
            return ClickDefaultButton(static_cast<QWidget*>(watched));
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
    // Owned by the application object, so that it never outlives it.
    QPointer<DialogKeyFilter> filter;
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
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    threadHook.filter = new DialogKeyFilter(app);
    app->installEventFilter(threadHook.filter);
}

void MessageHook::Remove() {
    if (threadHook.installs == 0 || --threadHook.installs > 0) return;
    delete threadHook.filter.data();  // an object being deleted leaves the filter list
    threadHook.filter = nullptr;
}

bool MessageHook::IsInstalled() {
    return threadHook.filter != nullptr;
}

}  // namespace ui
