// The library's exports against the simulated camera on COM1 of an isolated
// port directory; shared by the functional and the timing tests.
#pragma once

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/VekK4Comm.h"
#include "sim/SimulatedCamera.h"
#include "tests/support/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using k4sim::Fault;

inline long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { StartCamera({}); }
    void TearDown() override {
        for (int port = 1; port <= 255; ++port)
            VekK4ExitComm(port);
    }

    void StartCamera(k4sim::SimulatorOptions options, int port = 1) {
        camera_ = std::make_unique<k4sim::SimulatedCamera>(std::move(options));
        env_.LinkCom(port, camera_->DevicePath());
    }
    // Opens the port and forgets the probe's line, so tests see only their own bytes.
    void Open(int port = 1) {
        ASSERT_EQ(VekK4InitComm(port), 0);
        ASSERT_TRUE(camera_->WaitForLines(1, 1s));
        camera_->ClearReceived();
    }
    std::vector<std::string> Received() const { return ReceivedLineBytes(*camera_); }
    void SetCurrent(CameraCommand code, int value) {
        camera_->UpdateModel([&](k4sim::CameraModel& model) { model.Current().Set(code, value); });
    }

    IsolatedEnvironment env_;
    std::unique_ptr<k4sim::SimulatedCamera> camera_;
};

}  // namespace k4test
