// AutoSearchComPort: invalid ranges, the ports tried in order, the state it leaves, and
// the progress window's calls, captions and cancel check.
#include <gtest/gtest.h>

#include <memory>

#include "control/PortSearch.h"
#include "tests/control/ControlFixture.h"

namespace k4test {
namespace {

using k4sim::Fault;
using Calls = std::vector<std::string>;

// A progress window that records its calls, with the caption each step gives it, and
// that reports Cancel from the cancel check numbered `cancelAtCheck` on (1 = the first).
class RecordingProgressWindow final : public xvekk4::ProgressWindow {
public:
    RecordingProgressWindow(Calls& calls, int cancelAtCheck)
        : calls_(calls), cancelAtCheck_(cancelAtCheck) {}

    void Create(int lower, int upper) override {
        bar_.SetRange(lower, upper);
        calls_.push_back("Create(" + std::to_string(lower) + "," + std::to_string(upper) + ")");
    }
    void ShowCancelButton(bool show) override {
        calls_.push_back(show ? "ShowCancelButton" : "HideCancelButton");
    }
    void DisableMainWindow() override { calls_.push_back("DisableMainWindow"); }
    void Step() override {
        bar_.Step();
        calls_.push_back("Step: " + bar_.Caption());
    }
    void SetStatusText(const std::string& text) override { calls_.push_back("Status: " + text); }
    bool CancelRequested() override {
        const bool cancel = cancelAtCheck_ > 0 && ++checks_ >= cancelAtCheck_;
        calls_.push_back(cancel ? "Cancelled" : "NotCancelled");
        return cancel;
    }
    void Destroy() override { calls_.push_back("Destroy"); }

private:
    Calls& calls_;
    int cancelAtCheck_;
    int checks_ = 0;
    xvekk4::ProgressBarModel bar_;
};

class PortSearchTest : public ControlTest {
protected:
    PortSearchTest() {
        control_.SetProgressWindowFactory([this] {
            ++windowsMade_;
            return std::make_unique<RecordingProgressWindow>(calls_, cancelAtCheck_);
        });
        // The ports that ComPortChanged announces, read back as a host would.
        sink_.onEvent = [this](DispId event) {
            if (event == ev::kComPortChanged) portsTried_.push_back(GetI2(dispid::kComPort));
        };
    }
    Variant Search(int first, int last, int show) {
        return Call(dispid::kAutoSearchComPort, {I2(first), I2(last), I2(show)});
    }
    // The calls a window gets for trying `port` with the caption `caption`.
    static Calls PortCalls(int port, const std::string& caption) {
        return {"Step: Progress" + caption, "Status: Check COM" + std::to_string(port) + " ...",
                "NotCancelled"};
    }

