// The report for people: one line per call on standard output, such as
//   BlackLevel = 100
//   BlackLevel := 256  error 0x800A017C: Invalid input parameter (XVekK4)
//   GetMinMaxBlackLevel(_, _) -> 0  [0, 255]
// with the events of the call indented under it; prompts, refused CALLs and the summary
// of a failed run go to standard error. Control characters of texts are escaped, so
// every line stays one line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "hosts/k4ctl/Report.h"

namespace k4ctl {

class PlainReport final : public Report {
public:
    PlainReport(std::ostream& out, std::ostream& err) : Report(out, err) {}

    void Event(CallIndex in, const EventRecord& event) override;
    void Prompt(CallIndex in, const automation::PromptRecord& prompt) override;
    void Call(const CallOutcome& outcome) override;
    void End(const RunSummary& summary) override;
    void Describe(const automation::ControlBase& control) override;

private:
    std::vector<std::string> eventsOfCall_;  // printed under the call's line
};

// A value as PlainReport shows it: 100, true, "1/60" (escaped), empty.
std::string FormatValue(const automation::Variant& value);

// A call's line as PlainReport prints it, such as "GetMinMaxBlackLevel(_, _) -> 0  [0, 255]".
std::string FormatCallLine(const CallOutcome& outcome);

// An event's line without indent, such as "event BlackLevelChanged (11)".
std::string FormatEventLine(const EventRecord& event);

}  // namespace k4ctl
