// The user interface of the full control on Qt: its three tool windows with their
// pages, the toolbar panel inside the control's window, the progress dialog and the
// message hook, as the control's lifecycle drives them (control/ControlWindows.h).
// The control owns it; the control's window (CXVekCamCtrlWindow) hosts the panel.
#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <string>

#include "control/CXVekCamCtrl.h"
#include "control/ControlWindows.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/PromptService.h"
#include "ui/CToolBarPanel.h"
#include "ui/CToolWindow.h"
#include "ui/CToolWindowPage.h"

namespace ui {

class CXVekCamCtrlWindow;

class ControlUserInterface final : public xvekk4::ControlWindows {
public:
    // Makes the pages (`pages`, bare pages where it has no maker); their windows
    // come with AttachWindows. The services outlive the control.
    ControlUserInterface(xvekk4::CXVekCamCtrl& control, automation::PromptService& prompts,
                         automation::DesktopService& desktop, const PageFactory& pages);
    // Destroys the control's window, the frames and the pages, writing nothing.
    ~ControlUserInterface() override;

    xvekk4::ToolWindowFrame& Frame(std::size_t index) override;
    xvekk4::ToolBarPanel& Panel() override;
    xvekk4::ToolWindowPages Pages() override;
    xvekk4::ProgressWindowFactory ProgressWindows() override;
    void InstallMessageHook() override;
    void RemoveMessageHook() override;

    // The window that hosts the panel, while it exists.
    void SetControlWindow(CXVekCamCtrlWindow* window);
    CXVekCamCtrlWindow* controlWindow() const { return controlWindow_; }

    // For hosts and tests: tool window `index` (null while it has no window), its
    // page, and the panel's window.
    CToolWindow* toolWindow(std::size_t index) const;
    CToolWindowPage& page(std::size_t index) const { return *pages_.at(index); }
    CToolBarPanel* panelWindow() const;

private:
    class FrameSlot;
    class PanelSlot;

    xvekk4::CXVekCamCtrl& control_;
    automation::PromptService& prompts_;
    automation::DesktopService& desktop_;
    std::array<std::unique_ptr<CToolWindowPage>, xvekk4::kToolWindowCount> pages_;
    std::array<std::unique_ptr<FrameSlot>, xvekk4::kToolWindowCount> frames_;
    std::unique_ptr<PanelSlot> panel_;
    QPointer<CXVekCamCtrlWindow> controlWindow_;
    bool hookInstalled_ = false;
};

}  // namespace ui
