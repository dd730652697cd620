// xvekk4.Simulator: the simulated camera on a pseudo-terminal, linked as COMn in a port
// directory for as long as it is open, so that a user's tests run without a camera.
#include "hosts/python/SimulatorBinding.h"

#include <pybind11/stl.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

#include "hosts/python/ControlBinding.h"
#include "platform/serial/SerialPort.h"
#include "sim/PortLink.h"
#include "sim/SimulatedCamera.h"

namespace xvekk4::python {

namespace py = pybind11;
using k4sim::Fault;

namespace {

// A fault by its Python name; `value` is the one argument a fault may take. Numbers
// have the bounds that k4sim's --fault gives them.
struct FaultKind {
    std::string_view name;
    std::string_view valueMeaning;        // empty: takes no value
    // Decides how a value is handled: with a range set, MakeFault goes through FaultNumber, which
    // dereferences this pointer without a null test.
    const k4sim::FaultValueRange* range;  // of a number; none for a text or no value
    int defaultValue;                     // of a number
    // Takes both forms of the value, and each entry uses at most one of them. The lambdas in the
    // table capture nothing, so they convert to this plain function pointer and the table can be
    // constexpr.
    Fault (*make)(int number, py::handle value);
};

// MakeFault and the help text in RegisterSimulator both read this table, so a new entry is
// accepted and documented at once. An entry with a range also needs a valueMeaning, or its value
// is refused before the range is looked at. Defaults stand twice, in the text and in defaultValue
// (120, 3, 1500), and must be changed together.
constexpr std::array kFaultKinds = {
    FaultKind{"silent", "", nullptr, 0, [](int, py::handle) { return Fault::Silent(); }},
    FaultKind{"refuse", "", nullptr, 0, [](int, py::handle) { return Fault::Refuse(); }},
    FaultKind{"reply", "the exact bytes sent instead of the answer", nullptr, 0,
              [](int, py::handle value) { return Fault::Reply(TextFromPython(value)); }},
    FaultKind{"without_equals", "", nullptr, 0,
              [](int, py::handle) { return Fault::WithoutEquals(); }},
    FaultKind{"overlong", "bytes before CR LF (default 120)", &k4sim::kOverlongLengthRange, 120,
              [](int length, py::handle) {
                  // FaultNumber has checked the range by now; a negative int would turn into a
                  // huge size_t here.
                  return Fault::OverlongLine(static_cast<std::size_t>(length));
              }},
    FaultKind{"noise", "the bytes sent before the answer", nullptr, 0,
              [](int, py::handle value) { return Fault::NoiseBefore(TextFromPython(value)); }},
    FaultKind{"lone_crlf", "", nullptr, 0, [](int, py::handle) { return Fault::LoneCrLfBefore(); }},
    FaultKind{"repeated_echoes", "how many echoes (default 3)", &k4sim::kEchoCountRange, 3,
              [](int count, py::handle) { return Fault::RepeatedEchoes(count); }},
    FaultKind{"late", "milliseconds added to the reply delay (default 1500)",
              &k4sim::kLateByMsRange, 1500,
              [](int ms, py::handle) { return Fault::LateReply(std::chrono::milliseconds(ms)); }},
    FaultKind{"hang_up", "", nullptr, 0, [](int, py::handle) { return Fault::HangUp(); }},
};

// The number a fault takes: its default for None, else an int within its range.
int FaultNumber(const FaultKind& kind, py::handle value) {
    // The default is returned without a range check, so the table has to keep it within the range.
    if (value.is_none()) return kind.defaultValue;
    // In Python bool is a subclass of int, so True would count as 1 without the second test.
    if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
        throw py::type_error("fault \"" + std::string(kind.name) + "\" takes an int, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    }
    int overflow = 0;
    // An int beyond 64 bits sets `overflow` and raises nothing, so 10**30 ends in the ValueError
    // below, which names the bounds, and not in an OverflowError.
    const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || !kind.range->Contains(number)) {
        throw py::value_error(
            "fault \"" + std::string(kind.name) + "\" takes " + std::to_string(kind.range->min) +
            ".." + std::to_string(kind.range->max) + ", not " + std::string(py::str(value)));
    }
    return static_cast<int>(number);
}

// Finds the entry by its exact name and checks the value against what the entry takes. ("silent",
// None) calls make(0, None); ("late", None) calls make(1500, None); ("late", 200) calls make(200,
// 200) if the range holds 200; ("reply", None) is a ValueError, since a text has no default.
Fault MakeFault(const std::string& kind, py::handle value) {
    for (const FaultKind& known : kFaultKinds) {
        if (known.name != kind) continue;
        if (known.valueMeaning.empty() && !value.is_none()) {
            throw py::value_error("fault \"" + kind + "\" takes no value");
        }
        // Has to come before the test for a missing value: for a number, None means the default
        // and is no error.
        if (known.range) return known.make(FaultNumber(known, value), value);
        if (!known.valueMeaning.empty() && value.is_none()) {
            throw py::value_error("fault \"" + kind +
                                  "\" needs a value: " + std::string(known.valueMeaning));
        }
        return known.make(0, value);
    }
    // Reached when no name matched. The comparison is case-sensitive, so "Silent" ends here too.
    std::string names;
    for (const FaultKind& known : kFaultKinds)
        names += " " + std::string(known.name);
    throw py::value_error("unknown fault \"" + kind + "\"; the faults are:" + names);
}

// A fault rule of Simulator(faults=...): a sequence (match, kind[, times[, value]]).
py::sequence FaultFields(py::handle rule) {
    // str and bytes pass PySequence_Check as well: without the exclusion "ab" would be taken as
    // match "a" with kind "b".
    const bool isSequence =
        PySequence_Check(rule.ptr()) && !PyUnicode_Check(rule.ptr()) && !PyBytes_Check(rule.ptr());
    if (isSequence) {
        const auto fields = py::reinterpret_borrow<py::sequence>(rule);
        // A sequence of the wrong length falls through to the same TypeError as something that is
        // no sequence.
        if (fields.size() >= 2 && fields.size() <= 4) return fields;
    }
    throw py::type_error("each of faults is a sequence (match, kind[, times[, value]]), not " +
                         std::string(py::repr(rule)));
}

int TimesOf(py::handle times) {
    try {
        // An int too large for a C int, such as 2**40, makes the cast throw cast_error; it is
        // swallowed so that the TypeError below reports it with the value.
        if (PyLong_Check(times.ptr())) return times.cast<int>();
    } catch (const py::cast_error&) {
    }
    throw py::type_error("times is an int, not " + std::string(py::repr(times)));
}

// The port directory the simulator links into: one that is given must exist, so
// that a mistyped name is reported rather than made.
std::filesystem::path PortsDirectory(py::handle portsDirectory) {
    // The default directory is returned as it is; the existence check below is for a directory the
    // caller named.
    if (portsDirectory.is_none()) return platform::serial::PortDirectory();
    const std::filesystem::path directory(FileNameFromPython(portsDirectory));
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        // A path that exists but is no directory leaves `error` clear, so ENOTDIR stands in for it
        // and Python raises NotADirectoryError. Python picks the OSError subclass from errno,
        // which must therefore be set right before the next call.
        errno = error ? error.value() : ENOTDIR;
        // Passes the caller's own object, so the exception's filename is what the user wrote, not
        // the converted bytes.
        PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, portsDirectory.ptr());
        throw py::error_already_set();
    }
    return directory;
}

