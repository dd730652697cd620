#include "SimulatedCamera.h"

#include <utility>

namespace k4test {

SimulatedCameraOnPort::SimulatedCameraOnPort(const IsolatedEnvironment& environment, int portNumber,
                                             k4sim::SimulatorOptions options)
    : environment_(environment), portNumber_(portNumber), camera_(std::move(options)) {
    environment_.LinkCom(portNumber_, camera_.DevicePath());
}

SimulatedCameraOnPort::~SimulatedCameraOnPort() {
    environment_.UnlinkCom(portNumber_);
}

}  // namespace k4test
