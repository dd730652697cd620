// The exit status of k4ctl, decided in one place from what the run counted.
#pragma once

#include <cstddef>

namespace k4ctl {

enum class ExitStatus : int {
    kSuccess = 0,
    kAutomationError = 1,  // a call raised an automation error
    kUsageError = 2,       // a bad command line or CALL: nothing, or not that CALL, ran
    kNoControl = 3,        // the control cannot be created
    kOutputError = 4,      // standard output could not be written
};

struct RunSummary {
    std::size_t callsRun = 0;
    std::size_t automationErrors = 0;
    std::size_t usageErrors = 0;
    bool controlFailed = false;  // the control could not be created
    bool outputLost = false;     // a line could not be written; the run stopped there

    // Calls that failed and CALLs refused.
    std::size_t errors() const noexcept { return automationErrors + usageErrors; }

    // Result codes and error events do not count: they are what the control answers.
    ExitStatus exitStatus() const noexcept {
        if (outputLost) return ExitStatus::kOutputError;
        if (controlFailed) return ExitStatus::kNoControl;
        if (usageErrors > 0) return ExitStatus::kUsageError;
        if (automationErrors > 0) return ExitStatus::kAutomationError;
        return ExitStatus::kSuccess;
    }
};

}  // namespace k4ctl