k4sim::EchoMode EchoModeOf(const std::string& name) {
    static constexpr std::array<std::pair<std::string_view, k4sim::EchoMode>, 4> kModes = {{
        {"none", k4sim::EchoMode::kNone},
        {"queries", k4sim::EchoMode::kQueries},
        {"sets", k4sim::EchoMode::kSets},
        {"both", k4sim::EchoMode::kBoth},
    }};
    for (const auto& [modeName, mode] : kModes) {
        if (modeName == name) return mode;
    }
    throw py::value_error("echo is \"none\", \"queries\", \"sets\" or \"both\", not \"" + name +
                          "\"");
}

// Serves both the `factory` argument and setting(). The constructor catches only
// std::invalid_argument around it, so an unknown mnemonic reaches Python as KeyError from either
// place.
CameraCommand SettingCode(const std::string& mnemonic) {
    const k4sim::SettingSpec* setting = k4sim::FindSetting(mnemonic);
    if (!setting) throw py::key_error("no camera setting \"" + mnemonic + "\"");
    return setting->code;
}

}  // namespace

// Owns the simulated camera and the link that makes its device reachable under a port name. It is
// open while camera_ is set; after Close() the methods that need the camera raise RuntimeError
// through Camera().
class SimulatorObject {
public:
    // Builds in an order that leaves nothing behind on failure: plain arguments are checked before
    // a camera exists, fault rules are added next, and the link is made last. If a later step
    // throws, the members already built are destroyed, which releases the camera.
    SimulatorObject(int port, py::object portsDirectory, int firmware, py::object cameraId,
                    py::object modelName, py::object userId, const std::string& echo, int delayMs,
                    bool pace, py::object stateFile, const py::dict& factory, py::object faults) {
        if (port < 1 || port > 255) throw py::value_error("port is 1..255");
        if (delayMs < 0) throw py::value_error("delay_ms is not negative");
        k4sim::CameraIdentity identity;
        identity.firmwareVersion = firmware;
        if (!cameraId.is_none()) identity.cameraId = TextFromPython(cameraId);
        if (!modelName.is_none()) identity.modelName = TextFromPython(modelName);
        k4sim::Settings factorySettings;
        for (const auto& [mnemonic, value] : factory) {
            try {
                // Set() reports a bad setting with std::invalid_argument; it is rethrown as
                // ValueError with the argument's name in front, because the user passed many
                // arguments at once.
                factorySettings.Set(SettingCode(py::str(mnemonic)), value.cast<int>());
            } catch (const std::invalid_argument& error) {
                throw py::value_error(std::string("factory: ") + error.what());
            }
        }
        // Strings are sequences too: an empty one would otherwise pass as a list without rules.
        if (!PySequence_Check(faults.ptr()) || PyUnicode_Check(faults.ptr()) ||
            PyBytes_Check(faults.ptr())) {
            throw py::type_error("faults is a sequence of (match, kind[, times[, value]])");
        }
        const std::filesystem::path directory = PortsDirectory(portsDirectory);
        k4sim::SimulatorOptions options;
        options.model = k4sim::CameraModel(identity, factorySettings);
        options.model.SetUserId(TextFromPython(userId));
        options.echo = EchoModeOf(echo);
        options.replyDelay = std::chrono::milliseconds(delayMs);
        options.paceAt9600Baud = pace;
        if (!stateFile.is_none()) options.stateFile = FileNameFromPython(stateFile);
        // Must precede the fault rules, since InjectFault() reaches the camera through Camera(),
        // which throws while there is none.
        camera_ = std::make_unique<k4sim::SimulatedCamera>(std::move(options));
        for (const auto rule : py::reinterpret_borrow<py::sequence>(faults)) {
            const py::sequence fields = FaultFields(rule);
            // Fills in what a short rule omits: ("SH=", "late") becomes times 1 and value None,
            // which FaultNumber then turns into 1500 ms.
            InjectFault(fields[0], py::str(fields[1]), fields.size() > 2 ? TimesOf(fields[2]) : 1,
                        fields.size() > 3 ? py::object(fields[3]) : py::object(py::none()));
        }
        // Comes last, so that whoever opens the port by its link finds the camera with its fault
        // rules already in place.
        link_.emplace(directory, port, camera_->DevicePath());
        port_ = port;
    }

