/*
 * Runs resolved calls on one control and turns what happens meanwhile into report entries.
 * Construction creates the control and then connects to its events; Run marks its index in
 * runningCall_, and events and prompts that arrive before it returns are reported with that index,
 * those outside of a call with none. InvokeCall does the dispatch itself and needs no Session, so
 * other hosts can share it.
 */
#include "hosts/k4ctl/Session.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/AutomationError.h"

namespace k4ctl {
namespace {

using automation::Argument;
using automation::Variant;
using Mode = ResolvedArgument::Mode;

// Marks the call that is running for as long as it runs.
class RunningCall {
public:
    RunningCall(CallIndex& slot, std::size_t index) : slot_(slot) { slot_ = index; }
    // Clearing in the destructor also covers leaving by an exception, so a later event is not
    // reported under a finished call.
    ~RunningCall() { slot_.reset(); }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;

private:
    CallIndex& slot_;
};

// Gives the caller a single exception type for a factory that throws, whatever it throws, and for
// one that returns null.
std::unique_ptr<automation::ControlBase> CreateOrExplain(const ControlFactory& createControl,
                                                         automation::PromptService& prompts) {
    std::unique_ptr<automation::ControlBase> control;
    try {
        control = createControl(prompts);
    } catch (const std::exception& error) {
        throw ControlCreationError(error.what());
    } catch (...) {
        throw ControlCreationError("unknown exception from the module's factory");
    }
    if (!control) throw ControlCreationError("the module's factory gave no control");
    return control;
}

}  // namespace

// The members are initialized in the order the class declares them: the control's constructor can
// already prompt through prompts_, with runningCall_ still empty, and Connect needs the finished
// control.
Session::Session(const ControlFactory& createControl, Report& report)
    : report_(report),
      prompts_(
          [this](const automation::PromptRecord& prompt) { report_.Prompt(runningCall_, prompt); },
          automation::Answer::kNo),
      control_(CreateOrExplain(createControl, prompts_)),
      connection_(control_->Connect(*this, automation::StockEvents::kIncluded)) {}

Session::~Session() {
    control_->Disconnect(connection_);
}

CallOutcome InvokeCall(automation::ControlBase& control, std::size_t index,
                       const ResolvedCall& call) {
    // The out-parameters' Variants belong to the host; the Arguments refer to them.
    std::vector<Variant> outValues(call.arguments.size());
    std::vector<Argument> arguments;
    arguments.reserve(call.arguments.size());
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        const ResolvedArgument& argument = call.arguments[i];
        switch (argument.mode) {
            case Mode::kIn:
                arguments.emplace_back(argument.value);
                break;
            case Mode::kOut:
                outValues[i] = argument.value;
                // The Argument refers to this element, so outValues has its full size from the
                // start and must not be resized before the call returns.
                arguments.push_back(Argument::ByRef(outValues[i]));
                break;
            case Mode::kMissing:
                arguments.push_back(Argument::Missing());
                break;
        }
    }

    CallOutcome outcome{.index = index, .call = call, .result = {}, .error = {}, .outs = {}};
    try {
        outcome.result = control.Invoke(call.member->dispid, InvokeKindOf(call.kind), arguments);
    } catch (const automation::AutomationError& error) {
        // An automation error keeps its own code; other standard exceptions become kEFail with
        // their text.
        outcome.error = error;
    } catch (const std::exception& error) {
        outcome.error = automation::AutomationError(automation::kEFail, error.what());
    }

    // Outs are collected after a failed call too. For parameters (in, out, out) with the second
    // missing, outs holds two entries: nullopt, then the third's value.
    if (call.kind == CallKind::kMethod) {
        for (std::size_t i = 0; i < call.arguments.size(); ++i) {
            if (!call.member->params[i].isOut) continue;
            outcome.outs.push_back(call.arguments[i].mode == Mode::kMissing
                                       ? std::nullopt
                                       : std::optional<Variant>(std::move(outValues[i])));
        }
    }
    return outcome;
}

CallOutcome Session::Run(std::size_t index, const ResolvedCall& call) {
    const RunningCall running(runningCall_, index);
    return InvokeCall(*control_, index, call);
}

void Session::OnEvent(automation::DispId dispid) {
    const automation::MemberDescription* event = control_->eventTable().Find(dispid);
    // An event that the control's table does not list is still reported, with its DISPID and an
    // empty name.
    report_.Event(runningCall_, {dispid, event ? std::string(event->name) : std::string(), {}});
}

void Session::OnError(const automation::ErrorEvent& error, bool& cancelDisplay) {
    static_cast<void>(cancelDisplay);
    report_.Event(runningCall_, {automation::kDispidErrorEvent, "Error", error});
}

}  // namespace k4ctl
