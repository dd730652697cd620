#include "hosts/k4tool/QuitWhenShown.h"

#include <cstdio>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace k4tool {

void QuitWhenShown(QWidget& window) {
    // Exposure comes from the platform after show(); a zero timer looks after every
    // pass of the event loop without waiting in between.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed()) return;
        poll->stop();
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    poll->start(0);
}

}  // namespace k4tool
