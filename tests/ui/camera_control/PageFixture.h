// The full control with its tool windows on Qt's offscreen platform, its Camera
// Control page made as the module makes it, scripted prompts, an isolated profile and
// simulated cameras.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <memory>
#include <string>

#include "platform/automation/DesktopService.h"
#include "tests/control/ControlFixture.h"
#include "tests/ui/camera_control/PageModelFixture.h"
#include "ui/CToolWindow.h"
#include "ui/CXVekCamCtrlWindow.h"
#include "ui/ControlUserInterface.h"
#include "ui/dialog/UpDownControl.h"
#include "ui/pages/camera_control/CCameraControlPage.h"

namespace k4test {

// Outlives the control, whose windows keep it.
struct DesktopHolder {
    automation::RecordingDesktop desktop_;
};

class CameraControlPageTest : public DesktopHolder, public ControlTest {
protected:
    // Makes the control's tool windows; the Camera Control page initialises from the
    // profile. Its frame is shown, as the operator sees it.
    void CreatePage() {
        ui::PageFactory pages;
        pages.cameraControl = ui::MakeCameraControlPage;
        auto windows =
            std::make_unique<ui::ControlUserInterface>(control_, prompts_, desktop_, pages);
        ui_ = windows.get();
        control_.AttachWindows(std::move(windows));
        page_ = dynamic_cast<ui::CCameraControlPage*>(&ui_->page(0));
        ASSERT_NE(page_, nullptr);
        ASSERT_NE(page_->window(), nullptr);
        ui_->toolWindow(0)->show();
    }

    template <class Widget>
    Widget* W(int controlId) const {
        auto* widget = page_->ControlAs<Widget>(controlId);
        EXPECT_NE(widget, nullptr) << controlId;
        return widget;
    }
    QLineEdit* Field(int controlId) const { return W<QLineEdit>(controlId); }
    QComboBox* List(int controlId) const { return W<QComboBox>(controlId); }
    ui::UpDownControl* UpDown(int controlId) const { return page_->window()->UpDown(controlId); }
    std::string FieldText(int controlId) const { return Field(controlId)->text().toStdString(); }

    ui::ControlUserInterface* ui_ = nullptr;
    ui::CCameraControlPage* page_ = nullptr;
};

}  // namespace k4test
