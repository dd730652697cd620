/*
 * Creates the control with or without its user interface and hands the window work to the part
 * that LoadUserInterfacePart returns. CreateControl never touches that part. CreateControlWindow
 * needs a control whose windows() is set and otherwise returns null before loading anything.
 */
#include "module/XVekK4Module.h"

#include "control/CXVekCamCtrl.h"
#include "module/ModuleUserInterface.h"
#include "module/UserInterfacePart.h"

namespace xvekk4 {

std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts) {
    return std::make_unique<CXVekCamCtrl>(prompts);
}

void AttachUserInterface(CXVekCamCtrl& control, automation::PromptService& prompts,
                         automation::DesktopService& desktop) {
    LoadUserInterfacePart().attach(control, prompts, desktop);
}

std::unique_ptr<automation::ControlBase> CreateControlWithWindows(
    automation::PromptService& prompts, automation::DesktopService& desktop) {
    auto control = std::make_unique<CXVekCamCtrl>(prompts);
    // If attaching throws, the unique_ptr destroys the half-equipped control and the caller sees
    // only the exception.
    AttachUserInterface(*control, prompts, desktop);
    return control;
}

QWidget* CreateControlWindow(automation::ControlBase& control, QWidget* parent) {
    // A control without its user interface has no window, and loads no windows.
    auto* camera = dynamic_cast<CXVekCamCtrl*>(&control);
    if (!camera || !camera->windows()) return nullptr;
    return LoadUserInterfacePart().createControlWindow(*camera, parent);
}

QCoreApplication* CreateWindowApplication(int& argc, char** argv) {
    return LoadUserInterfacePart().createApplication(argc, argv);
}

}  // namespace xvekk4
