#include "hosts/k4tool/QuitWhenShown.h"

#include <cstdio>
#include <utility>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace k4tool {

void QuitWhenShown(QWidget& window, std::function<bool()> complete) {
    // Exposure comes from the platform after show(); a zero timer looks after every
    // pass of the event loop without waiting in between.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll, complete] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
        if (complete && !complete()) return;
        poll->stop();
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll->start(0);
}

}  // namespace k4tool
