#include "ui/CToolWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "ui/CToolWindowPage.h"
#include "ui/Help.h"
#include "ui/MessageHook.h"

namespace ui {

SavedPosition ReachablePosition(SavedPosition saved, QSize frameSize, int titleBarHeight,
                                const QList<QRect>& screens) {
    const QRect titleBar(saved.x, saved.y, frameSize.width(), titleBarHeight);
    const bool reachable = std::ranges::any_of(
        screens, [&titleBar](const QRect& screen) { return screen.intersects(titleBar); });
    return reachable ? saved : SavedPosition{};
}

namespace {

// The height of the window manager's caption, as the style reckons it.
int TitleBarHeight() {
    return std::max(1, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

}  // namespace

CToolWindow::CToolWindow(automation::DesktopService& desktop, automation::PromptService& prompts)
    : desktop_(desktop), prompts_(prompts) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    MarkControlDialog(this);
}

bool CToolWindow::CreateWithPage(CToolWindowPage& page, const std::string& title,
                                 bool alwaysOnTop) {
    page_ = &page;
    alwaysOnTop_ = alwaysOnTop;
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
    if (alwaysOnTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromStdString(title));
    if (!page.CreatePageWindow(this)) return false;
    QWidget* pageWindow = page.window();
    pageWindow->move(0, 0);
    // Shown with the frame: showing it now would finish a page nobody sees yet.
    if (isVisible()) pageWindow->show();
    setFixedSize(pageWindow->size());
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->geometry());
    const SavedPosition position =
        ReachablePosition(page.savedPosition(), size(), TitleBarHeight(), screens);
    move(position.x, position.y);
    return true;
}

void CToolWindow::closeEvent(QCloseEvent* event) {
    // The frame never goes by itself: the page hides it through its control.
    event->ignore();
    if (page_) page_->RequestHide();
}

void CToolWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (page_) page_->RequestHide();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        case Qt::Key_F1:
            OpenHelp();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void CToolWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (!page_ || !isVisible()) return;
    // The outer top-left corner, caption and border included.
    const QPoint corner = frameGeometry().topLeft();
    const SavedPosition saved = page_->savedPosition();
    if (placementMoves_ > 0) {
        // The frame is still on its way to the saved position.
        if (corner == QPoint(saved.x, saved.y))
            placementMoves_ = 0;
        else
            --placementMoves_;
        return;
    }
    if (saved != SavedPosition{corner.x(), corner.y()}) page_->SavePosition(corner.x(), corner.y());
}

void CToolWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed while hidden, the frame may be shifted by its border as it appears: the
    // moves that the platform reports meanwhile are not the operator's.
    placementMoves_ = kMaxPlacementMoves;
    // The platform's own moves are delivered before the next turn of the event loop.
    QTimer::singleShot(0, this, [this] { placementMoves_ = 0; });
}

void CToolWindow::OpenHelp() {
    const std::string_view section = page_ ? HelpSectionOf(page_->templateId()) : "";
    OpenManual(desktop_, prompts_, section);
}

}  // namespace ui
