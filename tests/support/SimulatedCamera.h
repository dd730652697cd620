// A simulated camera linked as COMn in an isolated port directory, for the tests of
// the layers that talk to a camera.
#pragma once

#include "TestEnvironment.h"
#include "sim/SimulatedCamera.h"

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

}  // namespace k4test
