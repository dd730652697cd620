// The eight exports of VekK4Comm over an in-process camera model, without a port or
// the library's waits, so that the camera data report's exchanges run in the fast
// tier. A test program that links FakeCameraLibrary.cpp gets these definitions in
// place of the shared library's.
#pragma once

#include <string>
#include <vector>

#include "sim/CameraModel.h"

namespace k4test::fake_library {

// The camera on every port.
k4sim::CameraModel& Camera();

// Every command line sent, without its CR LF, in order.
std::vector<std::string>& SentLines();

}  // namespace k4test::fake_library
