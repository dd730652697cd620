// The exception of the automation binding: what a host receives when a property or
// method fails, and what the control's own code throws towards its callers.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/automation/Status.h"

namespace automation {

class AutomationError : public std::runtime_error {
public:
    // `source` names the module that raised the error ("XVekK4" for the control); the
    // binding leaves it empty for its own errors (unknown names, bad arguments).
    AutomationError(HResult status, const std::string& description,
                    std::optional<std::string> source = std::nullopt)
        : std::runtime_error(description),
          status_(status),
          description_(description),
          source_(std::move(source)) {}

    HResult status() const noexcept { return status_; }
    // The text in full, also when it holds a NUL byte (a file name as a caller gave
    // it), where what() ends.
    const std::string& description() const noexcept { return description_; }
    const std::optional<std::string>& source() const noexcept { return source_; }

private:
    HResult status_;
    std::string description_;
    std::optional<std::string> source_;
};

}  // namespace automation
