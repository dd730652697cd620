/*
 * Shows the progress of a search that blocks the thread, with a Cancel button. Create builds the
 * window, Step copies the state of bar_ into it, and Destroy removes it and enables the main
 * window again. The search must keep calling CancelRequested, because waiting clicks are delivered
 * there. Without a window, the calls that change it do nothing.
 */
#include "ui/CProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"

namespace ui {

namespace ids = resources::progress_dialog;

CProgressDlg::CProgressDlg(std::function<QWidget*()> mainWindow)
    : mainWindow_(std::move(mainWindow)) {}

CProgressDlg::~CProgressDlg() {
    Destroy();
}

void CProgressDlg::Create(int lower, int upper) {
    Destroy();
    window_ = BuildDialog(resources::kProgressDialogTemplate);
    // These flags leave a title bar without a close button.
    window_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window_->setWindowTitle(
        QString::fromUtf8(resources::LoadString(resources::StringId::kProgressTitle).data()));
    bar_.SetRange(lower, upper);
    if (auto* bar = window_->ControlAs<QProgressBar>(ids::kProgressBar)) {
        bar->setRange(lower, upper);
        bar->setValue(lower);
    }
    if (auto* cancel = window_->ControlAs<QPushButton>(ids::kCancel)) {
        // The window is the connection's context, and the destructor deletes it, so the captured
        // pointer cannot outlive this object.
        QObject::connect(cancel, &QPushButton::clicked, window_,
                         [this] { cancelRequested_ = true; });
    }
    cancelRequested_ = false;
    window_->show();
}

void CProgressDlg::ShowCancelButton(bool show) {
    if (!window_) return;
    if (QWidget* cancel = window_->Control(ids::kCancel)) cancel->setVisible(show);
}

void CProgressDlg::DisableMainWindow() {
    if (!window_) return;
    QWidget* main = mainWindow_ ? mainWindow_() : nullptr;
    // Only a window that was enabled is remembered, so Destroy never enables one that others had
    // disabled.
    if (main && main != window_ && main->isEnabled()) {
        main->setEnabled(false);
        disabledMainWindow_ = main;
    }
    window_->setEnabled(true);
}

void CProgressDlg::Step() {
    // The count advances even without a window.
    bar_.Step();
    if (!window_) return;
    if (auto* bar = window_->ControlAs<QProgressBar>(ids::kProgressBar))
        bar->setValue(bar_.position());
    window_->setWindowTitle(QString::fromStdString(bar_.Caption()));
}

void CProgressDlg::SetStatusText(const std::string& text) {
    if (!window_) return;
    if (auto* status = window_->ControlAs<QLabel>(ids::kStatusText)) {
        status->setText(QString::fromStdString(text));
        // Draws at once, as no event loop runs meanwhile.
        status->repaint();
    }
}

bool CProgressDlg::CancelRequested() {
    // The search blocks the thread: deliver the clicks and repaints that wait.
    QCoreApplication::processEvents();
    return cancelRequested_;
}

void CProgressDlg::Destroy() {
    // Enabled before the dialog goes, so that it can become active again.
    if (disabledMainWindow_) disabledMainWindow_->setEnabled(true);
    disabledMainWindow_ = nullptr;
    delete window_.data();
    window_ = nullptr;
}

}  // namespace ui
