// Whether Qt finds a display to show windows on, and Qt's offscreen platform for the
// hosts that create windows without one.
#pragma once

namespace k4ctl {

// DISPLAY or WAYLAND_DISPLAY is set and not empty, or QT_QPA_PLATFORM names a platform.
bool HasWindowPlatform() noexcept;

// Without a display, sets QT_QPA_PLATFORM=offscreen, so that a Qt application can be
// created and its windows live without being seen. Call before creating it.
void UseOffscreenWithoutDisplay();

}  // namespace k4ctl
