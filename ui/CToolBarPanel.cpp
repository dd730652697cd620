#include "ui/CToolBarPanel.h"

#include <QAction>
#include <QShortcut>
#include <string_view>

#include "control/CXVekCamCtrl.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "ui/Help.h"
#include "ui/MessageHook.h"
#include "ui/dialog/ResourceImages.h"

namespace ui {
namespace {

constexpr resources::StringId kCommandTexts[] = {resources::StringId::kCameraControlCommand,
                                                 resources::StringId::kCommunicationCommand,
                                                 resources::StringId::kAboutCommand};
constexpr QSize kButtonImageSize{16, 15};

// A command's tooltip: its string-table text up to the first line feed.
QString TooltipOf(resources::StringId command) {
    const std::string_view text = resources::LoadString(command);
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
        const QPixmap image = strip.copy(static_cast<int>(i) * kButtonImageSize.width(), 0,
                                         kButtonImageSize.width(), kButtonImageSize.height());
        QAction* button = addAction(QIcon(image), tip);
        button->setCheckable(true);
        button->setToolTip(tip);
        button->setData(command);
        connect(button, &QAction::triggered, this, [onCommand, command] { onCommand(command); });
        buttons_[i] = button;
    }
}

void CTipToolBar::SetButtonChecked(std::size_t index, bool checked) {
    buttons_.at(index)->setChecked(checked);
}

CToolBarPanel::CToolBarPanel(CTipToolBar::CommandHandler onCommand,
                             automation::DesktopService& desktop, QWidget* parent)
    : DialogWidget(resources::kToolBarPanelTemplate, parent),
      toolBar_(new CTipToolBar(std::move(onCommand), this)) {
    MarkControlDialog(this);
    toolBar_->move(0, 0);
    toolBar_->resize(width(), toolBar_->sizeHint().height());
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this,
            [&desktop] { desktop.OpenAddress(ManualAddress()); });
}

}  // namespace ui
