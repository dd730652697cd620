// The extension module xvekk4._xvekk4: the control and the simulator as the package
// xvekk4 (xvekk4/__init__.py) builds its classes on.
#include <pybind11/pybind11.h>

#include "hosts/python/ControlBinding.h"
#include "hosts/python/SimulatorBinding.h"

namespace py = pybind11;
using xvekk4::python::ControlObject;

namespace {

// The control behind a Python object; none while it is not constructed yet.
ControlObject* ConstructedControl(PyObject* self) noexcept {
    try {
        return &py::cast<ControlObject&>(py::handle(self));
    } catch (...) {
        return nullptr;
    }
}

// The control holds its handlers and prompt callback: the garbage collector sees them
// through these slots, so that a cycle through a handler (handler.cam = cam) is freed.
void TrackReferences(PyHeapTypeObject* heapType) {
    PyTypeObject* type = &heapType->ht_type;
    type->tp_flags |= Py_TPFLAGS_HAVE_GC;
    type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) {
        Py_VISIT(Py_TYPE(self));
        const ControlObject* control = ConstructedControl(self);
        return control ? control->Traverse(visit, arg) : 0;
    };
    type->tp_clear = [](PyObject* self) {
        if (ControlObject* control = ConstructedControl(self)) control->ClearPythonReferences();
        return 0;
    };
}

}  // namespace

PYBIND11_MODULE(_xvekk4, module) {
    module.doc() = "The XVekK4 camera control and the simulated RM-K4 camera (internal).";
    module.attr("__version__") = XVEKK4_VERSION;
    xvekk4::python::RegisterErrorTypes(module);
    py::class_<ControlObject>(module, "_Control", py::custom_type_setup(TrackReferences))
        .def(py::init<py::object>(), py::arg("prompts") = py::none())
        .def("close", &ControlObject::Close)
        .def_property_readonly("closed", &ControlObject::closed)
        .def("get", &ControlObject::Get)
        .def("put", &ControlObject::Put)
        .def("call", &ControlObject::Call)
        .def("get_id_of_name", &ControlObject::GetIdOfName)
        .def("connect", &ControlObject::ConnectHandler)
        .def("disconnect", &ControlObject::DisconnectHandler);
    module.def("describe", &ControlObject::Describe);
    xvekk4::python::RegisterSimulator(module);
}
