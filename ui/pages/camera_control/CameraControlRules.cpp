#include "ui/pages/camera_control/CameraControlRules.h"

#include <charconv>
#include <iterator>
#include <system_error>

namespace ui::camera_control {

// Always with a decimal point: the windows' toolkit sets the process locale from the
// environment, where printf would write a decimal comma.
std::string ExposureTimeText(int programmableExposure) {
    char text[32];
    const double milliseconds = (programmableExposure + 0.3) * 0.0584;
    const auto [end, error] =
        std::to_chars(std::begin(text), std::end(text), milliseconds, std::chars_format::fixed, 2);
    if (error != std::errc()) return {};
    return std::string(std::begin(text), end) + " ms";
}

}  // namespace ui::camera_control