    Calls calls_;
    int cancelAtCheck_ = 0;
    int windowsMade_ = 0;
    std::vector<int> portsTried_;
};

TEST(ProgressBarModelTest, CaptionsOfASearchOverSixteenPortsAndOfOnePort) {
    xvekk4::ProgressBarModel bar;
    bar.SetRange(1, 16);
    EXPECT_EQ(bar.position(), 1);
    const std::vector<std::string> expected{
        "Progress  6.7%", "Progress 13.3%", "Progress 20.0%", "Progress 26.7%", "Progress 33.3%",
        "Progress 40.0%", "Progress 46.7%", "Progress 53.3%", "Progress 60.0%", "Progress 66.7%",
        "Progress 73.3%", "Progress 80.0%", "Progress 86.7%", "Progress 93.3%", "Progress100.0%",
        "Progress  0.0%",  // the step for the last port restarts the bar
    };
    for (std::size_t port = 1; port <= expected.size(); ++port) {
        SCOPED_TRACE(port);
        bar.Step();
        EXPECT_EQ(bar.Caption(), expected[port - 1]);
    }

    // One port: its one step completes the search.
    bar.SetRange(3, 3);
    bar.Step();
    EXPECT_EQ(bar.Caption(), "Progress100.0%");
}

TEST_F(PortSearchTest, InvalidRangesFireTheErrorEventAndTryNothing) {
    const std::pair<int, int> kInvalid[] = {{0, 16}, {1, 17}, {5, 4}, {-1, 3}, {16, 17}, {17, 17}};
    for (const auto& [first, last] : kInvalid) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        EXPECT_EQ(Search(first, last, 1), Variant(I4{0}));
        ASSERT_EQ(sink_.errors.size(), 1u);
        EXPECT_EQ(sink_.errors[0].description, kOnlyCom1To16);
        EXPECT_EQ(sink_.errors[0].status, kInvalidValue);
        sink_.errors.clear();
        EXPECT_EQ(sink_.Take(), Events{automation::kDispidErrorEvent});
    }
    EXPECT_EQ(windowsMade_, 0) << "no window for a range that is not searched";
    EXPECT_EQ(GetI2(dispid::kComPort), 0);
}

TEST_F(PortSearchTest, CameraOnComFourOnlyIsFoundAfterTheThreePortsBefore) {
    StartCamera(4);
    // COM2 holds a camera that does not answer: skipped like an empty port.
    StartCamera(2).InjectFault("", Fault::Silent(), k4sim::FaultRule::kUntilCleared);
    EXPECT_EQ(Search(1, 16, 1), Variant(I4{4}));
    EXPECT_EQ(portsTried_, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(GetI2(dispid::kComPort), 4);
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(true));
    EXPECT_TRUE(sink_.errors.empty());

    Calls expected{"Create(1,16)", "ShowCancelButton", "DisableMainWindow"};
    for (const auto& [port, caption] : std::vector<std::pair<int, std::string>>{
             {1, "  6.7%"}, {2, " 13.3%"}, {3, " 20.0%"}, {4, " 26.7%"}}) {
        const Calls forPort = PortCalls(port, caption);
        expected.insert(expected.end(), forPort.begin(), forPort.end());
    }
    expected.push_back("Destroy");
    EXPECT_EQ(calls_, expected);
}

// The search answers with the port the camera is connected on, also when a handler
// switched to it while another port was being tried.
TEST_F(PortSearchTest, ReturnsThePortAHandlerSwitchedTo) {
    StartCamera(4);
    bool switched = false;
    sink_.onEvent = [&](DispId event) {
        if (event != ev::kComPortChanged || switched || GetI2(dispid::kComPort) != 2) return;
        switched = true;
        Put(dispid::kComPort, I2{4});
    };
    EXPECT_EQ(Search(1, 16, 0), Variant(I4{4}));
    sink_.onEvent = nullptr;
    EXPECT_TRUE(switched);
    EXPECT_EQ(GetI2(dispid::kComPort), 4);
    EXPECT_EQ(Call(dispid::kGetIsOnline), Variant(true));
}

TEST_F(PortSearchTest, NoCameraLeavesTheLastPortRecordedAndCancelStopsBeforeAPort) {
    EXPECT_EQ(Search(1, 16, 0), Variant(I4{0}));
    EXPECT_EQ(portsTried_.size(), 16u);
    EXPECT_EQ(portsTried_.back(), 16);
    EXPECT_EQ(GetI2(dispid::kComPort), 16);
    EXPECT_EQ(windowsMade_, 0) << "no progress shown";

    // Cancel at the third check: COM3 is never tried.
    portsTried_.clear();
    cancelAtCheck_ = 3;
    EXPECT_EQ(Search(1, 16, 1), Variant(I4{0}));
    EXPECT_EQ(portsTried_, (std::vector<int>{1, 2}));
    EXPECT_EQ(GetI2(dispid::kComPort), 2);
    Calls expected{"Create(1,16)", "ShowCancelButton", "DisableMainWindow"};
    for (const Calls& forPort : {PortCalls(1, "  6.7%"), PortCalls(2, " 13.3%")}) {
        expected.insert(expected.end(), forPort.begin(), forPort.end());
    }
    expected.insert(expected.end(),
                    {"Step: Progress 20.0%", "Status: Check COM3 ...", "Cancelled", "Destroy"});
    EXPECT_EQ(calls_, expected);

    // A search of one port.
    calls_.clear();
    cancelAtCheck_ = 0;
    StartCamera(3);
    EXPECT_EQ(Search(3, 3, 1), Variant(I4{3}));
    EXPECT_EQ(calls_,
              (Calls{"Create(3,3)", "ShowCancelButton", "DisableMainWindow", "Step: Progress100.0%",
                     "Status: Check COM3 ...", "NotCancelled", "Destroy"}));
}

// Prompts of a host that has a cancel of its own (Ctrl-C in a console host), asked for
// from the check numbered `cancelAtCheck` on.
class CancellingPrompts final : public automation::PromptService {
public:
    explicit CancellingPrompts(int cancelAtCheck) : cancelAtCheck_(cancelAtCheck) {}
    void ShowMessage(std::string_view, std::string_view) override {}
    automation::Answer AskYesNo(std::string_view, std::string_view) override {
        return automation::Answer::kNo;
    }
    automation::FileDialogResult AskFileName(const automation::FileDialogRequest&) override {
        return automation::FileDialogResult::Cancelled();
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    bool CancelRequested() override { return ++checks_ >= cancelAtCheck_; }

private:
    int cancelAtCheck_;
    int checks_ = 0;
};

TEST_F(PortSearchTest, TheHostsOwnCancelEndsASearchWithoutProgressWindow) {
    StartCamera(4);
    for (const int show : {0, 1}) {
        SCOPED_TRACE(show);
        CancellingPrompts prompts(3);
        xvekk4::CXVekCamCtrl control(prompts);
        EXPECT_EQ(control.Invoke(dispid::kAutoSearchComPort, InvokeKind::kMethod,
                                 {Argument(I2{1}), Argument(I2{16}), Argument(I2(show))}),
                  Variant(I4{0}));
        EXPECT_EQ(control.Invoke(dispid::kComPort, InvokeKind::kPropertyGet), Variant(I2{2}))
            << "COM3 and COM4 are never tried";
    }
}

}  // namespace
}  // namespace k4test