    // Takes the link away before the device it leads to, the reverse of construction. A second
    // call finds both empty and does nothing.
    void Close() {
        link_.reset();
        camera_.reset();
    }

    // Stays readable after Close(), unlike the device and link paths.
    int port() const { return port_; }
    bool closed() const { return !camera_; }
    std::string device() { return Camera().DevicePath().string(); }
    std::string linkPath() {
        // Called only for its exception: after Close() link_ is empty, and dereferencing it would
        // be undefined behaviour.
        Camera();
        return link_->LinkPath().string();
    }

    void InjectFault(py::handle match, const std::string& kind, int times, py::object value) {
        // Any negative count, not just -1, means until cleared; 0 and above are passed on
        // unchanged.
        const int count = times < 0 ? k4sim::FaultRule::kUntilCleared : times;
        Camera().InjectFault(TextFromPython(match), MakeFault(kind, value), count);
    }
    void ClearFaults() { Camera().ClearFaults(); }
    void HangUp() {
        // Lets other Python threads run during the hang-up; no Python object may be touched in
        // this scope. If Camera() throws, unwinding takes the GIL back before pybind11 turns the
        // exception into a Python one.
        py::gil_scoped_release release;
        Camera().HangUp();
    }

    // Gives bytes and not str, so a test can compare exactly what arrived, whatever the byte
    // values.
    py::list ReceivedLines() {
        py::list lines;
        for (const auto& line : Camera().ReceivedLines())
            lines.append(py::bytes(line.bytes));
        return lines;
    }
    void ClearReceived() { Camera().ClearReceived(); }

