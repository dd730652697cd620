// CToolWindow: the popup frame of one tool window, hosting exactly one page. A
// top-level tool window with caption, close box and minimize box, above other windows
// exactly when its always-on-top flag is set, sized to its page (the caption is the
// window manager's). It appears at its page's saved position and records every move
// there; the close box and Esc ask the page to hide (the control then hides the
// frame), Enter does nothing, F1 opens the page's section of the manual.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <string>

#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"

namespace ui {

class CToolWindowPage;
struct SavedPosition;

// Where a frame of `frameSize` opens for its saved outer top-left corner: there, unless
// no part of its title bar (`titleBarHeight` tall, along its top edge) would lie on any
// of `screens`, in which case at the default position, where the operator can reach it.
SavedPosition ReachablePosition(SavedPosition saved, QSize frameSize, int titleBarHeight,
                                const QList<QRect>& screens);

class CToolWindow final : public QWidget {
    Q_OBJECT

public:
    CToolWindow(automation::DesktopService& desktop, automation::PromptService& prompts);

    // Builds the page's window inside this frame (the page initialises itself), sizes
    // the frame to it, titles it and places it at the page's saved position. Hidden.
    // False when the page's window cannot be built.
    bool CreateWithPage(CToolWindowPage& page, const std::string& title, bool alwaysOnTop);

    CToolWindowPage* page() const noexcept { return page_; }
    bool alwaysOnTop() const noexcept { return alwaysOnTop_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OpenHelp();

    automation::DesktopService& desktop_;
    automation::PromptService& prompts_;
    CToolWindowPage* page_ = nullptr;
    bool alwaysOnTop_ = false;
    static constexpr int kMaxPlacementMoves = 3;
    int placementMoves_ = 0;
};

}  // namespace ui
