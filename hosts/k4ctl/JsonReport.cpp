/*
 * Turns each report callback into JSON lines on the output stream. The callbacks build their
 * fields with json::Object and pass the finished text to WriteLine, the one place that writes.
 * Nothing is kept between callbacks, so an event or prompt reported while a call runs comes out
 * before the line of that call; the index in "in" links the two. Describe is the exception in
 * shape: it writes a line for each member, with the library's lines around them if there is a
 * library.
 */
#include "hosts/k4ctl/JsonReport.h"

#include <optional>
#include <ostream>
#include <vector>

#include "hosts/k4ctl/JsonLine.h"
#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/TypeLibrary.h"

namespace k4ctl {
namespace {

using automation::Variant;

// The test is for presence, not for the number: the first call's index 0 prints as 0, and null
// stands for something that happened outside a call. The field itself is always there.
std::string IndexValue(CallIndex index) {
    return index ? json::Number(static_cast<std::int64_t>(*index)) : std::string(json::kNull);
}

std::string StatusText(automation::HResult status) {
    return json::Text(automation::FormatStatus(status));
}

std::string ErrorObject(const automation::AutomationError& error) {
    // The conditional for the source gives a string_view, in one case of a temporary string. That
    // string lives until the end of this whole expression, and Add copies the characters before
    // then; storing the view in a variable first would leave it dangling.
    return json::Object()
        .Add("scode", StatusText(error.status()))
        .Add("description", json::Text(error.description()))
        .Add("source", error.source() ? json::Text(*error.source()) : json::kNull)
        .str();
}

std::string OutsArray(const CallOutcome& outcome) {
    std::vector<std::string> outs;
    // An entry without a value becomes null instead of being dropped, so the entries after it keep
    // their positions. An empty value prints as null too, so the two look the same to a reader.
    for (const std::optional<Variant>& out : outcome.outs)
        outs.push_back(out ? json::Value(*out) : std::string(json::kNull));
    return json::Array(outs);
}

// Goes by the member's declaration, so Call decides on the "out" field independently of what a
// particular run returned.
bool HasOutParams(const automation::MemberDescription& member) {
    for (const automation::ParamDescription& param : member.params) {
        if (param.isOut) return true;
    }
    return false;
}

std::string TypeName(automation::VarType type) {
    return json::Text(automation::VarTypeName(type));
}

std::string ParamsArray(const automation::MemberDescription& member) {
    std::vector<std::string> params;
    for (const automation::ParamDescription& param : member.params) {
        params.push_back(json::Object()
                             .Add("name", json::Text(param.name))
                             .Add("vt", TypeName(param.type))
                             .Add("out", json::Bool(param.isOut))
                             .str());
    }
    return json::Array(params);
}

// Properties, methods and events share this shape. The kind is passed in because Describe marks
// every member of the event interface as "event" and takes the others' kind from the member
// itself.
std::string MemberLine(const automation::InterfaceDescription& owner,
                       const automation::MemberDescription& member, std::string_view kind) {
    return json::Object()
        .Add("interface", json::Text(owner.name))
        .Add("dispid", json::Number(member.dispid))
        .Add("name", json::Text(member.name))
        .Add("kind", json::Text(kind))
        .Add("vt", TypeName(member.type))
        .Add("params", ParamsArray(member))
        .Add("help", json::Text(member.helpString))
        .str();
}

std::string LibraryLine(const automation::TypeLibraryDescription& library) {
    return json::Object()
        .Add("library", json::Text(library.name))
        .Add("uuid", json::Text(automation::FormatGuid(library.uuid)))
        .Add("version", json::Text(automation::FormatVersion(library)))
        .Add("lcid", json::Number(static_cast<std::int64_t>(library.locale)))
        .Add("control", json::Bool(library.isControlLibrary))
        .Add("help", json::Text(library.helpString))
        .Add("helpfile", json::Text(library.helpFile))
        .str();
}

// Both interface pointers are followed without a test, so the description must have its default
// and its source interface set.
std::string CoClassLine(const automation::CoClassDescription& coClass) {
    return json::Object()
        .Add("coclass", json::Text(coClass.name))
        .Add("uuid", json::Text(automation::FormatGuid(coClass.uuid)))
        .Add("default", json::Text(coClass.defaultInterface->name))
        .Add("source", json::Text(coClass.defaultSourceInterface->name))
        .Add("help", json::Text(coClass.helpString))
        .str();
}

}  // namespace

void JsonReport::Event(CallIndex in, const EventRecord& event) {
    json::Object line;
    line.Add("in", IndexValue(in))
        .Add("event", json::Text(event.name))
        .Add("dispid", json::Number(event.dispid));
    // An event without an error ends after "dispid"; the four error fields come together or not at
    // all.
    if (event.error) {
        line.Add("number", json::Number(event.error->number))
            .Add("scode", StatusText(event.error->status))
            .Add("description", json::Text(event.error->description))
            .Add("source", json::Text(event.error->source));
    }
    WriteLine(line.str());
}

void JsonReport::Prompt(CallIndex in, const automation::PromptRecord& prompt) {
    WriteLine(json::Object()
                  .Add("in", IndexValue(in))
                  .Add("prompt", json::Text(automation::PromptKindName(prompt.kind)))
                  .Add("text", json::Text(prompt.text))
                  .str());
}

// A put answers "ok" or its error; a get or method its type and its result or error,
// and a method with out-parameters their values after the call.
void JsonReport::Call(const CallOutcome& outcome) {
    const ResolvedCall& call = outcome.call;
    json::Object line;
    line.Add("i", json::Number(static_cast<std::int64_t>(outcome.index)))
        .Add("call", json::Text(call.text))
        .Add("kind", json::Text(CallKindName(call.kind)));
    // A put has no result whose type could be told, so its line goes without "vt".
    if (call.kind != CallKind::kPut) line.Add("vt", TypeName(call.member->type));
    // Exactly one of "error", "ok" and "result" is written. The error is tested first, so a put
    // that failed does not also say "ok".
    if (outcome.error) {
        line.Add("error", ErrorObject(*outcome.error));
    } else if (call.kind == CallKind::kPut) {
        line.Add("ok", json::Bool(true));
    } else {
        line.Add("result", json::Value(outcome.result));
    }
    // Does not depend on the error: a failed method that declares out-parameters still gets its
    // "out" field, holding whatever the outcome has, down to an empty array.
    if (call.kind == CallKind::kMethod && HasOutParams(*call.member))
        line.Add("out", OutsArray(outcome));
    WriteLine(line.str());
}

// The exit status is worked out before this line is written, so it cannot include the loss of this
// very line; Run in Program.cpp checks the output once more afterwards.
void JsonReport::End(const RunSummary& summary) {
    WriteLine(json::Object()
                  .Add("end", json::Bool(true))
                  .Add("calls", json::Number(static_cast<std::int64_t>(summary.callsRun)))
                  .Add("errors", json::Number(static_cast<std::int64_t>(summary.errors())))
                  .Add("exit", json::Number(static_cast<int>(summary.exitStatus())))
                  .str());
}

// The library's line first and its class's line last, when the control has a library.
void JsonReport::Describe(const automation::ControlBase& control) {
    // The pointer is null for a control without a library; the members are then described without
    // the two outer lines.
    const automation::TypeLibraryDescription* library = control.typeLibrary();
    if (library) WriteLine(LibraryLine(*library));
    const automation::InterfaceDescription& dispatch = control.dispatchTable().description();
    for (const automation::MemberDescription& member : dispatch.members)
        WriteLine(MemberLine(dispatch, member, automation::MemberKindName(member.kind)));
    const automation::InterfaceDescription& events = control.eventTable().description();
    for (const automation::MemberDescription& member : events.members)
        WriteLine(MemberLine(events, member, "event"));
    if (library) WriteLine(CoClassLine(library->coClass));
}

// Flushing each line lets a program at the other end of a pipe react to it at once, and makes a
// failed write show now, while CallRunner is about to check the output, and not some calls later.
void JsonReport::WriteLine(const std::string& line) {
    out_ << line << '\n' << std::flush;
}

}  // namespace k4ctl
