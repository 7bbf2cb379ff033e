// The value classes QPoint, point, QRect, rect, QColor, pointerInt and pointerDouble: they compute their
// members themselves, except the five distance and length members of point, which ask the host.
#include "ValueClasses.h"

#include "../decl/PyValues.h"
#include "../decl/SlotTypes.h"
#include "../engine/HostApi.h"
#include "Casters.h"

#include <QString>

#include <cstdlib>

namespace sb {

namespace py = pybind11;

// Value-class arguments of the value classes: None is refused late, with a RuntimeError.
using PointArg = ValueArg<QPoint, NonePolicy::RuntimeError>;
using RectArg = ValueArg<QRect, NonePolicy::RuntimeError>;

void registerQPoint(py::module_ &m)
{
    py::class_<QPoint>(m, "QPoint")
        .def(py::init<>())
        .def(py::init<int, int>())
        .def("x", &QPoint::x)
        .def("y", &QPoint::y)
        .def("setX", &QPoint::setX)
        .def("setY", &QPoint::setY);
}

void registerPoint(py::module_ &m)
{
    py::class_<PyPoint, QPoint>(m, "point")
        .def(py::init<>())
        .def(py::init<int, int>())
        .def(py::init([](PointArg p) { return PyPoint(toHost(p)); }))
        .def("set", [](PyPoint &p, int x, int y) { p = PyPoint(x, y); })
        .def("length", [](const PyPoint &p) {
            return hostFunction<PointLengthFn>(HostApiSlot::PointLength)(p);
        })
        .def("distanceTo", [](const PyPoint &p, PointArg other) {
            return hostFunction<PointDistanceToFn>(HostApiSlot::PointDistanceTo)(p, toHost(other));
        })
        .def("distanceToLine", [](const PyPoint &p, PointArg a, PointArg b) {
            return hostFunction<PointDistanceToLineFn>(HostApiSlot::PointDistanceToLine)(p, toHost(a), toHost(b));
        })
        .def("distanceToLineAbs", [](const PyPoint &p, PointArg a, PointArg b) {
            return hostFunction<PointDistanceToLineFn>(HostApiSlot::PointDistanceToLineAbs)(p, toHost(a), toHost(b));
        })
        .def("manhattanDistanceTo", [](const PyPoint &p, PointArg other) {
            return hostFunction<PointManhattanFn>(HostApiSlot::PointManhattanDistanceTo)(p, toHost(other));
        })
        .def("__eq__", [](const PyPoint &p, PointArg o) { return p == toHost(o); })
        .def("__ne__", [](const PyPoint &p, PointArg o) { return p != toHost(o); })
        .def("__add__", [](const PyPoint &p, PointArg arg) {
            const QPoint o = toHost(arg);
            return PyPoint(wrappingAdd(p.x(), o.x()), wrappingAdd(p.y(), o.y()));
        })
        .def("__sub__", [](const PyPoint &p, PointArg arg) {
            const QPoint o = toHost(arg);
            return PyPoint(wrappingSub(p.x(), o.x()), wrappingSub(p.y(), o.y()));
        })
        .def("__repr__", [](const PyPoint &p) {
            return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
        });
}

void registerQRect(py::module_ &m)
{
    py::class_<QRect>(m, "QRect")
        .def(py::init<>())
        .def("left", &QRect::left)
        .def("right", &QRect::right)
        .def("top", &QRect::top)
        .def("bottom", &QRect::bottom)
        .def("setLeft", &QRect::setLeft)
        .def("setRight", &QRect::setRight)
        .def("setTop", &QRect::setTop)
        .def("setBottom", &QRect::setBottom);
}

// |b - a| of two 32-bit coordinates, exact: the distance may exceed the 32-bit range.
static long long span(int a, int b) { return std::llabs(static_cast<long long>(b) - a); }

void registerRect(py::module_ &m)
{
    py::class_<PyRect, QRect>(m, "rect")
        .def(py::init<>())
        .def(py::init([](RectArg r) { return PyRect(toHost(r)); }))
        .def("width", [](const PyRect &r) { return span(r.left(), r.right()); })
        .def("height", [](const PyRect &r) { return span(r.top(), r.bottom()); })
        .def("area", [](const PyRect &r) {
            return double(span(r.left(), r.right())) * double(span(r.top(), r.bottom()));
        })
        // The first corner becomes left and bottom, the second right and top: y grows upward.
        .def("set", [](PyRect &r, int x1, int y1, int x2, int y2) { r.setCoords(x1, y2, x2, y1); })
        .def("set", [](PyRect &r, PointArg a1, PointArg a2) {
            const QPoint p1 = toHost(a1), p2 = toHost(a2);
            r.setCoords(p1.x(), p2.y(), p2.x(), p1.y());
        })
        .def("__eq__", [](const PyRect &r, RectArg o) { return r == toHost(o); })
        .def("__ne__", [](const PyRect &r, RectArg o) { return r != toHost(o); });
}

void registerQColor(py::module_ &m)
{
    py::class_<QColor>(m, "QColor")
        .def(py::init<>())
        .def(py::init<int, int, int>())
        .def("red", &QColor::red)
        .def("green", &QColor::green)
        .def("blue", &QColor::blue);
}

// self of a cell's members: an object of the cell's class (or a subclass), so the signature names the
// class and any other object is the binding library's usual mismatch.
template <class T>
using CellSelf = CellArg<PointerCell<T>, NonePolicy::TypeError>;

// The value a cell points to. A cell made by cls.__new__(cls) holds no pointer yet (the binding library
// would hand out its uninitialised memory): a TypeError, never a write through it.
template <class T>
static T &cellValue(const CellSelf<T> &self)
{
    if (self.missing)
        throw py::type_error("the pointer object was not initialised: its __init__ did not run");
    return *self.pointer;
}

template <class T>
static void registerPointerCell(py::module_ &m, const char *name)
{
    using Cell = PointerCell<T>;
    py::class_<Cell>(m, name)
        .def(py::init<>())
        .def("assign", [](const CellSelf<T> &self, T v) { cellValue<T>(self) = v; })
        .def("value", [](const CellSelf<T> &self) { return cellValue<T>(self); })
        .def("cast", [](const CellSelf<T> &self) { return cellValue<T>(self); })
        .def_static("frompointer", [](T v) { return std::unique_ptr<Cell>(Cell::wrapping(v)); });
}

void registerPointerInt(py::module_ &m) { registerPointerCell<int>(m, "pointerInt"); }
void registerPointerDouble(py::module_ &m) { registerPointerCell<double>(m, "pointerDouble"); }

} // namespace sb
