// The full control with its Qt user interface in an isolated environment: scripted
// prompts, a recording desktop, simulated cameras where a test starts them, and a host
// form that holds the control's window.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "comm/VekK4Comm.h"
#include "control/CXVekCamCtrl.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/QtTestApplication.h"
#include "ui/CToolWindowPage.h"
#include "ui/CXVekCamCtrlWindow.h"
#include "ui/ControlUserInterface.h"

namespace k4test {

namespace profile = platform::profile;

inline std::string ProfileValue(std::string_view section, std::string_view key) {
    return profile::GetPrivateProfileString(section, key, "<missing>", profile::ProfilePath());
}

inline void WriteProfile(std::string_view section, std::string_view key, std::string_view value) {
    ASSERT_TRUE(profile::WritePrivateProfileString(section, key, value, profile::ProfilePath()));
}

// One full control: made on the profile as it stands when Construct runs.
class UiControl {
public:
    UiControl(automation::PromptService& prompts, automation::DesktopService& desktop,
              const ui::PageFactory& pages = {})
        : control_(std::make_unique<xvekk4::CXVekCamCtrl>(prompts)) {
        auto windows =
            std::make_unique<ui::ControlUserInterface>(*control_, prompts, desktop, pages);
        ui_ = windows.get();
        control_->AttachWindows(std::move(windows));
    }

    // The control's window inside `host` (window creation).
    ui::CXVekCamCtrlWindow& CreateWindow(QWidget& host) {
        window_ = new ui::CXVekCamCtrlWindow(*control_, *ui_, &host);
        return *window_;
    }
    void DeleteWindow() {
        delete window_;
        window_ = nullptr;
    }
    void Delete() {
        control_.reset();
        ui_ = nullptr;
    }

    xvekk4::CXVekCamCtrl& control() { return *control_; }
    ui::ControlUserInterface& ui() { return *ui_; }
    ui::CXVekCamCtrlWindow* window() { return window_; }

private:
    std::unique_ptr<xvekk4::CXVekCamCtrl> control_;
    ui::ControlUserInterface* ui_ = nullptr;
    ui::CXVekCamCtrlWindow* window_ = nullptr;
};

// A base that makes the application before any widget member exists.
struct WithTestApplication {
    WithTestApplication() { TestApplication(); }
};

class UiTest : public testing::Test, private WithTestApplication {
protected:
    ~UiTest() override {
        for (int port = 1; port <= 16; ++port)
            VekK4ExitComm(port);
    }

    IsolatedEnvironment env_;
    SimulatedCameraRack cameras_{env_};
    automation::ScriptedPrompts prompts_;
    automation::RecordingDesktop desktop_;
    QWidget host_;
};

}  // namespace k4test
