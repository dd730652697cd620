#include "module/XVekK4Module.h"

#include "module/ModuleUserInterface.h"

#include "control/CXVekCamCtrl.h"
#include "ui/CToolWindowPage.h"
#include "ui/CXVekCamCtrlWindow.h"
#include "ui/ControlUserInterface.h"
#include "ui/pages/about/CAboutPage.h"
#include "ui/pages/camera_control/CCameraControlPage.h"
#include "ui/pages/communication/CCommunicationPage.h"

namespace xvekk4 {
namespace {

// The pages of the tool windows; a window without its page here gets the bare page.
ui::PageFactory ModulePages() {
    return {.cameraControl = ui::MakeCameraControlPage,
            .communication = ui::MakeCommunicationPage,
            .about = ui::MakeAboutPage};
}

}  // namespace

std::unique_ptr<automation::ControlBase> CreateControl(automation::PromptService& prompts) {
    return std::make_unique<CXVekCamCtrl>(prompts);
}

void AttachUserInterface(CXVekCamCtrl& control, automation::PromptService& prompts,
                         automation::DesktopService& desktop) {
    control.AttachWindows(
        std::make_unique<ui::ControlUserInterface>(control, prompts, desktop, ModulePages()));
}

std::unique_ptr<automation::ControlBase> CreateControlWithWindows(
    automation::PromptService& prompts, automation::DesktopService& desktop) {
    auto control = std::make_unique<CXVekCamCtrl>(prompts);
    AttachUserInterface(*control, prompts, desktop);
    return control;
}

QWidget* CreateControlWindow(automation::ControlBase& control, QWidget* parent) {
    auto* camera = dynamic_cast<CXVekCamCtrl*>(&control);
    auto* windows = camera ? dynamic_cast<ui::ControlUserInterface*>(camera->windows()) : nullptr;
    if (!windows) return nullptr;
    return new ui::CXVekCamCtrlWindow(*camera, *windows, parent);
}

}  // namespace xvekk4