    int Setting(const std::string& mnemonic) {
        return Camera().Model().Current().Get(SettingCode(mnemonic));
    }
    // Decodes as Latin-1, the inverse of what the constructor did with `user_id`, so the same text
    // comes back if it was not changed meanwhile.
    py::str UserId() { return TextToPython(Camera().Model().UserId()); }

private:
    k4sim::SimulatedCamera& Camera() {
        if (!camera_) throw std::runtime_error("the simulator is closed");
        return *camera_;
    }

    // Declared before link_, so that without a Close() the destructor also removes the link first.
    std::unique_ptr<k4sim::SimulatedCamera> camera_;
    std::optional<k4sim::PortLink> link_;
    int port_ = 0;
};

void RegisterSimulator(py::module_& module) {
    // Built from the table when the module is loaded. pybind11 copies a docstring while defining
    // the method, so this string and the temporary made from it need not outlive the call.
    std::string faultHelp;
    for (const FaultKind& kind : kFaultKinds) {
        faultHelp += "    " + std::string(kind.name);
        if (!kind.valueMeaning.empty())
            faultHelp += " (value: " + std::string(kind.valueMeaning) + ")";
        faultHelp += "\n";
    }
    // All constructor arguments are keyword-only. As with any Python default, the dict and list
    // given for `factory` and `faults` are single objects shared by all calls, so the constructor
    // must only read them.
    py::class_<SimulatorObject>(module, "_Simulator")
        .def(py::init<int, py::object, int, py::object, py::object, py::object, const std::string&,
                      int, bool, py::object, const py::dict&, py::object>(),
             py::kw_only(), py::arg("port") = 1, py::arg("ports_dir") = py::none(),
             py::arg("firmware") = k4sim::kIdentityFirmwareVersion,
             py::arg("camera_id") = py::none(), py::arg("model_name") = py::none(),
             py::arg("user_id") = "", py::arg("echo") = "none", py::arg("delay_ms") = 0,
             py::arg("pace") = false, py::arg("state_file") = py::none(),
             py::arg("factory") = py::dict(), py::arg("faults") = py::list())
        .def("close", &SimulatorObject::Close)
        .def_property_readonly("port", &SimulatorObject::port)
        .def_property_readonly("closed", &SimulatorObject::closed)
        .def_property_readonly("device", &SimulatorObject::device)
        .def_property_readonly("link_path", &SimulatorObject::linkPath)
        .def("inject_fault", &SimulatorObject::InjectFault, py::arg("match"), py::arg("kind"),
             py::arg("times") = 1, py::arg("value") = py::none(),
             ("Applies a fault to the next `times` received lines that `match` selects "
              "(\"\" every line, \"SH=\" every set of SH, else exactly that line); times -1: "
              "until clear_faults(). The faults:\n" +
              faultHelp)
                 .c_str())
        .def("clear_faults", &SimulatorObject::ClearFaults)
        .def("hang_up", &SimulatorObject::HangUp)
        .def("received_lines", &SimulatorObject::ReceivedLines)
        .def("clear_received", &SimulatorObject::ClearReceived)
        .def("setting", &SimulatorObject::Setting, py::arg("mnemonic"))
        .def_property_readonly("user_id", &SimulatorObject::UserId);
}

}  // namespace xvekk4::python
