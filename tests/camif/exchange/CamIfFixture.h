// A recording CCamIf and a simulated camera on COM1 of an isolated port directory.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/VekK4Comm.h"
#include "tests/camif/RecordingCamIf.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {

using namespace std::chrono_literals;
using k4sim::Fault;

// The three result messages of the command log.
inline const std::string kComplete = "COMPLETE";
// The stars belong to the text, which the tests compare character by character.
inline const std::string kTimeoutText = "Timeout waiting for answer *******************";
inline const std::string kOfflineText = "Operation failed. The Camera is offline ******";
inline const std::string kUnknownText = "Unknown Command ******************************";

class CamIfTest : public ::testing::Test {
protected:
    // The camera is running before the test body starts, but nothing is connected yet; that takes
    // ConnectCamera.
    CamIfTest() { StartCamera(1, {}); }
    ~CamIfTest() override {
        // The object goes first, while its camera still exists. The loop then closes whatever port
        // a test left open, so that it does not reach the next test.
        cam_.reset();
        for (int port = 1; port <= 16; ++port)
            VekK4ExitComm(port);
    }

    k4sim::SimulatedCamera& StartCamera(int port, k4sim::SimulatorOptions options) {
        return cameras_.Start(port, std::move(options));
    }
    k4sim::SimulatedCamera& camera(int port = 1) { return cameras_[port]; }
    // Connects on COM1 and forgets what the connection recorded.
    void ConnectCamera(int port = 1) {
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_EQ(cam_->Connect(port), 0);
        camera(port).ClearReceived();
        cam_->Clear();
    }
    std::vector<std::string> Received(int port = 1) { return cameras_.ReceivedLines(port); }
    void UpdateCamera(const std::function<void(k4sim::CameraModel&)>& change, int port = 1) {
        camera(port).UpdateModel(change);
    }
    void SetFirmware(int version) {
        UpdateCamera([&](k4sim::CameraModel& model) {
            auto identity = model.Identity();
            // Changes one field of a copy and writes the whole identity back, so the others keep
            // their values.
            identity.firmwareVersion = version;
            model.SetIdentity(identity);
        });
    }

    // `cameras_` is built from `env_`, so `env_` has to be declared first; destruction runs the
    // other way round.
    IsolatedEnvironment env_;
    SimulatedCameraRack cameras_{env_};
    std::unique_ptr<RecordingCamIf> cam_ = std::make_unique<RecordingCamIf>();
};

}  // namespace k4test
