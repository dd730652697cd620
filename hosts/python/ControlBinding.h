// The XVekK4 control and its values as the Python module xvekk4 sees them.
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/ControlBase.h"

namespace xvekk4::python {

// xvekk4.AutomationError and xvekk4.UnknownNameError, added to `module`.
void RegisterErrorTypes(pybind11::module_& module);
// Raises `error` in Python with its scode, description and source.
[[noreturn]] void RaiseAutomationError(const automation::AutomationError& error);

// The control's texts are 8-bit: Latin-1 both ways. A str with a character beyond
// U+00FF raises UnicodeEncodeError; bytes pass as they are.
pybind11::str TextToPython(std::string_view text);
std::string TextFromPython(pybind11::handle text);

// None, bool, int (VT_I4; beyond 32 bits DISP_E_OVERFLOW), str and bytes (VT_BSTR);
// other types raise TypeError.
automation::Variant VariantFromPython(pybind11::handle value);
pybind11::object VariantToPython(const automation::Variant& value);

// Reports an exception that a Python callback raised as a RuntimeWarning and clears it,
// so that the control never sees it.
void WarnAboutHandler(std::string_view where, pybind11::error_already_set& error);

class ControlObject {
public:
    // `promptCallback(kind, text, caption)` receives the control's message boxes and
    // questions ("message", "question"; a true result answers Yes); None prints them
    // on standard error and answers No.
    explicit ControlObject(pybind11::object promptCallback);
    ~ControlObject();
    ControlObject(const ControlObject&) = delete;
    ControlObject& operator=(const ControlObject&) = delete;

    // Destroys the control: its port closes, no event fires. Later calls raise.
    void Close();

    pybind11::object Get(automation::DispId dispid);
    void Put(automation::DispId dispid, pybind11::handle value);
    // The in-parameters in order; out-parameters start as the zero of their type.
    // Returns the result, or a tuple of the result and the out-parameters in order.
    pybind11::object Call(automation::DispId dispid, const pybind11::args& inArgs);
    automation::DispId GetIdOfName(const std::string& name);

    // `handler`'s methods On<Event>() and OnError(event) receive the events, during the
    // call that fires them; what they raise is reported as a warning.
    automation::ConnectionCookie ConnectHandler(pybind11::object handler);
    bool DisconnectHandler(automation::ConnectionCookie cookie);

    // (dispatch interface name, members, event interface name, events); each member
    // (dispid, name, kind, type, ((param, type, is_out), ...), help string).
    static pybind11::tuple Describe();

private:
    class Sink;

    automation::ControlBase& Control();
    const automation::MemberDescription& Member(automation::DispId dispid);
    automation::Variant InvokeReleasingGil(automation::DispId dispid, automation::InvokeKind kind,
                                           const std::vector<automation::Argument>& args);

    std::thread::id creator_;
    std::unique_ptr<automation::PromptService> prompts_;
    std::map<automation::ConnectionCookie, std::unique_ptr<Sink>> sinks_;
    std::unique_ptr<automation::ControlBase> control_;  // last: goes first
};

}  // namespace xvekk4::python
