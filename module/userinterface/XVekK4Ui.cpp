// libXVekK4Ui.so, the control's user interface on Qt Widgets: the tool windows with
// their pages, the toolbar panel and the control's window. The module loads it when a
// host asks for windows; its one export hands the module its entries.
#include <QApplication>

#include <memory>

#include "module/UserInterfacePart.h"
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

void Attach(CXVekCamCtrl& control, automation::PromptService& prompts,
            automation::DesktopService& desktop) {
    control.AttachWindows(
        std::make_unique<ui::ControlUserInterface>(control, prompts, desktop, ModulePages()));
}

QWidget* CreateControlWindow(CXVekCamCtrl& control, QWidget* parent) {
    auto* windows = dynamic_cast<ui::ControlUserInterface*>(control.windows());
    if (!windows) return nullptr;
    return new ui::CXVekCamCtrlWindow(control, *windows, parent);
}

QCoreApplication* CreateApplication(int& argc, char** argv) {
    return new QApplication(argc, argv);
}

constexpr UserInterfacePartEntries kEntries{
    .layout = kUserInterfacePartLayout,
    .build = kUserInterfacePartBuild,
    .attach = Attach,
    .createControlWindow = CreateControlWindow,
    .createApplication = CreateApplication,
};

}  // namespace
}  // namespace xvekk4

extern "C" __attribute__((visibility("default"))) const xvekk4::UserInterfacePartEntries*
XVekK4UserInterfacePart() {
    return &xvekk4::kEntries;
}
