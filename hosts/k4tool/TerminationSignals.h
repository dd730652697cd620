// The requests to end the program that come as signals: Ctrl+C in the terminal
// (SIGINT), the end of the session or a kill (SIGTERM), a closed terminal (SIGHUP).
// Each ends the event loop, so that the program unwinds as after Quit: the control is
// destroyed, which closes its port, and the wire monitor's temporary directory is
// removed. A signal that the program was started with ignored (nohup, a background
// job) stays ignored.
#pragma once

namespace k4tool {

class TerminationSignals {
public:
    // Catches the signals from now on; needs the application object.
    TerminationSignals();
    // The signals are the system's again.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Whether one of the signals has come.
    bool Received() const;
    // After the unwinding: a received signal ends the process as the signal itself
    // would have (the shell and the session see it so); returns when none came.
    void EndByReceivedSignal() const;
};

}  // namespace k4tool
