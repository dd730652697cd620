// The report for programs: exactly one compact JSON object per line on standard output,
// flushed line by line, in the order things happen, each with its fields in this order:
//   {"i":0,"call":"GetMinMaxBlackLevel","kind":"method","vt":"VT_I2","result":0,"out":[0,255]}
//   {"i":1,"call":"BlackLevel=256","kind":"put","error":{"scode":"0x800A017C",...}}
//   {"in":1,"event":"BlackLevelChanged","dispid":11}
//   {"in":2,"prompt":"message","text":"..."}
//   {"end":true,"calls":3,"errors":1,"exit":1}
// A refused CALL and a control that cannot be created are told on standard error, as
// for people; the end line still counts them. Texts are 8-bit (see JsonLine.h).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "hosts/k4ctl/Report.h"

namespace k4ctl {

class JsonReport final : public Report {
public:
    JsonReport(std::ostream& out, std::ostream& err) : Report(out, err) {}

    void Event(CallIndex in, const EventRecord& event) override;
    void Prompt(CallIndex in, const automation::PromptRecord& prompt) override;
    void Call(const CallOutcome& outcome) override;
    void End(const RunSummary& summary) override;
    // One line per member: {"interface","dispid","name","kind","vt","params","help"}.
    void Describe(const automation::ControlBase& control) override;

private:
    void WriteLine(const std::string& line);
};

}  // namespace k4ctl
