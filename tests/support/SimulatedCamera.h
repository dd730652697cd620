// A simulated camera linked as COMn in an isolated port directory, for the tests of
// the layers that talk to a camera.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimulatedCamera.h"
#include "tests/support/TestEnvironment.h"

namespace k4test {

class SimulatedCameraOnPort {
public:
    SimulatedCameraOnPort(const IsolatedEnvironment& environment, int portNumber,
                          k4sim::SimulatorOptions options = {});
    ~SimulatedCameraOnPort();
    SimulatedCameraOnPort(const SimulatedCameraOnPort&) = delete;
    SimulatedCameraOnPort& operator=(const SimulatedCameraOnPort&) = delete;

    k4sim::SimulatedCamera& camera() { return camera_; }
    k4sim::SimulatedCamera* operator->() { return &camera_; }
    int portNumber() const { return portNumber_; }

private:
    const IsolatedEnvironment& environment_;
    int portNumber_;
    k4sim::SimulatedCamera camera_;
};

// The bytes of each line that `camera` received, in order.
std::vector<std::string> ReceivedLineBytes(const k4sim::SimulatedCamera& camera);

// Simulated cameras on COM1..COM16 of one environment, each started (or replaced) by
// its port number, for tests that switch between ports.
class SimulatedCameraRack {
public:
    explicit SimulatedCameraRack(const IsolatedEnvironment& environment)
        : environment_(environment) {}

    // Starts a camera on `port`; one that served the port before is stopped first.
    k4sim::SimulatedCamera& Start(int port, k4sim::SimulatorOptions options = {});
    // The camera started on `port`.
    k4sim::SimulatedCamera& operator[](int port);
    // The bytes of each line that camera received, in order.
    std::vector<std::string> ReceivedLines(int port);

private:
    const IsolatedEnvironment& environment_;
    std::array<std::unique_ptr<SimulatedCameraOnPort>, 17> cameras_;  // by port, 0 unused
};

}  // namespace k4test
