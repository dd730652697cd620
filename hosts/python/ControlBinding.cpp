// The XVekK4 control for Python: a thin object over the automation binding that gets,
// puts and calls members by DISPID, connects event handlers, and raises every
// automation error as xvekk4.AutomationError. The package's Control class (Python)
// turns the type description into attributes on top of it.
#include "hosts/python/ControlBinding.h"

#include <pybind11/stl.h>

#include <iostream>
#include <sstream>
#include <utility>

#include "module/XVekK4Module.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ConsolePrompts.h"
#include "platform/automation/Status.h"

namespace xvekk4::python {

namespace py = pybind11;
using automation::Argument;
using automation::AutomationError;
using automation::DispId;
using automation::InvokeKind;
using automation::MemberDescription;
using automation::Variant;
using automation::VarType;

namespace {

PyObject* automationErrorType = nullptr;
PyObject* unknownNameErrorType = nullptr;

// The zero of a declared type: what an out-parameter starts as.
Variant ZeroOf(VarType type) {
    switch (type) {
        case VarType::kI2:
            return std::int16_t{0};
        case VarType::kI4:
            return std::int32_t{0};
        case VarType::kBool:
            return false;
        case VarType::kBstr:
            return std::string();
        case VarType::kEmpty:
            break;
    }
    return {};
}

py::tuple DescribeParams(const MemberDescription& member) {
    py::list params;
    for (const auto& param : member.params) {
        params.append(py::make_tuple(std::string(param.name),
                                     std::string(automation::VarTypeName(param.type)), param.isOut,
                                     std::string(platform::text::TextKindName(param.text))));
    }
    return py::tuple(params);
}

py::list DescribeMembers(const automation::InterfaceDescription& description) {
    py::list members;
    for (const MemberDescription& member : description.members) {
        members.append(py::make_tuple(member.dispid, std::string(member.name),
                                      std::string(automation::MemberKindName(member.kind)),
                                      std::string(automation::VarTypeName(member.type)),
                                      DescribeParams(member), std::string(member.helpString)));
    }
    return members;
}

}  // namespace

void RegisterErrorTypes(py::module_& module) {
    automationErrorType =
        PyErr_NewExceptionWithDoc("xvekk4.AutomationError",
                                  "An automation error of the control or of the binding: "
                                  "scode, description and source as the control raised them.",
                                  PyExc_Exception, nullptr);
    const py::tuple bases =
        py::make_tuple(py::handle(automationErrorType), py::handle(PyExc_AttributeError));
    unknownNameErrorType = PyErr_NewExceptionWithDoc(
        "xvekk4.UnknownNameError",
        "A name that the control's interface does not have (DISP_E_UNKNOWNNAME); also an "
        "AttributeError, so hasattr() and getattr() with a default work.",
        bases.ptr(), nullptr);
    module.add_object("AutomationError", py::handle(automationErrorType));
    module.add_object("UnknownNameError", py::handle(unknownNameErrorType));
}

[[noreturn]] void RaiseAutomationError(const AutomationError& error) {
    PyObject* type = error.status() == automation::kDispEUnknownName ? unknownNameErrorType
                                                                     : automationErrorType;
    const std::string description = error.description();
    py::object instance = py::reinterpret_steal<py::object>(
        PyObject_CallFunction(type, "N", TextToPython(description).release().ptr()));
    if (!instance) throw py::error_already_set();
    instance.attr("scode") = py::int_(error.status());
    instance.attr("description") = TextToPython(description);
    instance.attr("source") =
        error.source() ? py::object(TextToPython(*error.source())) : py::object(py::none());
    PyErr_SetObject(type, instance.ptr());
    throw py::error_already_set();
}

py::str TextToPython(std::string_view text) {
    return py::reinterpret_steal<py::str>(
        PyUnicode_DecodeLatin1(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
}

std::string FileNameFromPython(py::handle fileName) {
    // os.fspath: str, bytes or what an os.PathLike gives; TypeError for anything else.
    const auto path = py::reinterpret_steal<py::object>(PyOS_FSPath(fileName.ptr()));
    if (!path) throw py::error_already_set();
    if (PyBytes_Check(path.ptr())) return std::string(py::reinterpret_borrow<py::bytes>(path));
    // os.fsencode: the file system encoding with its error handler (surrogateescape), so
    // that a name os.listdir() gave comes back as the same bytes.
    const auto bytes = py::reinterpret_steal<py::object>(PyUnicode_EncodeFSDefault(path.ptr()));
    if (!bytes) throw py::error_already_set();
    return std::string(py::reinterpret_borrow<py::bytes>(bytes));
}

std::string TextFromPython(py::handle text) {
    if (PyBytes_Check(text.ptr()))
        return std::string(py::bytes(py::reinterpret_borrow<py::bytes>(text)));
    // Latin-1: every character U+0000..U+00FF is one byte of the control's 8-bit text;
    // any other raises UnicodeEncodeError naming the character and its position.
    py::object bytes = py::reinterpret_steal<py::object>(PyUnicode_AsLatin1String(text.ptr()));
    if (!bytes) throw py::error_already_set();
    return std::string(py::reinterpret_borrow<py::bytes>(bytes));
}

Variant VariantFromPython(py::handle value) {
    if (value.is_none()) return {};
    if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
    if (PyLong_Check(value.ptr())) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        if (overflow != 0 || number < INT32_MIN || number > INT32_MAX) {
            RaiseAutomationError(AutomationError(
                automation::kDispEOverflow,
                "Overflow: " + std::string(py::str(value)) + " does not fit VT_I4"));
        }
        return static_cast<std::int32_t>(number);
    }
    if (PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr())) {
        return TextFromPython(value);
    }
    throw py::type_error("an automation value is None, bool, int, str or bytes, not " +
                         std::string(py::str(value.get_type().attr("__name__"))));
}

py::object VariantToPython(const Variant& value) {
    if (const auto* i2 = value.GetIf<std::int16_t>()) return py::int_(*i2);
    if (const auto* i4 = value.GetIf<std::int32_t>()) return py::int_(*i4);
    if (const auto* flag = value.GetIf<bool>()) return py::bool_(*flag);
    if (const auto* text = value.GetIf<std::string>()) return TextToPython(*text);
    return py::none();
}

// ---- What handlers raise.

void PendingExit::Report(std::string_view where, py::error_already_set& error) {
    if (error.matches(PyExc_KeyboardInterrupt) || error.matches(PyExc_SystemExit)) {
        Keep(error);
        return;
    }
    std::ostringstream message;
    message << "xvekk4: " << where << " raised " << error.what();
    // A warnings filter may turn the warning into an exception: the control goes on
    // all the same.
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.str().c_str(), 1) != 0) PyErr_Clear();
}

