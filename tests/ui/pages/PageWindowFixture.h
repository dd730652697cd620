// The Communication and About pages in windows of their own, on a real control that
// creates and destroys them as it creates its tool windows, with scripted prompts, a
// recording desktop and simulated cameras. Tests drive them through widget input.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

#include "comm/VekK4Comm.h"
#include "control/CXVekCamCtrl.h"
#include "platform/automation/DesktopService.h"
#include "platform/automation/ScriptedPrompts.h"
#include "tests/ui/pages/PageModelFixture.h"
#include "ui/pages/about/CAboutPage.h"
#include "ui/pages/communication/CCommunicationPage.h"

namespace k4test {

// A tool window: a plain widget that holds its page's window.
class PageFrame final : public xvekk4::ToolWindowFrame {
public:
    explicit PageFrame(ui::CToolWindowPage* page) : page_(page) {}

    void CreateWithPage(bool onTop) override {
        frame_ = std::make_unique<QWidget>();
        alwaysOnTop = onTop;
        ++creations;
        if (page_) page_->CreatePageWindow(frame_.get());
    }
    bool WindowExists() const override { return frame_ != nullptr; }
    void DestroyWindow() override {
        if (page_) page_->DestroyPageWindow();
        frame_.reset();
    }
    void ShowWindow(bool show) override {
        if (frame_) frame_->setVisible(show);
    }
    void SetPageVisible(bool visible) override {
        if (page_) page_->SetVisibleFlag(visible);
    }

    bool alwaysOnTop = false;
    int creations = 0;

private:
    ui::CToolWindowPage* page_;
    std::unique_ptr<QWidget> frame_;
};

class NoPanel final : public xvekk4::ToolBarPanel {
public:
    bool CreateWindow() override { return true; }
    bool WindowExists() const override { return false; }
    void DestroyWindow() override {}
    void SetButtonChecked(std::size_t, bool) override {}
    void MoveTo(xvekk4::PixelRect) override {}
};

// The display operations that a page exposes to its control.
inline xvekk4::ToolWindowPages ViewsOf(ui::CToolWindowPage& page) {
    xvekk4::ToolWindowPages views;
    page.ExposeView(views);
    return views;
}

class PageWindows final : public xvekk4::ControlWindows {
public:
    PageWindows(ui::CCommunicationPage* communication, ui::CAboutPage* about)
        : communication_(communication),
          about_(about),
          frames_{PageFrame(nullptr), PageFrame(communication), PageFrame(about)} {}

    xvekk4::ToolWindowFrame& Frame(std::size_t index) override { return frames_.at(index); }
    PageFrame& frame(std::size_t index) { return frames_.at(index); }
    xvekk4::ToolBarPanel& Panel() override { return panel_; }
    xvekk4::ToolWindowPages Pages() override {
        return {nullptr, ViewsOf(*communication_).communication, ViewsOf(*about_).about};
    }
    xvekk4::ProgressWindowFactory ProgressWindows() override { return {}; }
    void InstallMessageHook() override {}
    void RemoveMessageHook() override {}

private:
    ui::CCommunicationPage* communication_;
    ui::CAboutPage* about_;
    std::array<PageFrame, 3> frames_;
    NoPanel panel_;
};

// The program's QApplication comes from tests/ui/GuiEnvironment.cpp.
class PageWindowTest : public testing::Test {
protected:
    // The timers, shortened so that a test sees them fire.
    static constexpr ui::CommunicationTimings kShortTimings{std::chrono::milliseconds(20),
                                                            std::chrono::milliseconds(40)};

    ~PageWindowTest() override {
        for (int port = 1; port <= 16; ++port)
            VekK4ExitComm(port);
    }

    // Creates the tool windows: the pages initialise, as in the control's constructor.
    void CreateWindows() {
        auto windows = std::make_unique<PageWindows>(&communication_, &about_);
        windows_ = windows.get();
        control_.AttachWindows(std::move(windows));
    }

    template <class Widget>
    Widget* CommunicationControl(int id) const {
        return communication_.ControlAs<Widget>(id);
    }
    template <class Widget>
    Widget* AboutControl(int id) const {
        return about_.ControlAs<Widget>(id);
    }
    static void Click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isEnabled());
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    IsolatedEnvironment env_;
    SimulatedCameraRack cameras_{env_};
    automation::ScriptedPrompts prompts_;
    automation::RecordingDesktop desktop_;
    // The pages outlive the control, which destroys their windows first.
    ui::CCommunicationPage communication_{{control_, prompts_, desktop_}, kShortTimings};
    ui::CAboutPage about_{{control_, prompts_, desktop_}};
    xvekk4::CXVekCamCtrl control_{prompts_};
    PageWindows* windows_ = nullptr;
};

}  // namespace k4test
