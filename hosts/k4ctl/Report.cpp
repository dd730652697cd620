/*
 * Words the messages that go to standard error in either report format, flushing each at once, and
 * reads lost output from the stream's state.
 */
#include "hosts/k4ctl/Report.h"

#include <ostream>

#include "platform/automation/TextEscape.h"

namespace k4ctl {

std::string UsageMessage(std::size_t index, std::string_view call, const UsageError& error) {
    // Indexes are 0-based, people count from 1: index 1 prints as CALL 2.
    std::string message = "k4ctl: CALL " + std::to_string(index + 1) + " " +
                          automation::CQuoted(call) + ": " + error.what();
    if (error.column()) message += " (column " + std::to_string(*error.column()) + ")";
    return message;
}

void Report::Usage(std::size_t index, std::string_view call, const UsageError& error) {
    err_ << UsageMessage(index, call, error) << '\n' << std::flush;
}

bool Report::OutputLost() const {
    // The stream's failure state stays set until cleared, so a check after several writes still
    // sees an earlier loss.
    return out_.fail();
}

void Report::Fatal(std::string_view what) {
    err_ << "k4ctl: " << what << '\n' << std::flush;
}

}  // namespace k4ctl
