// The XVekK4 control and its values as the Python module xvekk4 sees them.
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <memory>
#include <optional>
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

// The control's camera texts are 8-bit: Latin-1 both ways. A str with a character
// beyond U+00FF raises UnicodeEncodeError; bytes pass as they are.
pybind11::str TextToPython(std::string_view text);
std::string TextFromPython(pybind11::handle text);
// File names are the platform's bytes: str through os.fsencode, bytes as they are,
// os.PathLike through os.fspath; other types raise TypeError.
std::string FileNameFromPython(pybind11::handle fileName);

// None, bool (VT_BOOL), int (VT_I4; beyond 32 bits DISP_E_OVERFLOW), str and bytes
// (VT_BSTR); other types raise TypeError.
automation::Variant VariantFromPython(pybind11::handle value);
pybind11::object VariantToPython(const automation::Variant& value);

// What Python raised in a callback that must reach the caller of the control rather
// than a warning: KeyboardInterrupt and SystemExit from a handler, anything a signal
// handler raised. The first one is kept until the outermost call returns.
class PendingExit {
public:
    // Keeps KeyboardInterrupt and SystemExit; reports any other exception as a
    // RuntimeWarning, so that the control never sees it. Needs the GIL.
    void Report(std::string_view where, pybind11::error_already_set& error);
    void Keep(pybind11::error_already_set& error);
    bool IsSet() const noexcept { return error_.has_value(); }
    // Raises the kept exception, if any, and forgets it. Needs the GIL.
    void RaiseIfSet();

private:
    std::optional<pybind11::error_already_set> error_;
};

class ControlObject {
public:
    // `promptCallback(kind, text, caption)` receives the control's message boxes and
    // questions ("message", "question"; a true result answers Yes); None prints them
    // on standard error and answers No.
    explicit ControlObject(pybind11::object promptCallback);
    ~ControlObject();
    ControlObject(const ControlObject&) = delete;
    ControlObject& operator=(const ControlObject&) = delete;

    // Destroys the control: its port closes, no event fires, its handlers and prompt
    // callback are released. Called during a call of this control (from a handler), it
    // takes effect when the outermost call returns; every later call raises.
    void Close();
    bool closed() const noexcept { return !control_ || closeRequested_; }

    pybind11::object Get(automation::DispId dispid);
    void Put(automation::DispId dispid, pybind11::handle value);
    // The in-parameters in order; out-parameters start as the zero of their type.
    // Returns the result, or a tuple of the result and the out-parameters in order.
    pybind11::object Call(automation::DispId dispid, const pybind11::args& inArgs);
    automation::DispId GetIdOfName(const std::string& name);

    // `handler`'s methods On<Event>() and OnError(event) receive the events, during the
    // call that fires them; what they raise is reported as a warning, except
    // KeyboardInterrupt and SystemExit, which the call raises once it has returned.
    automation::ConnectionCookie ConnectHandler(pybind11::object handler);
    bool DisconnectHandler(automation::ConnectionCookie cookie);

    // The garbage collector's view of the Python objects the control holds (handlers
    // and prompt callback), so that a handler referring back to its control is freed.
    int Traverse(visitproc visit, void* arg) const;
    void ClearPythonReferences();

    // (dispatch interface name, members, event interface name, events); each member
    // (dispid, name, kind, type, ((param, type, is_out, text kind), ...), help string),
    // the text kind "file name" or "text" as the description marks it.
    static pybind11::tuple Describe();

private:
    class Sink;
    class Prompts;
    class CallScope;

    void RequireCreatorThread() const;
    automation::ControlBase& Control();
    const automation::MemberDescription& Member(automation::DispId dispid);
    automation::Variant Invoke(automation::DispId dispid, automation::InvokeKind kind,
                               const std::vector<automation::Argument>& args);
    void FinishOutermostCall();
    void Destroy();

    std::thread::id creator_;
    PendingExit pendingExit_;
    std::unique_ptr<Prompts> prompts_;
    std::map<automation::ConnectionCookie, std::unique_ptr<Sink>> sinks_;
    // Sinks disconnected during a call: the control may still be calling them.
    std::vector<std::unique_ptr<Sink>> retiredSinks_;
    int callDepth_ = 0;
    bool closeRequested_ = false;
    std::unique_ptr<automation::ControlBase> control_;  // last: goes first
};

}  // namespace xvekk4::python
