// The simulated camera for Python (xvekk4._Simulator; the package wraps it as Simulator).
#pragma once

#include <pybind11/pybind11.h>

namespace xvekk4::python {

void RegisterSimulator(pybind11::module_& module);

}  // namespace xvekk4::python
