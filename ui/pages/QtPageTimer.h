// A page timer on a QTimer of the page's thread.
#pragma once

#include <QTimer>
#include <functional>

#include "ui/pages/PageTimer.h"

namespace ui {

class QtPageTimer final : public PageTimer {
public:
    // `onTimeout` runs at every tick.
    explicit QtPageTimer(std::function<void()> onTimeout);

    void Start(std::chrono::milliseconds period) override;
    void Stop() override;

    const QTimer& timer() const noexcept { return timer_; }

private:
    QTimer timer_;
};

}  // namespace ui
