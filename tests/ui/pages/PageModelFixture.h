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

// The texts of the message boxes and questions, in order.
inline std::vector<std::string> PromptTexts(const automation::ScriptedPrompts& prompts) {
    std::vector<std::string> texts;
    for (const auto& prompt : prompts.prompts()) {
        if (prompt.kind == automation::PromptKind::kMessage ||
            prompt.kind == automation::PromptKind::kQuestion) {
            texts.push_back(prompt.text);
        }
    }
    return texts;
}

// The file dialogs, in order.
inline std::vector<automation::PromptRecord> FileDialogs(
    const automation::ScriptedPrompts& prompts) {
    std::vector<automation::PromptRecord> dialogs;
    for (const auto& prompt : prompts.prompts()) {
        if (prompt.kind == automation::PromptKind::kSaveFile ||
            prompt.kind == automation::PromptKind::kOpenFile) {
            dialogs.push_back(prompt);
        }
    }
    return dialogs;
}

// Passes every prompt on to scripted prompts and notes, for each message box and
// question, whether the wait cursor was shown meanwhile.
class CursorWatchingPrompts final : public automation::PromptService {
public:
    explicit CursorWatchingPrompts(automation::ScriptedPrompts& prompts) : prompts_(prompts) {}

    void ShowMessage(std::string_view text, std::string_view caption) override {
        waitCursorAtPrompts.push_back(prompts_.waitCursorDepth() > 0);
        prompts_.ShowMessage(text, caption);
    }
    automation::Answer AskYesNo(std::string_view text, std::string_view caption) override {
        waitCursorAtPrompts.push_back(prompts_.waitCursorDepth() > 0);
        return prompts_.AskYesNo(text, caption);
    }
    automation::FileDialogResult AskFileName(
        const automation::FileDialogRequest& request) override {
        return prompts_.AskFileName(request);
    }
    void BeginWaitCursor() override { prompts_.BeginWaitCursor(); }
    void EndWaitCursor() override { prompts_.EndWaitCursor(); }

    std::vector<bool> waitCursorAtPrompts;

private:
    automation::ScriptedPrompts& prompts_;
};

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
    CursorWatchingPrompts pagePrompts_{prompts_};  // what the page models prompt through
    xvekk4::CXVekCamCtrl control_{prompts_};
};

}  // namespace k4test