void PendingExit::Keep(py::error_already_set& error) {
    if (!error_) error_.emplace(std::move(error));
}

void PendingExit::RaiseIfSet() {
    if (!error_) return;
    py::error_already_set error = std::move(*error_);
    error_.reset();
    throw error;
}

namespace {

// The automation error of a call with more arguments than the method takes in Python:
// its in-parameters (`taken`), the out-parameters being returned.
[[noreturn]] void RaiseTooManyArguments(const MemberDescription& member, std::size_t taken,
                                        std::size_t given, std::size_t outs) {
    std::string text = "Invalid number of parameters: " + std::string(member.name) + " takes " +
                       std::to_string(taken) + (taken == 1 ? " argument" : " arguments") +
                       ", got " + std::to_string(given);
    if (outs > 0)
        text += " (its " + std::to_string(outs) +
                (outs == 1 ? " out-parameter is" : " out-parameters are") + " returned)";
    RaiseAutomationError(AutomationError(automation::kDispEBadParamCount, text));
}

// Calls `invoke` with the GIL held; what the Python code raises goes to `pendingExit`.
// Nothing runs once an exit is pending: the user asked to stop.
template <class Invoke>
void CallPython(PendingExit& pendingExit, std::string_view where, Invoke invoke) {
    py::gil_scoped_acquire gil;
    if (pendingExit.IsSet()) return;
    try {
        invoke();
    } catch (py::error_already_set& error) {
        pendingExit.Report(where, error);
    }
}

}  // namespace

