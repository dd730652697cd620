#include "ui/dialog/AccessibleActions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

#include "ui/dialog/ListChoice.h"

namespace ui {
namespace {

QAccessible::Role RoleOf(const QAbstractButton& button) {
    if (qobject_cast<const QRadioButton*>(&button)) return QAccessible::RadioButton;
    if (qobject_cast<const QCheckBox*>(&button)) return QAccessible::CheckBox;
    return QAccessible::Button;
}

// A button whose every action is a click.
class ClickingButton final : public QAccessibleWidget {
public:
    explicit ClickingButton(QAbstractButton* button) : QAccessibleWidget(button, RoleOf(*button)) {}

    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        if (!button()->accessibleName().isEmpty()) return button()->accessibleName();
        QString name = button()->text();
        if (auto* tool = qobject_cast<QToolButton*>(button()); tool && tool->defaultAction())
            name = tool->defaultAction()->text();
        // The mnemonic marker is not spoken; "&&" stays one '&'.
        static const QRegularExpression marker(QStringLiteral("&(?!&)"));
        return name.remove(marker);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        if (auto* push = qobject_cast<QPushButton*>(button()))
            state.defaultButton = push->isDefault();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names{QAccessibleActionInterface::pressAction()};
        if (button()->isCheckable()) names << QAccessibleActionInterface::toggleAction();
        return names;
    }

    void doAction(const QString& action) override {
        if (!button()->isEnabled()) return;
        if (action == QAccessibleActionInterface::pressAction() ||
            action == QAccessibleActionInterface::toggleAction()) {
            button()->click();
        }
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

constexpr const char* kClickingActionsProperty = "k4ClickingActions";

// The selection model of a list's popup view. A screen reader selects an entry with a
// plain select; the list and its popup move the selection with setCurrentIndex, and
// adjust it silently when rows come and go. A plain select while the popup is closed
// is therefore the reader's choice.
class ReaderSelectionModel final : public QItemSelectionModel {
public:
    ReaderSelectionModel(QComboBox& list, QAbstractItemModel* model, QObject* parent)
        : QItemSelectionModel(model, parent), list_(list) {}

    void setCurrentIndex(const QModelIndex& index, SelectionFlags command) override {
        const bool wasMoving = moving_;
        moving_ = true;
        QItemSelectionModel::setCurrentIndex(index, command);
        moving_ = wasMoving;
    }

    void select(const QModelIndex& index, SelectionFlags command) override {
        QItemSelectionModel::select(index, command);
        if (moving_ || !command.testFlag(Select) || list_.view()->isVisible()) return;
        if (index.isValid() && index.row() != list_.currentIndex())
            ChooseListEntry(list_, index.row());
    }
    using QItemSelectionModel::select;

private:
    QComboBox& list_;
    bool moving_ = false;
};

QAccessibleInterface* ButtonFactory(const QString&, QObject* object) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button == nullptr || !button->property(kClickingActionsProperty).toBool()) return nullptr;
    return new ClickingButton(button);
}

}  // namespace

void UseClickingActions(QAbstractButton* button) {
    static const bool installed = [] {
        QAccessible::installFactory(ButtonFactory);
        return true;
    }();
    static_cast<void>(installed);
    button->setProperty(kClickingActionsProperty, true);
    // The interface that Qt made as the button was built (setting its text announces
    // it) is Qt's own: it gives way to one that clicks.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    if (accessible != nullptr && dynamic_cast<ClickingButton*>(accessible) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(accessible));
}

void ChooseOnReaderSelection(QComboBox* list) {
    QAbstractItemView* view = list->view();
    auto* selection = new ReaderSelectionModel(*list, view->model(), view);
    view->setSelectionModel(selection);
}

}  // namespace ui
