/*
 * Ties a callback to a QTimer's timeout once, at construction, so that starting and stopping never
 * touch the connection.
 */
#include "ui/pages/QtPageTimer.h"

#include <utility>

namespace ui {

QtPageTimer::QtPageTimer(std::function<void()> onTimeout) {
    QObject::connect(&timer_, &QTimer::timeout,
                     [onTimeout = std::move(onTimeout)] { onTimeout(); });
}

void QtPageTimer::Start(std::chrono::milliseconds period) {
    timer_.start(period);
}

void QtPageTimer::Stop() {
    timer_.stop();
}

}  // namespace ui
