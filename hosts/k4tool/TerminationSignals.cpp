#include "hosts/k4tool/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace k4tool {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The pipe from the handler to the event loop: a handler may do nearly nothing itself.
int wakeRead = -1;
int wakeWrite = -1;
volatile std::sig_atomic_t received = 0;
QSocketNotifier* notifier = nullptr;
std::function<void()> endProgram;

void RestoreDefaults() {
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            std::signal(signal, SIG_DFL);
    }
}

extern "C" void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    received = signal;
    // The first signal asks; a second one, while the program is caught in a long
    // exchange with the camera, ends it at once.
    RestoreDefaults();
    const char byte = 1;
    static_cast<void>(write(wakeWrite, &byte, 1));
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    int fds[2];
    // Without the pipe the signals keep ending the process, as without this object.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
    notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        notifier->setEnabled(false);
        endProgram ? endProgram() : QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (wakeRead < 0) return;
    RestoreDefaults();
    delete notifier;
    notifier = nullptr;
    endProgram = nullptr;
    close(wakeRead);
    close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

void TerminationSignals::EndWith(std::function<void()> end) {
    endProgram = std::move(end);
}

bool TerminationSignals::Received() const {
    return received != 0;
}

void TerminationSignals::EndByReceivedSignal() const {
    const int signal = received;
    if (signal == 0) return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace k4tool
