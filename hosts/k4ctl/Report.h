// What a k4ctl run tells its reader, in the order things happen: the events and prompts
// of a call, then the call's outcome; usage errors; a control that cannot be created;
// the summary at the end; or, for --describe, the control's interfaces. PlainReport writes it for
// people, JsonReport as JSON lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/k4ctl/CallResolution.h"
#include "hosts/k4ctl/CallSyntax.h"
#include "hosts/k4ctl/ExitStatus.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ControlBase.h"
#include "platform/automation/EventSink.h"
#include "platform/automation/PromptService.h"
#include "platform/automation/Status.h"
#include "platform/automation/Variant.h"

namespace k4ctl {

// The index of the call during which something happened; none outside of any call.
using CallIndex = std::optional<std::size_t>;

struct EventRecord {
    automation::DispId dispid = 0;
    std::string name;                             // "Error" for the stock Error event
    std::optional<automation::ErrorEvent> error;  // the stock Error event's arguments
};

struct CallOutcome {
    std::size_t index = 0;
    const ResolvedCall& call;
    automation::Variant result;  // when there is no error
    std::optional<automation::AutomationError> error;
    // The out-parameters after the call, in declaration order; none for a missing one.
    std::vector<std::optional<automation::Variant>> outs;
};

class Report {
public:
    virtual ~Report() = default;

    virtual void Event(CallIndex in, const EventRecord& event) = 0;
    virtual void Prompt(CallIndex in, const automation::PromptRecord& prompt) = 0;
    virtual void Call(const CallOutcome& outcome) = 0;
    virtual void End(const RunSummary& summary) = 0;
    // --describe: the control's dispatch and event interfaces.
    virtual void Describe(const automation::ControlBase& control) = 0;

    // Told on standard error in every format, as for people: a CALL that was not run
    // (`call` is its text as given), and why the run could not start, such as a
    // control that cannot be created.
    void Usage(std::size_t index, std::string_view call, const UsageError& error);
    void Fatal(std::string_view what);

    // Whether something written to standard output did not arrive (a full disk, a
    // closed pipe): the run then stops, as its reader cannot follow it.
    bool OutputLost() const;

protected:
    // Both streams must outlive the report.
    Report(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    std::ostream& out_;
    std::ostream& err_;
};

// The line for standard error about a refused CALL (`index` 0-based):
//   k4ctl: CALL 2 "Foo": unknown name "Foo" (...) (column 1)
std::string UsageMessage(std::size_t index, std::string_view call, const UsageError& error);

}  // namespace k4ctl
