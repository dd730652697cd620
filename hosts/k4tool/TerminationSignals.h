// The requests to end the program that come as signals: Ctrl+C in the terminal
// (SIGINT), the end of the session or a kill (SIGTERM), a closed terminal (SIGHUP).
// Each asks the program to end from its event loop, as Quit does, so that it unwinds:
// the control is destroyed, which closes its port, and the wire monitor's temporary
// directory is removed. A signal that the program was started with ignored (nohup, a
// background job) stays ignored.
#pragma once

#include <functional>

namespace k4tool {

// One per process: a signal's handler is the process's.
class TerminationSignals {
public:
    // Catches the signals from now on; needs the application object.
    TerminationSignals();
    // The signals are the system's again.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // What a signal does from the event loop: `end` from now on, the application's quit
    // until then.
    void EndWith(std::function<void()> end);
    // Whether one of the signals has come.
    bool Received() const;
    // After the unwinding: a received signal ends the process as the signal itself
    // would have (the shell and the session see it so); returns when none came.
    void EndByReceivedSignal() const;
};

}  // namespace k4tool
