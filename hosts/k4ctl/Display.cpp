/*
 * Looks in the environment for a window platform and, finding none, selects Qt's offscreen one for
 * this process and the children it starts.
 */
#include "hosts/k4ctl/Display.h"

#include <cstdlib>

namespace k4ctl {
namespace {

bool IsSet(const char* name) noexcept {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool HasWindowPlatform() noexcept {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

void UseOffscreenWithoutDisplay() {
    if (!HasWindowPlatform()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace k4ctl
