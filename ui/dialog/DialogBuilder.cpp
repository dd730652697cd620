#include "ui/dialog/DialogBuilder.h"

#include <QButtonGroup>
#include <QFont>
#include <QStyle>

#include <stdexcept>

#include "ui/dialog/UpDownControl.h"

namespace ui {
namespace {

const resources::DialogTemplate& TemplateById(int templateId) {
    const resources::DialogTemplate* dialog = resources::FindDialogTemplate(templateId);
    if (dialog == nullptr) {
        throw std::invalid_argument("no dialog template " + std::to_string(templateId));
    }
    return *dialog;
}

}  // namespace

QRect DialogUnitsToPixels(const resources::DialogRect&) {
    return {};
}
QSize DialogUnitsToPixels(int, int) {
    return {};
}
QFont DialogFont() {
    return {};
}
QStyle* DialogStyle() {
    return nullptr;
}
int ComboBoxHeight() {
    return 0;
}
int UpDownWidth() {
    return 0;
}

DialogWidget::DialogWidget(int templateId, QWidget* parent)
    : DialogWidget(TemplateById(templateId), parent) {}
DialogWidget::DialogWidget(const resources::DialogTemplate& dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {}
DialogWidget::~DialogWidget() = default;
QWidget* DialogWidget::Control(int) const {
    return nullptr;
}
UpDownControl* DialogWidget::UpDown(int id) const {
    return ControlAs<UpDownControl>(id);
}
QButtonGroup* DialogWidget::RadioGroup(int) const {
    return nullptr;
}
int DialogWidget::RadioGroupIndex(int) const {
    return -1;
}
void DialogWidget::SetRadioGroupIndex(int, int) {}
void DialogWidget::SetControlImage(int, int) {}
int DialogWidget::AddString(int, const QString&) {
    return -1;
}

std::unique_ptr<DialogWidget> BuildDialog(int templateId, QWidget* parent) {
    return std::make_unique<DialogWidget>(templateId, parent);
}

}  // namespace ui
