// One control for the whole run, held as a host holds it: created through the module's
// factory, connected to its events (the stock Error event included) right after,
// prompts reported at once without waiting for input, calls invoked by DISPID, and
// destroyed at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>

#include "hosts/k4ctl/CallResolution.h"
#include "hosts/k4ctl/Report.h"
#include "platform/automation/ConsolePrompts.h"
#include "platform/automation/ControlBase.h"
#include "platform/automation/EventSink.h"

namespace k4ctl {

// The module's class factory; k4ctl creates through the ProgID (hosts/activation).
using ControlFactory =
    std::function<std::unique_ptr<automation::ControlBase>(automation::PromptService&)>;

// Invokes `call` on `control` by DISPID with host-owned Variants for its out-parameters.
// An automation error (or any exception of the call) is the outcome's error, never an
// exception. Every host of the control calls through here, so all see the same outs.
CallOutcome InvokeCall(automation::ControlBase& control, std::size_t index,
                       const ResolvedCall& call);

class ControlCreationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Session final : private automation::EventSink {
public:
    // Throws ControlCreationError when the factory fails or gives no control. `report`
    // receives the events and prompts and must outlive the session.
    Session(const ControlFactory& createControl, Report& report);
    // Disconnects from the events first, as a host does before it lets the control go.
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const automation::ControlBase& control() const noexcept { return *control_; }

    // Invokes the call with host-owned Variants for its out-parameters; events and
    // prompts meanwhile are reported with `index`. An automation error is the outcome's
    // error, never an exception.
    CallOutcome Run(std::size_t index, const ResolvedCall& call);

private:
    void OnEvent(automation::DispId dispid) override;
    // Leaves cancel-display as it is, so the control also shows the message.
    void OnError(const automation::ErrorEvent& error, bool& cancelDisplay) override;

    Report& report_;
    CallIndex runningCall_;
    automation::ConsolePrompts prompts_;  // declared before control_: it must outlive it
    std::unique_ptr<automation::ControlBase> control_;
    automation::ConnectionCookie connection_ = 0;
};

}  // namespace k4ctl
