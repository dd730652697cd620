// xvekk4.Simulator: the simulated camera on a pseudo-terminal, linked as COMn in a port
// directory for as long as it is open, so that a user's tests run without a camera.
#include "hosts/python/SimulatorBinding.h"

#include <pybind11/stl.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "hosts/python/ControlBinding.h"
#include "platform/serial/SerialPort.h"
#include "sim/PortLink.h"
#include "sim/SimulatedCamera.h"

namespace xvekk4::python {

namespace py = pybind11;
using k4sim::Fault;

namespace {

// A fault by its Python name; `value` is the one argument a fault may take.
struct FaultKind {
    std::string_view name;
    std::string_view valueMeaning;  // empty: takes no value
    Fault (*make)(py::handle value);
};

int IntValue(py::handle value, int fallback) {
    return value.is_none() ? fallback : value.cast<int>();
}

constexpr std::array kFaultKinds = {
    FaultKind{"silent", "", [](py::handle) { return Fault::Silent(); }},
    FaultKind{"refuse", "", [](py::handle) { return Fault::Refuse(); }},
    FaultKind{"reply", "the exact bytes sent instead of the answer",
              [](py::handle value) { return Fault::Reply(TextFromPython(value)); }},
    FaultKind{"without_equals", "", [](py::handle) { return Fault::WithoutEquals(); }},
    FaultKind{"overlong", "bytes before CR LF (default 120)",
              [](py::handle value) {
                  return Fault::OverlongLine(static_cast<std::size_t>(IntValue(value, 120)));
              }},
    FaultKind{"noise", "the bytes sent before the answer",
              [](py::handle value) { return Fault::NoiseBefore(TextFromPython(value)); }},
    FaultKind{"lone_crlf", "", [](py::handle) { return Fault::LoneCrLfBefore(); }},
    FaultKind{"repeated_echoes", "how many echoes (default 3)",
              [](py::handle value) { return Fault::RepeatedEchoes(IntValue(value, 3)); }},
    FaultKind{"late", "milliseconds added to the reply delay (default 1500)",
              [](py::handle value) {
                  return Fault::LateReply(std::chrono::milliseconds(IntValue(value, 1500)));
              }},
    FaultKind{"hang_up", "", [](py::handle) { return Fault::HangUp(); }},
};

Fault MakeFault(const std::string& kind, py::handle value) {
    for (const FaultKind& known : kFaultKinds) {
        if (known.name != kind) continue;
        if (known.valueMeaning.empty() && !value.is_none()) {
            throw py::value_error("fault \"" + kind + "\" takes no value");
        }
        if (!known.valueMeaning.empty() && value.is_none() &&
            (kind == "reply" || kind == "noise")) {
            throw py::value_error("fault \"" + kind +
                                  "\" needs a value: " + std::string(known.valueMeaning));
        }
        return known.make(value);
    }
    std::string names;
    for (const FaultKind& known : kFaultKinds)
        names += " " + std::string(known.name);
    throw py::value_error("unknown fault \"" + kind + "\"; the faults are:" + names);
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

CameraCommand SettingCode(const std::string& mnemonic) {
    const k4sim::SettingSpec* setting = k4sim::FindSetting(mnemonic);
    if (!setting) throw py::key_error("no camera setting \"" + mnemonic + "\"");
    return setting->code;
}

}  // namespace

class SimulatorObject {
public:
    SimulatorObject(int port, std::optional<std::string> portsDirectory, int firmware,
                    std::optional<std::string> cameraId, std::optional<std::string> modelName,
                    std::string userId, const std::string& echo, int delayMs, bool pace,
                    std::optional<std::string> stateFile, const py::dict& factory,
                    const py::list& faults) {
        if (port < 1 || port > 255) throw py::value_error("port is 1..255");
        if (delayMs < 0) throw py::value_error("delay_ms is not negative");
        k4sim::CameraIdentity identity;
        identity.firmwareVersion = firmware;
        if (cameraId) identity.cameraId = *cameraId;
        if (modelName) identity.modelName = *modelName;
        k4sim::Settings factorySettings;
        for (const auto& [mnemonic, value] : factory) {
            try {
                factorySettings.Set(SettingCode(py::str(mnemonic)), value.cast<int>());
            } catch (const std::invalid_argument& error) {
                throw py::value_error(std::string("factory: ") + error.what());
            }
        }
        k4sim::SimulatorOptions options;
        options.model = k4sim::CameraModel(identity, factorySettings);
        options.model.SetUserId(std::move(userId));
        options.echo = EchoModeOf(echo);
        options.replyDelay = std::chrono::milliseconds(delayMs);
        options.paceAt9600Baud = pace;
        if (stateFile) options.stateFile = *stateFile;
        camera_ = std::make_unique<k4sim::SimulatedCamera>(std::move(options));
        for (const auto& rule : faults) {
            const py::tuple fields = py::reinterpret_borrow<py::tuple>(rule);
            InjectFault(fields[0].cast<std::string>(), fields[1].cast<std::string>(),
                        fields.size() > 2 ? fields[2].cast<int>() : 1,
                        fields.size() > 3 ? py::object(fields[3]) : py::object(py::none()));
        }
        link_.emplace(portsDirectory ? std::filesystem::path(*portsDirectory)
                                     : platform::serial::PortDirectory(),
                      port, camera_->DevicePath());
        port_ = port;
    }

    void Close() {
        link_.reset();
        camera_.reset();
    }

    int port() const { return port_; }
    std::string device() { return Camera().DevicePath().string(); }
    std::string linkPath() {
        Camera();
        return link_->LinkPath().string();
    }

    void InjectFault(const std::string& match, const std::string& kind, int times,
                     py::object value) {
        const int count = times < 0 ? k4sim::FaultRule::kUntilCleared : times;
        Camera().InjectFault(match, MakeFault(kind, value), count);
    }
    void ClearFaults() { Camera().ClearFaults(); }
    void HangUp() {
        py::gil_scoped_release release;
        Camera().HangUp();
    }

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
    std::string UserId() { return Camera().Model().UserId(); }

private:
    k4sim::SimulatedCamera& Camera() {
        if (!camera_) throw std::runtime_error("the simulator is closed");
        return *camera_;
    }

    std::unique_ptr<k4sim::SimulatedCamera> camera_;
    std::optional<k4sim::PortLink> link_;
    int port_ = 0;
};

void RegisterSimulator(py::module_& module) {
    std::string faultHelp;
    for (const FaultKind& kind : kFaultKinds) {
        faultHelp += "    " + std::string(kind.name);
        if (!kind.valueMeaning.empty())
            faultHelp += " (value: " + std::string(kind.valueMeaning) + ")";
        faultHelp += "\n";
    }
    py::class_<SimulatorObject>(module, "_Simulator")
        .def(py::init<int, std::optional<std::string>, int, std::optional<std::string>,
                      std::optional<std::string>, std::string, const std::string&, int, bool,
                      std::optional<std::string>, const py::dict&, const py::list&>(),
             py::kw_only(), py::arg("port") = 1, py::arg("ports_dir") = py::none(),
             py::arg("firmware") = k4sim::kIdentityFirmwareVersion,
             py::arg("camera_id") = py::none(), py::arg("model_name") = py::none(),
             py::arg("user_id") = "", py::arg("echo") = "none", py::arg("delay_ms") = 0,
             py::arg("pace") = false, py::arg("state_file") = py::none(),
             py::arg("factory") = py::dict(), py::arg("faults") = py::list())
        .def("close", &SimulatorObject::Close)
        .def_property_readonly("port", &SimulatorObject::port)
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
