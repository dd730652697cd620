// The extension module xvekk4._xvekk4: the control and the simulator as the package
// xvekk4 (xvekk4/__init__.py) builds its classes on.
#include <pybind11/pybind11.h>

#include "hosts/python/ControlBinding.h"
#include "hosts/python/SimulatorBinding.h"

namespace py = pybind11;
using xvekk4::python::ControlObject;

PYBIND11_MODULE(_xvekk4, module) {
    module.doc() = "The XVekK4 camera control and the simulated RM-K4 camera (internal).";
    xvekk4::python::RegisterErrorTypes(module);
    py::class_<ControlObject>(module, "_Control")
        .def(py::init<py::object>(), py::arg("prompts") = py::none())
        .def("close", &ControlObject::Close)
        .def("get", &ControlObject::Get)
        .def("put", &ControlObject::Put)
        .def("call", &ControlObject::Call)
        .def("get_id_of_name", &ControlObject::GetIdOfName)
        .def("connect", &ControlObject::ConnectHandler)
        .def("disconnect", &ControlObject::DisconnectHandler);
    module.def("describe", &ControlObject::Describe);
    xvekk4::python::RegisterSimulator(module);
}
