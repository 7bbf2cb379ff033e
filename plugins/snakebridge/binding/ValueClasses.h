// Registration of the seven value classes of the module, in their registration order.
#pragma once

#include <pybind11/pybind11.h>

#include <QtGlobal>

namespace sb {

void registerQPoint(pybind11::module_ &m);
void registerPoint(pybind11::module_ &m);
void registerQRect(pybind11::module_ &m);
void registerRect(pybind11::module_ &m);
void registerQColor(pybind11::module_ &m);
void registerPointerInt(pybind11::module_ &m);
void registerPointerDouble(pybind11::module_ &m);

// Sums and differences of 32-bit coordinates wrap around instead of overflowing.
inline int wrappingAdd(int a, int b) { return int(quint32(a) + quint32(b)); }
inline int wrappingSub(int a, int b) { return int(quint32(a) - quint32(b)); }

} // namespace sb
