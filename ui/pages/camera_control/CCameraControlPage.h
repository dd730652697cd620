// CCameraControlPage: the page of the "Camera Control" tool window, built from dialog
// template 132. A thin view over CameraControlRules: the operator's clicks, choices,
// typed digits and arrow steps go to the rules, which set the control's properties;
// the control's display operations go to the rules while the page's window exists.
//
// The module makes it through MakeCameraControlPage (ui::PageFactory::cameraControl);
// the control reaches its display operations as its xvekk4::CameraControlPageView.
#pragma once

#include <memory>
#include <string>

#include "control/ToolWindowPages.h"
#include "ui/CToolWindowPage.h"
#include "ui/pages/camera_control/CameraControlRules.h"

namespace ui {

class CCameraControlPage final : public CToolWindowPage, public xvekk4::CameraControlPageView {
    Q_OBJECT

public:
    // The widest a tooltip of the page grows before it wraps, in pixels.
    static constexpr int kMaxTipWidth = 200;

    explicit CCameraControlPage(PageServices services);
    ~CCameraControlPage() override;

    // The close box or Esc: ShowCameraControlWnd becomes false.
    void RequestHide() override;

    const camera_control::CameraControlRules& rules() const noexcept { return rules_; }

    // ---- The display operations; each does nothing while the page has no window.
    void ShowOnlineState(bool online) override;
    void UpdateShutterSpeed(const std::string& shutterSpeed) override;
    void UpdateTriggerType(const std::string& triggerType) override;
    void UpdateTriggerPolarity(int value) override;
    void UpdateWENPolarity(int value) override;
    void UpdateEENWEN(int value) override;
    void UpdateShutterMode(int value) override;
    void UpdateProgrammableExposure(int value) override;
    void UpdateGainControl(int value) override;
    void UpdateHDSynchronous(int value) override;
    void UpdateSyncSignalOutput(int value) override;
    void UpdatePixelClockOut(int value) override;
    void UpdatePartialScan(int index) override;
    void UpdateBinning(int index) override;
    void UpdateWhiteClip(int value) override;
    void UpdateBlackLevel(int value) override;
    void UpdateManualGainLevel(int value) override;
    void UpdateRearPotSelect(int value) override;
    void UpdateGamma(int value) override;
    void UpdateAGCLevel(int value) override;

protected:
    // The base's initialisation, the tooltips, the operator's actions, then the rules'
    // initialisation, which restores the last settings.
    bool OnInitDialog() override;

private:
    class Controls;

    void SetUpToolTips();
    void ConnectActions();

    std::unique_ptr<Controls> controls_;
    camera_control::CameraControlRules rules_;
};

// The page for ui::PageFactory::cameraControl.
std::unique_ptr<CToolWindowPage> MakeCameraControlPage(PageServices services);

}  // namespace ui
