/*
 * Builds a row of checkable icon buttons and the dialog panel that holds it. A click leaves
 * through the handler given at construction as a command number. The check state comes back
 * separately through SetButtonChecked, which does not call the handler again, since setChecked
 * emits toggled and the handler is connected to triggered. The panel stretches the toolbar to its
 * own width on each resize and takes F1 before the dialog's own key handling.
 */
#include "ui/CToolBarPanel.h"

#include <QAbstractButton>

#include <QAction>
#include <QKeyEvent>
#include <QResizeEvent>
#include <string_view>

#include "control/CXVekCamCtrl.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "ui/Help.h"
#include "ui/MessageHook.h"
#include "ui/dialog/AccessibleActions.h"
#include "ui/dialog/ResourceImages.h"

namespace ui {
namespace {

// Runs parallel to xvekk4::kToolWindowCommands: entry i is the tooltip source of command i, so the
// two must keep the same order.
constexpr resources::StringId kCommandTexts[] = {resources::StringId::kCameraControlCommand,
                                                 resources::StringId::kCommunicationCommand,
                                                 resources::StringId::kAboutCommand};
constexpr QSize kButtonImageSize{16, 15};

// A command's tooltip: its string-table text up to the first line feed.
QString TooltipOf(resources::StringId command) {
    const std::string_view text = resources::LoadString(command);
    // "Open\nDetails" gives "Open"; without a line feed find returns npos and substr keeps the
    // whole text.
    const std::string_view tip = text.substr(0, text.find('\n'));
    return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
}

}  // namespace

CTipToolBar::CTipToolBar(CommandHandler onCommand, QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(kButtonImageSize);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    const QPixmap strip = ResourceImage(kToolBarBitmap);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int command = xvekk4::kToolWindowCommands[i];
        const QString tip = TooltipOf(kCommandTexts[i]);
        const QPixmap image = StripImage(strip, static_cast<int>(i), kButtonImageSize);
        QAction* button = addAction(QIcon(image), tip);
        button->setCheckable(true);
        button->setToolTip(tip);
        button->setData(command);
        // Both values are captured by copy, because the parameter and the loop variable are gone
        // when a click arrives. Qt has already flipped the check mark by then.
        connect(button, &QAction::triggered, this, [onCommand, command] { onCommand(command); });
        if (auto* tool = qobject_cast<QAbstractButton*>(widgetForAction(button)))
            UseClickingActions(tool);
        buttons_[i] = button;
    }
}

void CTipToolBar::SetButtonChecked(std::size_t index, bool checked) {
    // An index of 3 or more throws std::out_of_range.
    buttons_.at(index)->setChecked(checked);
}

CToolBarPanel::CToolBarPanel(CTipToolBar::CommandHandler onCommand,
                             automation::DesktopService& desktop,
                             automation::PromptService& prompts, QWidget* parent)
    : DialogWidget(resources::kToolBarPanelTemplate, parent),
      desktop_(desktop),
      prompts_(prompts),
      toolBar_(new CTipToolBar(std::move(onCommand), this)) {
    MarkControlDialog(this);
    // The control sizes the panel to its own bounds.
    setMinimumSize(0, 0);
    // Qt holds setGeometry within a widget's minimum and maximum size, so both limits are opened.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    toolBar_->setGeometry(0, 0, width(), toolBar_->sizeHint().height());
}

void CToolBarPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OpenManual(desktop_, prompts_);
        event->accept();
        return;
    }
    DialogWidget::keyPressEvent(event);
}

void CToolBarPanel::resizeEvent(QResizeEvent* event) {
    DialogWidget::resizeEvent(event);
    // The height stays the toolbar's preferred one, so a lower panel cuts the toolbar off instead
    // of squeezing it.
    toolBar_->setGeometry(0, 0, width(), toolBar_->sizeHint().height());
}

}  // namespace ui
