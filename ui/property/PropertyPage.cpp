/*
 * Moves values between control objects, a page's fields and its buttons, with one DoDataExchange
 * serving both loading and saving. RunExchange makes a PropertyExchange for a single pass, and its
 * direction decides which way the calls copy. Clicks collect control ids in changedControls_,
 * which both makes the page dirty and selects the properties to put. The set is therefore cleared
 * only after the pass.
 */
#include "ui/property/PropertyPage.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/automation/Variant.h"

namespace ui {

PropertyExchange::PropertyExchange(Direction direction,
                                   const std::vector<automation::ControlBase*>& objects,
                                   const std::set<int>& changedControls, DialogWidget& dialog)
    : direction_(direction),
      objects_(objects),
      changedControls_(changedControls),
      dialog_(dialog) {}

void PropertyExchange::PropertyCheck(int controlId, bool& field, std::string_view property) {
    if (saving()) {
        // Keeps the field's address, not its value, because Check fills the field later in the
        // pass. The field must live until PostProcessing.
        pending_.push_back({controlId, &field, std::string(property)});
    } else if (!objects_.empty()) {
        field = objects_.front()->Invoke(property, automation::InvokeKind::kPropertyGet).ToBool();
    }
}

void PropertyExchange::Check(int controlId, bool& field) {
    auto* box = dialog_.ControlAs<QAbstractButton>(controlId);
    if (!box) return;
    if (saving()) {
        field = box->isChecked();
    } else {
        // setChecked does not emit clicked, so loading a value does not mark the control changed.
        box->setChecked(field);
    }
}

void PropertyExchange::PostProcessing() {
    if (!saving()) return;
    for (const PendingPut& put : pending_) {
        // With controls 10 and 11 exchanged, only 11 clicked and two objects, this makes two puts,
        // both for 11.
        if (!changedControls_.contains(put.controlId)) continue;
        for (automation::ControlBase* object : objects_) {
            object->Invoke(put.property, automation::InvokeKind::kPropertyPut,
                           {automation::Variant(*put.field)});
        }
    }
    pending_.clear();
}

PropertyPage::PropertyPage(QString caption, int templateId, QWidget* parent)
    : QWidget(parent), caption_(std::move(caption)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty page has no dialog and no buttons, so it never turns dirty and RunExchange skips
    // it.
    if (templateId == 0) return;
    dialog_ = new DialogWidget(templateId, this);
    layout->addWidget(dialog_);
    setFixedSize(dialog_->size());
    // Every button the operator clicks marks its control changed, as the platform's
    // page does on a control's notification.
    const auto& controls = dialog_->Template().controls;
    const std::vector<QWidget*>& widgets = dialog_->Controls();
    // Template entries and widgets are paired by index, which is how a widget gets its control id.
    for (std::size_t i = 0; i < controls.size() && i < widgets.size(); ++i) {
        auto* button = qobject_cast<QAbstractButton*>(widgets[i]);
        if (!button) continue;
        const int id = controls[i].id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { MarkChanged(id); });
    }
}

PropertyPage::~PropertyPage() = default;

void PropertyPage::SetObjects(std::vector<automation::ControlBase*> objects) {
    objects_ = std::move(objects);
}

void PropertyPage::UpdateFromObjects() {
    RunExchange(PropertyExchange::Direction::kLoad);
    SetClean();
}

void PropertyPage::ApplyToObjects() {
    // If a setter throws, SetClean is not reached and the changed ids remain, so the next apply
    // puts them all again, including those that had succeeded.
    RunExchange(PropertyExchange::Direction::kSave);
    SetClean();
}

void PropertyPage::DoDataExchange(PropertyExchange& exchange) {
    static_cast<void>(exchange);
}

void PropertyPage::RunExchange(PropertyExchange::Direction direction) {
    if (!dialog_) return;
    PropertyExchange exchange(direction, objects_, changedControls_, *dialog_);
    DoDataExchange(exchange);
}

void PropertyPage::MarkChanged(int controlId) {
    // Read before the insert, so only the first click on a clean page emits the signal. Clicking a
    // box twice restores its state but leaves the page dirty.
    const bool wasDirty = IsDirty();
    changedControls_.insert(controlId);
    if (!wasDirty) Q_EMIT DirtyChanged(true);
}

void PropertyPage::SetClean() {
    const bool wasDirty = IsDirty();
    changedControls_.clear();
    // Emitted after the clear, because the frame's slot reads IsDirty again.
    if (wasDirty) Q_EMIT DirtyChanged(false);
}

}  // namespace ui
