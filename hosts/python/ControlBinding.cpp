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
                                     std::string(automation::VarTypeName(param.type)),
                                     param.isOut));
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

// Prompts of the control (the stock Error event's message box, questions) go to a
// Python callable when one is given, else to standard error; questions are answered No.
class PythonPrompts final : public automation::PromptService {
public:
    explicit PythonPrompts(py::object callback) : callback_(std::move(callback)) {}

    void ShowMessage(std::string_view text, std::string_view caption) override {
        Report("message", text, caption);
    }
    automation::Answer AskYesNo(std::string_view text, std::string_view caption) override {
        return Report("question", text, caption) ? automation::Answer::kYes
                                                 : automation::Answer::kNo;
    }
    // A script has no file dialog: the windowless control never asks for one.
    automation::FileDialogResult AskFileName(const automation::FileDialogRequest&) override {
        return automation::FileDialogResult::Cancelled();
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

private:
    bool Report(const char* kind, std::string_view text, std::string_view caption) {
        py::gil_scoped_acquire gil;
        if (callback_.is_none()) {
            console_.ShowMessage(text, caption);
            return false;
        }
        try {
            return py::bool_(callback_(kind, TextToPython(text), TextToPython(caption)));
        } catch (py::error_already_set& error) {
            WarnAboutHandler("prompt callback", error);
            return false;
        }
    }

    py::object callback_;
    automation::ConsolePrompts console_{std::cerr, automation::Answer::kNo};
};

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

std::string TextFromPython(py::handle text) {
    if (PyBytes_Check(text.ptr()))
        return std::string(py::bytes(py::reinterpret_borrow<py::bytes>(text)));
    // Latin-1: every character U+0000..U+00FF is one byte of the control's 8-bit text;
    // any other raises UnicodeEncodeError naming the character and its position.
    py::object bytes = py::reinterpret_steal<py::object>(PyUnicode_AsLatin1String(text.ptr()));
    if (!bytes) throw py::error_already_set();
    return std::string(py::reinterpret_borrow<py::bytes>(bytes));
}

void WarnAboutHandler(std::string_view where, py::error_already_set& error) {
    std::ostringstream message;
    message << "xvekk4: " << where << " raised " << error.what();
    error.restore();
    PyErr_Clear();
    // A warnings filter may turn the warning into an exception: the control goes on
    // all the same.
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.str().c_str(), 1) != 0) PyErr_Clear();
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

// ---- Event sink.

class ControlObject::Sink final : public automation::EventSink {
public:
    Sink(py::object handler, const automation::DispatchTable& events)
        : handler_(std::move(handler)), events_(events) {}

    const py::object& handler() const { return handler_; }

    void OnEvent(DispId dispid) override {
        const MemberDescription* event = events_.Find(dispid);
        if (!event) return;
        py::gil_scoped_acquire gil;
        Call("On" + std::string(event->name), [](py::handle method) { method(); });
    }

    void OnError(const automation::ErrorEvent& error, bool& cancelDisplay) override {
        py::gil_scoped_acquire gil;
        Call("OnError", [&](py::handle method) {
            py::object event = py::module_::import("xvekk4").attr("ErrorEvent")(
                error.number, TextToPython(error.description), error.status,
                TextToPython(error.source), TextToPython(error.helpFile), error.helpContext,
                cancelDisplay);
            method(event);
            cancelDisplay = py::bool_(event.attr("cancel_display"));
        });
    }

private:
    template <class Invoke>
    void Call(const std::string& name, Invoke invoke) {
        try {
            if (!py::hasattr(handler_, name.c_str())) return;
            invoke(handler_.attr(name.c_str()));
        } catch (py::error_already_set& error) {
            WarnAboutHandler("event handler " + name, error);
        }
    }

    py::object handler_;
    const automation::DispatchTable& events_;
};

// ---- The control.

ControlObject::ControlObject(py::object promptCallback)
    : creator_(std::this_thread::get_id()),
      prompts_(std::make_unique<PythonPrompts>(std::move(promptCallback))),
      control_(xvekk4::CreateControl(*prompts_)) {}

ControlObject::~ControlObject() {
    Close();
}

void ControlObject::Close() {
    // The control first: its destruction closes the port and fires nothing; the sinks
    // and prompts it refers to go after it.
    py::gil_scoped_release release;
    control_.reset();
}

automation::ControlBase& ControlObject::Control() {
    if (std::this_thread::get_id() != creator_) {
        throw std::runtime_error(
            "xvekk4.Control is single-threaded: call it from the thread that created it");
    }
    if (!control_) throw std::runtime_error("the control is closed");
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

Variant ControlObject::InvokeReleasingGil(DispId dispid, InvokeKind kind,
                                          const std::vector<Argument>& args) {
    automation::ControlBase& control = Control();
    try {
        // Camera exchanges take 100 ms and more: other Python threads run meanwhile;
        // event handlers take the GIL back.
        py::gil_scoped_release release;
        return control.Invoke(dispid, kind, args);
    } catch (const AutomationError& error) {
        RaiseAutomationError(error);
    }
}

py::object ControlObject::Get(DispId dispid) {
    return VariantToPython(InvokeReleasingGil(dispid, InvokeKind::kPropertyGet, {}));
}

void ControlObject::Put(DispId dispid, py::handle value) {
    InvokeReleasingGil(dispid, InvokeKind::kPropertyPut, {Argument(VariantFromPython(value))});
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
        } else if (next < inArgs.size()) {
            args.emplace_back(VariantFromPython(inArgs[next++]));
        } else {
            args.push_back(Argument::Missing());
        }
    }
    // Arguments beyond the parameters go along, so the binding reports the bad count.
    for (; next < inArgs.size(); ++next)
        args.emplace_back(VariantFromPython(inArgs[next]));

    const Variant result = InvokeReleasingGil(dispid, InvokeKind::kMethod, args);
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
    auto sink = std::make_unique<Sink>(std::move(handler), control.eventTable());
    const auto cookie = control.Connect(*sink, automation::StockEvents::kIncluded);
    sinks_.emplace(cookie, std::move(sink));
    return cookie;
}

bool ControlObject::DisconnectHandler(automation::ConnectionCookie cookie) {
    const bool disconnected = Control().Disconnect(cookie);
    sinks_.erase(cookie);
    return disconnected;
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
