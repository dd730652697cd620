/*
 * Ties the life of a simulated camera to its COM link: the constructor links the camera's device
 * path, and the destructor removes the link before the camera member goes. The rack keeps one such
 * object per port.
 */
#include "tests/support/SimulatedCamera.h"

#include <stdexcept>
#include <utility>

namespace k4test {

std::vector<std::string> ReceivedLineBytes(const k4sim::SimulatedCamera& camera) {
    std::vector<std::string> lines;
    for (const k4sim::ReceivedLine& line : camera.ReceivedLines())
        lines.push_back(line.bytes);
    return lines;
}

SimulatedCameraOnPort::SimulatedCameraOnPort(const IsolatedEnvironment& environment, int portNumber,
                                             k4sim::SimulatorOptions options)
    : environment_(environment), portNumber_(portNumber), camera_(std::move(options)) {
    environment_.LinkCom(portNumber_, camera_.DevicePath());
}

SimulatedCameraOnPort::~SimulatedCameraOnPort() {
    environment_.UnlinkCom(portNumber_);
}

k4sim::SimulatedCamera& SimulatedCameraRack::Start(int port, k4sim::SimulatorOptions options) {
    auto& slot = cameras_.at(static_cast<std::size_t>(port));
    // The old camera must go first: its destructor unlinks COM<port>, which would otherwise remove
    // the link that the new camera has just made.
    slot.reset();
    slot = std::make_unique<SimulatedCameraOnPort>(environment_, port, std::move(options));
    return slot->camera();
}

k4sim::SimulatedCamera& SimulatedCameraRack::operator[](int port) {
    // A port above 16 throws std::out_of_range here.
    const auto& slot = cameras_.at(static_cast<std::size_t>(port));
    if (!slot) throw std::logic_error("no camera started on COM" + std::to_string(port));
    return slot->camera();
}

std::vector<std::string> SimulatedCameraRack::ReceivedLines(int port) {
    return ReceivedLineBytes((*this)[port]);
}

}  // namespace k4test
