// CCameraControlPage: the page of the "Camera Control" tool window, built from dialog
// template 132. A thin view over CameraControlPageModel: the operator's clicks,
// choices, typed digits and arrow steps go to the model, which sets the control's
// properties; the control calls the model's display operations while the page's
// window exists.
//
// The module makes it through MakeCameraControlPage (ui::PageFactory::cameraControl);
// the control reaches the model as its xvekk4::CameraControlPageView.
#pragma once

#include <memory>
#include <string>

#include "control/ToolWindowPages.h"
#include "ui/CToolWindowPage.h"
#include "ui/pages/camera_control/CameraControlPageModel.h"

namespace ui {

class CCameraControlPage final : public CToolWindowPage {
    Q_OBJECT

public:
    // The widest a tooltip of the page grows before it wraps, in pixels.
    static constexpr int kMaxTipWidth = 200;

    explicit CCameraControlPage(PageServices services);
    ~CCameraControlPage() override;

    // The close box or Esc: ShowCameraControlWnd becomes false.
    void RequestHide() override;

    const camera_control::CameraControlPageModel& model() const noexcept { return model_; }

    void ExposeView(xvekk4::ToolWindowPages& views) override { views.cameraControl = &model_; }

protected:
    // The base's initialisation, the operator's actions, then the model's
    // initialisation, which restores the last settings; the tooltips follow when the
    // page is first shown.
    bool OnInitDialog() override;

private:
    class Controls;

    void SetUpToolTips();
    void ConnectActions();

    std::unique_ptr<Controls> controls_;
    camera_control::CameraControlPageModel model_;
};

// The page for ui::PageFactory::cameraControl.
std::unique_ptr<CToolWindowPage> MakeCameraControlPage(PageServices services);

}  // namespace ui
