// Registration of the built-in module PlandrelPy with the interpreter.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace sb {

struct ModuleRegistration
{
    bool ok = false;
    std::string error;
};

// Outcome of the load-time entry of "PlandrelPy" into the table of built-in modules.
const ModuleRegistration &moduleRegistration();

// Registers the 55 classes into m in their fixed order.
void definePlandrelPyModule(pybind11::module_ &m);

} // namespace sb
