// The timers of a page, behind an interface of their own so that the page models run
// and are tested without an event loop (the windows give them a QTimer each).
#pragma once

#include <chrono>

namespace ui {

class PageTimer {
public:
    virtual ~PageTimer() = default;

    // Starts the timer, or restarts it when it runs: its owner's handler runs `period`
    // from now and then every `period` until Stop.
    virtual void Start(std::chrono::milliseconds period) = 0;
    virtual void Stop() = 0;
};

}  // namespace ui
