// The property frame of our own, as a container shows a control's property pages: the
// pages as tabs, and OK, Cancel and Apply. OK applies every page and closes; Cancel
// closes and applies nothing; Apply applies every page and stays open. Apply is enabled
// while a page has changes. An automation error of a setter goes to the prompt service
// as a message with its text, and the frame stays open.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

#include "platform/automation/ControlBase.h"
#include "platform/automation/PromptService.h"
#include "ui/property/PropertyPage.h"

class QPushButton;
class QTabWidget;

namespace ui {

class PropertyFrame final : public QDialog {
    Q_OBJECT

public:
    // The frame takes the pages, gives each `objects`, and loads them from the objects.
    // `prompts` and the objects must outlive the frame.
    PropertyFrame(const QString& objectName, std::vector<std::unique_ptr<PropertyPage>> pages,
                  std::vector<automation::ControlBase*> objects, automation::PromptService& prompts,
                  QWidget* parent = nullptr);
    ~PropertyFrame() override;

    int pageCount() const;
    PropertyPage* page(int index) const;
    QPushButton* okButton() const noexcept { return ok_; }
    QPushButton* cancelButton() const noexcept { return cancel_; }
    QPushButton* applyButton() const noexcept { return apply_; }

    // Applies every dirty page; false when a setter raised an error (shown already).
    bool Apply();

private:
    void UpdateApplyButton();

    std::vector<PropertyPage*> pages_;  // owned by the tab widget
    automation::PromptService& prompts_;
    QString caption_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};

// The frame for `control` with the pages of its page list, captioned
// "<class name> Properties".
std::unique_ptr<PropertyFrame> CreatePropertyFrame(automation::ControlBase& control,
                                                   automation::PromptService& prompts,
                                                   QWidget* parent = nullptr);

// The host's "Properties" verb: opens the control's property frame and returns when
// the operator closes it.
void ShowPropertyFrame(automation::ControlBase& control, automation::PromptService& prompts,
                       QWidget* parent = nullptr);

}  // namespace ui
