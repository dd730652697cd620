// CProgressDlg: the small window that AutoSearchComPort shows while it tries the
// ports (template 219): status text, Cancel button and bar, the caption with the
// bar's percentage. While it is up, the host's main window is disabled.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "control/PortSearch.h"
#include "ui/dialog/DialogBuilder.h"

namespace ui {

class CProgressDlg final : public xvekk4::ProgressWindow {
public:
    // `mainWindow` names the window to disable (none: nothing is disabled).
    explicit CProgressDlg(std::function<QWidget*()> mainWindow);
    ~CProgressDlg() override;

    void Create(int lower, int upper) override;
    void ShowCancelButton(bool show) override;
    void DisableMainWindow() override;
    void Step() override;
    void SetStatusText(const std::string& text) override;
    // Handles the pending input first, so that a click on Cancel counts.
    bool CancelRequested() override;
    void Destroy() override;

    // The dialog while it is up (for tests and screenshots).
    DialogWidget* window() const { return window_; }

private:
    std::function<QWidget*()> mainWindow_;
    QPointer<DialogWidget> window_;
    QPointer<QWidget> disabledMainWindow_;
    xvekk4::ProgressBarModel bar_;
    bool cancelRequested_ = false;
};

}  // namespace ui
