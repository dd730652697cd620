// The About page without its widgets: its fields, its display operations (called by
// the control's hooks), the operator's actions and the initialisation. The window
// (CAboutPage) shows the fields and hands clicks over; every action is one property
// or method call on the control.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/ToolWindowPages.h"
#include "platform/automation/PromptService.h"
#include "ui/pages/OwnerControl.h"
#include "ui/pages/about/AboutRules.h"

namespace ui {

// The page's fields, as the window shows them.
struct AboutFields {
    std::string cameraIdText;
    std::string modelNameText;
    std::string userIdText;
    about::UserIdMode userIdMode = about::UserIdMode::kNone;
    about::UserIdControls userIdControls;
    bool alwaysOnTop = false;
    bool online = false;  // the bar: green on line, red off line
    std::vector<std::string> helpFiles;
    int helpFile = -1;  // selected entry; -1 none
};

// What the operator may have changed in the window.
struct AboutInput {
    std::string userIdText;
    about::UserIdMode userIdMode = about::UserIdMode::kNone;
    bool alwaysOnTop = false;
    int helpFile = -1;
};

// The window side of the page.
class AboutDisplay {
public:
    virtual ~AboutDisplay() = default;
    virtual void Refresh() = 0;
    virtual AboutInput ReadInput() const = 0;
};

class AboutPageModel final : public xvekk4::AboutPageView {
public:
    // `openDocument` opens a help document (an absolute path) for reading.
    AboutPageModel(OwnerControl control, AboutDisplay& display,
                   std::function<void(const std::filesystem::path&)> openDocument);

    const AboutFields& fields() const noexcept { return fields_; }

    // The page's own initialisation, after the page base's: show flag, help documents
    // of `workingDirectory`, the camera's identity when it is on line, protect mode.
    void Initialize(bool isVisibleFlag, const std::filesystem::path& workingDirectory);

    // ---- Display operations.
    void ShowOnlineState(bool online) override;
    void ShowUserID(const std::string& userId) override;
    void ShowCameraID(const std::string& cameraId) override;
    void ShowModelName(const std::string& modelName) override;
    void SetUserIDEditMode(about::UserIdMode mode);

    // ---- The operator's actions. Errors raised by the control are shown in a box.
    void OnSaveUserID();
    void OnOpenHelpFile();
    // "Windows Always on Top": re-creates the control's tool windows, this page's
    // window among them.
    void OnAlwaysOnTop();
    // The frame's close box: hides the window through ShowAboutWnd.
    void RequestHide();

private:
    void ReadInput();
    // A fresh firmware query; 0 when the camera never told.
    int FirmwareVersion();

    OwnerControl control_;
    AboutDisplay& display_;
    std::function<void(const std::filesystem::path&)> openDocument_;
    std::filesystem::path workingDirectory_;
    AboutFields fields_;
};

}  // namespace ui
