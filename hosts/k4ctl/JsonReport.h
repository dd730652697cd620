// The report for programs: exactly one compact JSON object per line on standard output,
// flushed line by line, in the order things happen:
//   {"i":0,"call":"GetMinMaxBlackLevel","kind":"method","vt":"VT_I2","result":0,"out":[0,255]}
//   {"i":1,"call":"BlackLevel=256","kind":"put","error":{"scode":"0x800A017C",...}}
//   {"in":1,"event":"BlackLevelChanged","dispid":11}
//   {"in":2,"prompt":"message","text":"...","caption":"XVekK4"}
//   {"i":3,"call":"Foo","usage":"unknown name \"Foo\" ...","column":1}
//   {"fatal":"cannot create the control: ..."}
//   {"end":true,"calls":3,"errors":1,"exit":1}
// Texts are 8-bit: each byte is the character U+0000..U+00FF of the same number.
#pragma once

#include <iosfwd>
#include <string_view>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "k4ctl/Report.h"

namespace k4ctl {

class JsonReport final : public Report {
public:
    // `out` must outlive the report.
    explicit JsonReport(std::ostream& out) : out_(out) {}

    void Event(CallIndex in, const EventRecord& event) override;
    void Prompt(CallIndex in, const automation::PromptRecord& prompt) override;
    void Call(const CallOutcome& outcome) override;
    void Usage(std::size_t index, std::string_view call, const UsageError& error) override;
    void Fatal(std::string_view what) override;
    void End(const RunSummary& summary) override;
    // One line per member: {"interface","dispid","name","kind","vt","params","help"}.
    void Describe(const automation::ControlBase& control) override;

private:
    void WriteLine(const QJsonObject& line);

    std::ostream& out_;
};

// Each byte as the character of the same number (Latin-1).
QString Latin1(std::string_view bytes);
// A number, true/false, a string, or null for VT_EMPTY.
QJsonValue JsonValue(const automation::Variant& value);

}  // namespace k4ctl
