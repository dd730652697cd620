// What the control shows on the pages of its three tool windows: the display
// operations that its hooks call for every change (the pages themselves live in the
// tool-window layer). A display operation also remembers the value in the profile
// where its page does so.
#pragma once

#include <string>

namespace xvekk4 {

// The Camera Control page: every adjustable setting.
class CameraControlPageView {
public:
    virtual ~CameraControlPageView() = default;

    virtual void ShowOnlineState(bool online) = 0;
    virtual void UpdateShutterSpeed(const std::string& shutterSpeed) = 0;
    virtual void UpdateTriggerType(const std::string& triggerType) = 0;
    virtual void UpdateTriggerPolarity(int value) = 0;
    virtual void UpdateWENPolarity(int value) = 0;
    virtual void UpdateEENWEN(int value) = 0;
    virtual void UpdateShutterMode(int value) = 0;
    virtual void UpdateProgrammableExposure(int value) = 0;
    virtual void UpdateGainControl(int value) = 0;
    virtual void UpdateHDSynchronous(int value) = 0;
    virtual void UpdateSyncSignalOutput(int value) = 0;
    virtual void UpdatePixelClockOut(int value) = 0;
    virtual void UpdatePartialScan(int index) = 0;
    virtual void UpdateBinning(int index) = 0;
    virtual void UpdateWhiteClip(int value) = 0;
    virtual void UpdateBlackLevel(int value) = 0;
    virtual void UpdateManualGainLevel(int value) = 0;
    virtual void UpdateRearPotSelect(int value) = 0;
    virtual void UpdateGamma(int value) = 0;
    virtual void UpdateAGCLevel(int value) = 0;
};

// The Communication page: link state, port, activity, power-up area, command log.
class CommunicationPageView {
public:
    virtual ~CommunicationPageView() = default;

    virtual void ShowOnlineState(bool online) = 0;
    virtual void ShowSynchronizedStatus(bool synchronized) = 0;
    virtual void ShowSendingStatus(bool sending) = 0;
    virtual void ShowReceivingStatus(bool receiving) = 0;
    virtual void ShowComPort(int port) = 0;
    virtual void ShowEEPROMCurrentArea(int area) = 0;
    // One exchange's command-log text, put in front of the log.
    virtual void AddControlToolMessage(std::string text) = 0;
};

// The About page: link state and the camera's identity.
class AboutPageView {
public:
    virtual ~AboutPageView() = default;

    virtual void ShowOnlineState(bool online) = 0;
    virtual void ShowUserID(const std::string& userId) = 0;
    virtual void ShowCameraID(const std::string& cameraId) = 0;
    virtual void ShowModelName(const std::string& modelName) = 0;
};

// The pages whose windows exist; a missing page (null) is not updated.
struct ToolWindowPages {
    CameraControlPageView* cameraControl = nullptr;
    CommunicationPageView* communication = nullptr;
    AboutPageView* about = nullptr;
};

}  // namespace xvekk4
