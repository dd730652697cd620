/*
 * Shows a run as lines for people. Event keeps the lines of events that belong to a call in
 * eventsOfCall_; Call then prints the call's own line, the kept lines beneath it, and empties the
 * list, so the events must be reported before their call. Prompts do not wait and go to the error
 * stream at once. The Format functions touch no stream and can be used alone.
 */
#include "hosts/k4ctl/PlainReport.h"

#include <ostream>

#include "platform/automation/InterfaceDescription.h"
#include "platform/automation/TextEscape.h"

namespace k4ctl {
namespace {

using automation::Variant;
using Mode = ResolvedArgument::Mode;

std::string ErrorText(const automation::AutomationError& error) {
    std::string text = "error " + automation::FormatStatus(error.status()) + ": ";
    // A description may contain a line break, which unescaped would split the one line of the
    // call.
    AppendCEscaped(text, error.description(), automation::Quotes::kEscaped);
    if (error.source()) text += " (" + *error.source() + ")";
    return text;
}

// The out-parameter as the call passed it: "_", or "_:value" when it did not start
// as 0 or the empty text.
std::string OutArgumentText(const ResolvedArgument& argument) {
    // Compares with what an empty value becomes in the same type. For an integer that is 0, so a
    // start value of 5 prints as "_:5", while one written as "_:0" prints as plain "_".
    if (argument.value == Variant().ChangeType(argument.value.type())) return "_";
    return "_:" + FormatValue(argument.value);
}

// "Name", "Name := value" or "Name(args)", the member's name as declared.
std::string CallHead(const ResolvedCall& call) {
    std::string head(call.member->name);
    switch (call.kind) {
        case CallKind::kGet:
            return head;
        case CallKind::kPut:
            // A put must carry its value as the first argument; front() on an empty list would be
            // undefined.
            return head + " := " + FormatValue(call.arguments.front().value);
        case CallKind::kMethod:
            break;
    }
    head += '(';
    // Stays empty until an argument has been printed, so that skipping a missing one leaves no
    // stray comma.
    const char* separator = "";
    for (const ResolvedArgument& argument : call.arguments) {
        if (argument.mode == Mode::kMissing) continue;
        head += separator;
        head +=
            argument.mode == Mode::kOut ? OutArgumentText(argument) : FormatValue(argument.value);
        separator = ", ";
    }
    return head + ')';
}

std::string OutsText(const CallOutcome& outcome) {
    std::string text = "[";
    const char* separator = "";
    for (const std::optional<Variant>& out : outcome.outs) {
        text += separator;
        text += out ? FormatValue(*out) : "missing";
        separator = ", ";
    }
    return text + ']';
}

std::string Counted(std::size_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace

std::string FormatValue(const Variant& value) {
    // Texts are caught before ToBstr so that they get quotes: the text "100" stays distinct from
    // the number 100.
    if (const auto* text = value.GetIf<std::string>()) return automation::CQuoted(*text);
    if (const auto* flag = value.GetIf<bool>()) return *flag ? "true" : "false";
    if (value.IsEmpty()) return "empty";
    return value.ToBstr();
}

std::string FormatCallLine(const CallOutcome& outcome) {
    const ResolvedCall& call = outcome.call;
    std::string line = CallHead(call);
    // An error closes the line: neither a result nor out-values are shown after it, unlike in
    // JsonReport.
    if (outcome.error) return line + "  " + ErrorText(*outcome.error);
    switch (call.kind) {
        case CallKind::kGet:
            return line + " = " + FormatValue(outcome.result);
        case CallKind::kPut:
            return line;
        case CallKind::kMethod:
            break;
    }
    // Decided by the declared type, not by the value: a method declared without a result says
    // "done", and any other shows its result even if that is empty.
    line += call.member->type == automation::VarType::kEmpty ? " done"
                                                             : " -> " + FormatValue(outcome.result);
    // Methods without parameters get no empty brackets.
    if (!call.member->params.empty() && !outcome.outs.empty()) line += "  " + OutsText(outcome);
    return line;
}

std::string FormatEventLine(const EventRecord& event) {
    std::string line = "event " + event.name + " (" + std::to_string(event.dispid) + ")";
    if (event.error) {
        line += ": " + std::to_string(event.error->number) + " " +
                automation::FormatStatus(event.error->status) + " ";
        AppendCEscaped(line, event.error->description, automation::Quotes::kEscaped);
        line += " (" + event.error->source + ")";
    }
    return line;
}

void PlainReport::Event(CallIndex in, const EventRecord& event) {
    // An event outside a call has no line to stand under, so it is printed at once and without
    // indent.
    if (in) {
        eventsOfCall_.push_back("  " + FormatEventLine(event));
    } else {
        out_ << FormatEventLine(event) << '\n' << std::flush;
    }
}

void PlainReport::Prompt(CallIndex in, const automation::PromptRecord& prompt) {
    static_cast<void>(in);
    err_ << automation::FormatPrompt(prompt) << '\n' << std::flush;
}

void PlainReport::Call(const CallOutcome& outcome) {
    out_ << FormatCallLine(outcome) << '\n';
    for (const std::string& line : eventsOfCall_)
        out_ << line << '\n';
    eventsOfCall_.clear();
    // One flush covers the call and its events, so they reach the reader together.
    out_ << std::flush;
}

void PlainReport::End(const RunSummary& summary) {
    // A control that could not be created is not part of errors(); CallRunner has already reported
    // it, and nothing is added here.
    if (summary.errors() == 0) return;
    // Refused CALLs count as errors but not as run: two bad CALLs on the command line give "0
    // calls run, 2 errors".
    err_ << "k4ctl: " << Counted(summary.callsRun, "call") << " run, "
         << Counted(summary.errors(), "error") << '\n'
         << std::flush;
}

void PlainReport::Describe(const automation::ControlBase& control) {
    // A type library is printed in place of the two separate interfaces, not in addition to them.
    if (const automation::TypeLibraryDescription* library = control.typeLibrary()) {
        automation::PrintTypeLibrary(out_, *library);
        out_ << std::flush;
        return;
    }
    automation::PrintInterface(out_, control.dispatchTable().description());
    out_ << '\n';
    automation::PrintInterface(out_, control.eventTable().description());
    out_ << std::flush;
}

}  // namespace k4ctl
