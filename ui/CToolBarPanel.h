// CToolBarPanel: the panel inside the control's window, built on template 204, with
// one toolbar (CTipToolBar) of three check buttons, one per tool window. A click is
// passed on to the control as the button's command; the control toggles the tool
// window and sets the button's check state. F1 on the panel opens the manual's
// contents.
#pragma once

#include <QToolBar>
#include <array>
#include <cstddef>
#include <functional>

#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"
#include "ui/dialog/DialogBuilder.h"

class QAction;

namespace ui {

// The toolbar of the panel: buttons with the command IDs 32771, 32784, 32785 (by the
// index of their tool window), images from bitmap 141, and tooltips from the string
// table entry of each command, cut before its first line feed.
class CTipToolBar final : public QToolBar {
    Q_OBJECT

public:
    using CommandHandler = std::function<void(int commandId)>;

    CTipToolBar(CommandHandler onCommand, QWidget* parent);

    void SetButtonChecked(std::size_t index, bool checked);
    QAction* button(std::size_t index) const { return buttons_.at(index); }

private:
    std::array<QAction*, 3> buttons_{};
};

class CToolBarPanel final : public DialogWidget {
    Q_OBJECT

public:
    CToolBarPanel(CTipToolBar::CommandHandler onCommand, automation::DesktopService& desktop,
                  automation::PromptService& prompts, QWidget* parent);

    CTipToolBar& toolBar() const { return *toolBar_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    automation::DesktopService& desktop_;
    automation::PromptService& prompts_;
    CTipToolBar* toolBar_;
};

}  // namespace ui