// ---- Prompts.

// Prompts of the control (the stock Error event's message box, questions, file
// dialogs) go to a Python callable when one is given, else to standard error;
// questions are then answered No, file dialogs cancelled. Every Python object is made,
// converted and released with the GIL held.
class ControlObject::Prompts final : public automation::PromptService {
public:
    Prompts(py::object callback, PendingExit& pendingExit)
        : callback_(std::move(callback)), pendingExit_(pendingExit) {}

    void ShowMessage(std::string_view text, std::string_view caption) override {
        Ask("message", text, caption, [](const py::object&) {});
    }
    automation::Answer AskYesNo(std::string_view text, std::string_view caption) override {
        bool yes = false;
        Ask("question", text, caption,
            [&yes](const py::object& answer) { yes = PyObject_IsTrue(answer.ptr()) == 1; });
        return yes ? automation::Answer::kYes : automation::Answer::kNo;
    }
    // The callback gets ("save-file" or "open-file", filter, default extension) and
    // gives a path, or None to cancel. Without a callback: cancelled.
    automation::FileDialogResult AskFileName(
        const automation::FileDialogRequest& request) override {
        const char* kind =
            request.kind == automation::FileDialogKind::kSave ? "save-file" : "open-file";
        auto result = automation::FileDialogResult::Cancelled();
        if (!HasCallback()) return result;
        Ask(kind, request.filter, request.defaultExtension, [&result](const py::object& path) {
            if (!path.is_none())
                result = automation::FileDialogResult::Chosen(FileNameFromPython(path));
        });
        return result;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // Ctrl-C (or any signal whose handler raises) between the exchanges of a long call
    // stops it where it can stop, as a Cancel button would.
    bool CancelRequested() override {
        py::gil_scoped_acquire gil;
        if (!pendingExit_.IsSet() && PyErr_CheckSignals() != 0) {
            py::error_already_set raised;
            pendingExit_.Keep(raised);
        }
        return pendingExit_.IsSet();
    }

    const py::object& callback() const noexcept { return callback_; }
    bool HasCallback() {
        const py::gil_scoped_acquire gil;
        return !callback_.is_none();
    }
    void ClearCallback() { callback_ = py::none(); }

private:
    // Calls the callback and hands its answer to `use`, all with the GIL held.
    // Without a callback the prompt goes to standard error.
    template <class Use>
    void Ask(const char* kind, std::string_view text, std::string_view caption, Use use) {
        CallPython(pendingExit_, "prompt callback", [&] {
            if (callback_.is_none()) {
                console_.ShowMessage(text, caption);
                return;
            }
            const py::object answer = callback_(kind, TextToPython(text), TextToPython(caption));
            use(answer);
            if (PyErr_Occurred()) throw py::error_already_set();  // a failed __bool__
        });
    }

    py::object callback_;
    PendingExit& pendingExit_;
    automation::ConsolePrompts console_{std::cerr, automation::Answer::kNo};
};

// ---- Event sink.

class ControlObject::Sink final : public automation::EventSink {
public:
    Sink(py::object handler, const automation::DispatchTable& events, PendingExit& pendingExit)
        : handler_(std::move(handler)), events_(events), pendingExit_(pendingExit) {}

    const py::object& handler() const noexcept { return handler_; }
    void ClearHandler() { handler_ = py::none(); }

    void OnEvent(DispId dispid) override {
        const MemberDescription* event = events_.Find(dispid);
        if (!event) return;
        Call("On" + std::string(event->name), [](py::handle method) { method(); });
    }

