// A CXVekCamCtrl in an isolated environment, called through Invoke as a host calls it,
// with a sink that records every event (stock Error event included), scripted prompts,
// and simulated cameras on the COM ports a test asks for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comm/VekK4Comm.h"
#include "control/CXVekCamCtrl.h"
#include "control/XVekK4TypeLib.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ScriptedPrompts.h"
#include "platform/serial/PortDiagnosis.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {

using automation::Argument;
using automation::AutomationError;
using automation::DispId;
using automation::InvokeKind;
using automation::Variant;
using I2 = std::int16_t;
using I4 = std::int32_t;
using Events = std::vector<DispId>;
namespace dispid = xvekk4::dispid;
namespace ev = xvekk4::event;

// The option texts as a host knows them, in index order.
inline const std::vector<std::string> kShutterSpeedTexts{
    "OFF",    "1/30",   "1/60",    "1/100",   "1/250",   "1/500",    "1/1000",   "1/2000",
    "1/4000", "1/8000", "1/20000", "1/40000", "1/80000", "1/120000", "1/160000", "1/200000"};
inline const std::vector<std::string> kTriggerTypeTexts{"Normal",
                                                        "Edge Pre-select",
                                                        "Pulse Width Control",
                                                        "Frame Delay Readout",
                                                        "Long Time Exposure",
                                                        "Start-Stop",
                                                        "Smearless"};
inline const std::vector<std::string> kPartialScanTexts{"Full Frame", "1/2 Partial", "1/3 Partial",
                                                        "1/6 Partial"};
inline const std::vector<std::string> kBinningTexts{"Binning OFF", "Vertical Binning",
                                                    "Horizontal Binning", "V+H Binning"};

inline constexpr automation::HResult kInvalidValue = automation::kCtlEInvalidPropertyValue;
inline constexpr automation::HResult kDeviceIoError = automation::kCtlEDeviceIoError;
inline const std::string kInvalidInput = "Invalid input parameter";
inline const std::string kInvalidInputNull = "Invalid input parameter (NULL)";
inline const std::string kOnlyCom1To16 = "Only COM 1..16 is valid";
inline const std::string kUnknownCommand = "Unknown Command";

// The text of a failed ComPort set for `port`, with the line that names the cause as
// the port is now (the control's tests pin those lines).
inline std::string CameraNotFoundText(int port) {
    return "Camera not found or unable to open COM" + std::to_string(port) +
           ".\n\nMake sure that no other programs \n are connected to this COM port.\n" +
           platform::serial::DescribePortDiagnosis(port, platform::serial::DiagnosePort(port));
}

// Records the DISPID of every event and every stock Error event (as
// automation::kDispidErrorEvent in the same sequence), then runs the test's reaction.
class RecordingSink : public automation::EventSink {
public:
    void OnEvent(DispId dispid) override {
        events.push_back(dispid);
        if (onEvent) onEvent(dispid);
    }
    void OnError(const automation::ErrorEvent& error, bool& cancelDisplay) override {
        events.push_back(automation::kDispidErrorEvent);
        errors.push_back(error);
        cancelDisplay = cancelErrorDisplay;
    }
    // The events since the last call.
    Events Take() { return std::exchange(events, {}); }

    Events events;
    std::vector<automation::ErrorEvent> errors;
    bool cancelErrorDisplay = false;
    std::function<void(DispId)> onEvent;
};

// The AutomationError that `call` raises, or none (a failure of the test).
inline std::optional<AutomationError> ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& error) {
        return error;
    }
    ADD_FAILURE() << "no AutomationError raised";
    return std::nullopt;
}

// Expects `call` to fail with `status` and `description`, raised by the control
// (source "XVekK4").
inline void ExpectControlError(const std::function<void()>& call, automation::HResult status,
                               const std::string& description) {
    const auto error = ErrorOf(call);
    if (!error) return;
    EXPECT_EQ(automation::FormatStatus(error->status()), automation::FormatStatus(status));
    EXPECT_EQ(error->description(), description);
    EXPECT_EQ(error->source(), std::optional<std::string>("XVekK4"));
}

// Expects `call` to fail in the binding, before the control sees it: `status`, no source.
inline void ExpectBindingError(const std::function<void()>& call, automation::HResult status) {
    const auto error = ErrorOf(call);
    if (!error) return;
    EXPECT_EQ(automation::FormatStatus(error->status()), automation::FormatStatus(status));
    EXPECT_EQ(error->source(), std::nullopt);
}

class ControlTest : public testing::Test {
protected:
    ControlTest() { control_.Connect(sink_, automation::StockEvents::kIncluded); }
    ~ControlTest() override {
        for (int port = 1; port <= 16; ++port)
            VekK4ExitComm(port);
    }

    Variant Get(DispId id) { return control_.Invoke(id, InvokeKind::kPropertyGet); }
    void Put(DispId id, Variant value) {
        control_.Invoke(id, InvokeKind::kPropertyPut, {Argument(std::move(value))});
    }
    Variant Call(DispId id, const std::vector<Argument>& args = {}) {
        return control_.Invoke(id, InvokeKind::kMethod, args);
    }
    I2 GetI2(DispId id) { return Get(id).ToI2(); }

    k4sim::SimulatedCamera& StartCamera(int port, k4sim::SimulatorOptions options = {}) {
        return cameras_.Start(port, std::move(options));
    }
    k4sim::SimulatedCamera& camera(int port = 1) { return cameras_[port]; }
    // Starts a camera on `port`, connects to it through ComPort and forgets the events
    // and lines of the connection.
    void ConnectCamera(int port = 1) {
        StartCamera(port);
        ASSERT_NO_THROW(Put(dispid::kComPort, I2(port)));
        camera(port).ClearReceived();
        sink_.Take();
    }
    std::vector<std::string> Received(int port = 1) { return cameras_.ReceivedLines(port); }

    IsolatedEnvironment env_;
    SimulatedCameraRack cameras_{env_};
    automation::ScriptedPrompts prompts_;
    RecordingSink sink_;
    xvekk4::CXVekCamCtrl control_{prompts_};
};

}  // namespace k4test
