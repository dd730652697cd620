// Property pages as a container's property frame shows them: a page built from its
// dialog template edits properties of the control objects it is given, through Invoke
// only, by a data exchange that runs in both directions.
//
// The exchange of a check box, in the page's DoDataExchange:
//   exchange.PropertyCheck(id, field, "ShowAboutWnd");  // property <-> field
//   exchange.Check(id, field);                          // field <-> check box
//   ...
//   exchange.PostProcessing();                          // the closing step
// Loading, the field takes the property's value and the box shows the field. Saving,
// the box's state goes into the field, and the closing step puts the property of every
// control the operator changed since the last apply, on every object, in the order of
// the exchange; unchanged controls put nothing.
#pragma once

#include <QString>
#include <QWidget>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/ControlBase.h"
#include "ui/dialog/DialogBuilder.h"

namespace ui {

class PropertyExchange {
public:
    enum class Direction { kLoad, kSave };

    PropertyExchange(Direction direction, const std::vector<automation::ControlBase*>& objects,
                     const std::set<int>& changedControls, DialogWidget& dialog);

    bool saving() const noexcept { return direction_ == Direction::kSave; }

    // Property and field (the platform's DDP_Check). Loading reads the property of the
    // first object; saving records the property for the closing step.
    void PropertyCheck(int controlId, bool& field, std::string_view property);
    // Field and check box (DDX_Check).
    void Check(int controlId, bool& field);
    // The closing step (DDP_PostProcessing). Throws automation::AutomationError from a
    // setter; the properties before it are put.
    void PostProcessing();

private:
    struct PendingPut {
        int controlId;
        const bool* field;
        std::string property;
    };

    Direction direction_;
    const std::vector<automation::ControlBase*>& objects_;
    const std::set<int>& changedControls_;
    DialogWidget& dialog_;
    std::vector<PendingPut> pending_;
};

class PropertyPage : public QWidget {
    Q_OBJECT

public:
    // A page on dialog template `templateId`, or an empty page for 0.
    PropertyPage(QString caption, int templateId, QWidget* parent = nullptr);
    ~PropertyPage() override;

    const QString& caption() const noexcept { return caption_; }
    // The page's dialog; nullptr for an empty page.
    DialogWidget* dialog() const noexcept { return dialog_; }

    // The control objects the page edits; they must outlive the page.
    void SetObjects(std::vector<automation::ControlBase*> objects);

    // The fields and controls from the objects' properties; the page is clean after.
    void UpdateFromObjects();
    // The controls into the fields, and the changed properties into the objects; the
    // page is clean after. Throws automation::AutomationError from a setter, and stays
    // dirty then.
    void ApplyToObjects();

    // Whether the operator changed a control since the last load or apply.
    bool IsDirty() const noexcept { return !changedControls_.empty(); }

Q_SIGNALS:
    void DirtyChanged(bool dirty);

protected:
    // The page's exchange of its fields; the base exchanges nothing.
    virtual void DoDataExchange(PropertyExchange& exchange);

private:
    void RunExchange(PropertyExchange::Direction direction);
    void MarkChanged(int controlId);
    void SetClean();

    QString caption_;
    DialogWidget* dialog_ = nullptr;  // owned as a child
    std::vector<automation::ControlBase*> objects_;
    std::set<int> changedControls_;
};

}  // namespace ui