    void OnError(const automation::ErrorEvent& error, bool& cancelDisplay) override {
        Call("OnError", [&](py::handle method) {
            py::object event = py::module_::import("xvekk4").attr("ErrorEvent")(
                error.number, TextToPython(error.description), error.status,
                TextToPython(error.source), TextToPython(error.helpFile), error.helpContext,
                cancelDisplay);
            method(event);
            const int cancel = PyObject_IsTrue(event.attr("cancel_display").ptr());
            if (cancel < 0) throw py::error_already_set();
            cancelDisplay = cancel == 1;
        });
    }

private:
    template <class Invoke>
    void Call(const std::string& name, Invoke invoke) {
        CallPython(pendingExit_, "event handler " + name, [&] {
            // The handler stays alive for the call even if it disconnects itself.
            const py::object handler = handler_;
            if (!py::hasattr(handler, name.c_str())) return;
            invoke(handler.attr(name.c_str()));
        });
    }

    py::object handler_;
    const automation::DispatchTable& events_;
    PendingExit& pendingExit_;
};

// ---- The control.

// One call of the control from Python, nested when a handler calls the control again.
// When the outermost one ends, what handlers asked for during it takes effect.
class ControlObject::CallScope {
public:
    explicit CallScope(ControlObject& owner) : owner_(owner) { ++owner_.callDepth_; }
    ~CallScope() {
        if (--owner_.callDepth_ == 0) owner_.FinishOutermostCall();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    ControlObject& owner_;
};

ControlObject::ControlObject(py::object promptCallback)
    : creator_(std::this_thread::get_id()),
      prompts_(std::make_unique<Prompts>(std::move(promptCallback), pendingExit_)),
      control_(xvekk4::CreateControl(*prompts_)) {}

ControlObject::~ControlObject() {
    // No call can be running: each holds a reference to this object.
    Destroy();
}

void ControlObject::Close() {
    RequireCreatorThread();
    if (callDepth_ > 0) {
        // The control is still on the stack below this handler: it goes when the
        // outermost call returns.
        closeRequested_ = true;
        return;
    }
    Destroy();
}

void ControlObject::Destroy() {
    {
        // The control first: its destruction closes the port and fires nothing; the
        // sinks and prompts it refers to go after it.
        py::gil_scoped_release release;
        control_.reset();
    }
    sinks_.clear();
    retiredSinks_.clear();
    prompts_->ClearCallback();
    closeRequested_ = false;
}

void ControlObject::FinishOutermostCall() {
    retiredSinks_.clear();
    if (closeRequested_) Destroy();
}

void ControlObject::RequireCreatorThread() const {
    if (std::this_thread::get_id() != creator_) {
        throw std::runtime_error(
            "xvekk4.Control is single-threaded: call it from the thread that created it");
    }
}

automation::ControlBase& ControlObject::Control() {
    RequireCreatorThread();
    if (closed()) throw std::runtime_error("the control is closed");
    return *control_;
}

const MemberDescription& ControlObject::Member(DispId dispid) {
    const MemberDescription* member = Control().dispatchTable().Find(dispid);
    if (!member) {
        RaiseAutomationError(AutomationError(automation::kDispEMemberNotFound,
                                             "No member with DISPID " + std::to_string(dispid)));
    }
    return *member;
}

Variant ControlObject::Invoke(DispId dispid, InvokeKind kind, const std::vector<Argument>& args) {
    automation::ControlBase& control = Control();
    std::optional<Variant> result;
    std::optional<AutomationError> error;
    {
        const CallScope scope(*this);
        try {
            // Camera exchanges take 100 ms and more: other Python threads run meanwhile;
            // event handlers take the GIL back.
            py::gil_scoped_release release;
            result = control.Invoke(dispid, kind, args);
        } catch (const AutomationError& raised) {
            error = raised;
        }
    }
    if (callDepth_ == 0) {
        // What the user asked for while the call ran wins over its outcome.
        pendingExit_.RaiseIfSet();
        if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
    if (error) RaiseAutomationError(*error);
    return std::move(*result);
}

py::object ControlObject::Get(DispId dispid) {
    return VariantToPython(Invoke(dispid, InvokeKind::kPropertyGet, {}));
}

void ControlObject::Put(DispId dispid, py::handle value) {
    Invoke(dispid, InvokeKind::kPropertyPut, {Argument(VariantFromPython(value))});
}

py::object ControlObject::Call(DispId dispid, const py::args& inArgs) {
    const MemberDescription& member = Member(dispid);
    std::vector<Variant> outs;
    outs.reserve(member.params.size());
    std::vector<Argument> args;
    args.reserve(member.params.size() + inArgs.size());
    std::size_t next = 0;
    for (const auto& param : member.params) {
        if (param.isOut) {
            outs.push_back(ZeroOf(param.type));
            args.push_back(Argument::ByRef(outs.back()));
        } else if (next >= inArgs.size()) {
            args.push_back(Argument::Missing());
        } else if (param.text == platform::text::TextKind::kFileName && !inArgs[next].is_none()) {
            args.emplace_back(Variant(FileNameFromPython(inArgs[next++])));
        } else {
            args.emplace_back(VariantFromPython(inArgs[next++]));
        }
    }
    // Counted as Python passes them: the out-parameters are returned, never passed.
    if (next < inArgs.size()) RaiseTooManyArguments(member, next, inArgs.size(), outs.size());

    const Variant result = Invoke(dispid, InvokeKind::kMethod, args);
    if (outs.empty()) return VariantToPython(result);
    py::tuple values(outs.size() + 1);
    values[0] = VariantToPython(result);
    for (std::size_t i = 0; i < outs.size(); ++i)
        values[i + 1] = VariantToPython(outs[i]);
    return values;
}

DispId ControlObject::GetIdOfName(const std::string& name) {
    try {
        return Control().GetIdOfName(name);
    } catch (const AutomationError& error) {
        RaiseAutomationError(error);
    }
}

automation::ConnectionCookie ControlObject::ConnectHandler(py::object handler) {
    automation::ControlBase& control = Control();
    auto sink = std::make_unique<Sink>(std::move(handler), control.eventTable(), pendingExit_);
    const auto cookie = control.Connect(*sink, automation::StockEvents::kIncluded);
    sinks_.emplace(cookie, std::move(sink));
    return cookie;
}

bool ControlObject::DisconnectHandler(automation::ConnectionCookie cookie) {
    const bool disconnected = Control().Disconnect(cookie);
    const auto found = sinks_.find(cookie);
    if (found != sinks_.end()) {
        if (callDepth_ > 0) retiredSinks_.push_back(std::move(found->second));
        sinks_.erase(found);
    }
    return disconnected;
}

int ControlObject::Traverse(visitproc visit, void* arg) const {
    Py_VISIT(prompts_->callback().ptr());
    for (const auto& [cookie, sink] : sinks_)
        Py_VISIT(sink->handler().ptr());
    for (const auto& sink : retiredSinks_)
        Py_VISIT(sink->handler().ptr());
    return 0;
}

void ControlObject::ClearPythonReferences() {
    prompts_->ClearCallback();
    for (const auto& [cookie, sink] : sinks_)
        sink->ClearHandler();
    for (const auto& sink : retiredSinks_)
        sink->ClearHandler();
}

py::tuple ControlObject::Describe() {
    automation::ConsolePrompts prompts([](const automation::PromptRecord&) {},
                                       automation::Answer::kNo);
    const auto control = xvekk4::CreateControl(prompts);
    const auto& dispatch = control->dispatchTable().description();
    const auto& events = control->eventTable().description();
    return py::make_tuple(std::string(dispatch.name), DescribeMembers(dispatch),
                          std::string(events.name), DescribeMembers(events));
}

}  // namespace xvekk4::python
