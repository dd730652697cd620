// The page models on a real control in an isolated environment: scripted prompts,
// timers that the test fires, displays that count their refreshes and hand back the
// selections the test sets, and simulated cameras on the ports a test asks for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "comm/VekK4Comm.h"
#include "control/CXVekCamCtrl.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/control/ControlFixture.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"
#include "ui/pages/PageTimer.h"

namespace k4test {

class ManualTimer final : public ui::PageTimer {
public:
    void Start(std::chrono::milliseconds newPeriod) override {
        running = true;
        period = newPeriod;
        ++starts;
    }
    void Stop() override { running = false; }

    bool running = false;
    std::chrono::milliseconds period{0};
    int starts = 0;
};

// The lines a message box or question showed, in order.
inline std::vector<std::string> PromptTexts(const automation::ScriptedPrompts& prompts) {
    std::vector<std::string> texts;
    for (const auto& prompt : prompts.prompts())
        texts.push_back(prompt.text);
    return texts;
}

class PageModelTest : public testing::Test {
protected:
    ~PageModelTest() override {
        control_.AttachPages({});
        for (int port = 1; port <= 16; ++port)
            VekK4ExitComm(port);
    }

    int ComPort() {
        return control_.Invoke(xvekk4::dispid::kComPort, automation::InvokeKind::kPropertyGet)
            .ToI2();
    }

    IsolatedEnvironment env_;
    SimulatedCameraRack cameras_{env_};
    automation::ScriptedPrompts prompts_;
    xvekk4::CXVekCamCtrl control_{prompts_};
};

}  // namespace k4test
