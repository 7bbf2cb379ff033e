// Registration entry of the 48 host-object classes; each class is instantiated in one source file.
#pragma once

#include <pybind11/pybind11.h>

namespace sb {

template <int K> void registerHostClass(pybind11::module_ &m);

// Registers the host-object class of kind k (0 to 47).
void registerHostClassOfKind(int k, pybind11::module_ &m);

} // namespace sb
