// Helpers shared by the automation tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/automation/AutomationError.h"

namespace toy {

// The AutomationError that `call` raises, or none (a failure of the test).
inline std::optional<automation::AutomationError> ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const automation::AutomationError& error) {
        return error;
    }
    ADD_FAILURE() << "no AutomationError raised";
    return std::nullopt;
}

}  // namespace toy
