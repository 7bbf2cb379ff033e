// The argument conversions that the later binding classes rely on, checked in an interpreter of the
// test's own: untyped pointers, out-parameter cells, None under both policies, texts and text lists.
#include "../binding/Casters.h"
#include "../binding/ValueClasses.h"

#include <pybind11/embed.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace py = pybind11;
using namespace sb;

namespace {
using TypeErrorObj = ObjArg<kind::cell, NonePolicy::TypeError, false>;
using RuntimeErrorObj = ObjArg<kind::cell, NonePolicy::RuntimeError, false>;
using NullableObj = ObjArg<kind::cell, NonePolicy::TypeError, true>;
} // namespace

PYBIND11_EMBEDDED_MODULE(castertest, m)
{
    registerQPoint(m);
    registerPoint(m);
    registerPointerInt(m);
    registerPointerDouble(m);
    py::class_<H<kind::cell>>(m, "cell").def(py::init([](int id) {
        return H<kind::cell>(reinterpret_cast<void *>(std::uintptr_t(id)), false, nullptr);
    }));
    m.def("raw", [](RawPtrArg<PyPointerInt, PyPointerDouble> p) { return std::uintptr_t(toHost(p)); });
    m.def("rawPoint", [](RawPtrArg<QPoint> p) { return std::uintptr_t(toHost(p)); });
    m.def("pointAddr", [](QPoint &p) { return std::uintptr_t(&p); });
    m.def("addr", [](PyPointerInt &c) { return std::uintptr_t(&c); });
    m.def("cellOf", [](CellArg<PyPointerInt, NonePolicy::TypeError> c) { *toHost(c) = 42; });
    m.def("strict", [](TypeErrorObj o) { return std::uintptr_t(toHost(o)); });
    m.def("late", [](RuntimeErrorObj o) { return std::uintptr_t(toHost(o)); });
    m.def("nullable", [](NullableObj o) { return std::uintptr_t(toHost(o)); });
    // A flag overload registered first takes None in the conversion pass before the object does.
    m.def("flagFirst", [](bool) { return "flag"; });
    m.def("flagFirst", [](NullableObj) { return "object"; });
    m.def("text", [](const QString &s) { return s + QStringLiteral("!"); });
    m.def("texts", [](const QStringList &l) { return l.join(QLatin1Char('|')); });
    m.def("list", [] { return QStringList{QStringLiteral("ä"), QString()}; });
}

static std::string eval(const char *code)
{
    py::dict scope;
    py::exec(R"PY(
import castertest as C
def err(f):
    try:
        return repr(f())
    except Exception as e:
        return type(e).__name__ + ':' + str(e).split('\n')[0][:12]
)PY",
             scope);
    return py::str(py::eval(code, scope)).cast<std::string>();
}

TEST(Casters, UntypedPointersTakeOnlyOutParameterCells)
{
    py::scoped_interpreter interpreter;
    EXPECT_EQ(eval("C.raw(None)"), "0");
    EXPECT_EQ(eval("(lambda c: C.raw(c) == C.addr(c))(C.pointerInt())"), "True");
    EXPECT_EQ(eval("C.raw(C.pointerDouble()) != 0"), "True");
    for (const char *refused : {"err(lambda: C.raw(5))", "err(lambda: C.raw(C.point(1, 2)))", "err(lambda: C.raw(C.cell(3)))",
                                "err(lambda: C.raw(__import__('datetime').datetime_CAPI))"})
        EXPECT_EQ(eval(refused).substr(0, 10), "TypeError:") << refused;

    // An untyped pointer for a point: the address of the point's own QPoint, and nothing else.
    EXPECT_EQ(eval("(lambda p: C.rawPoint(p) == C.pointAddr(p))(C.point(1, 2))"), "True");
    EXPECT_EQ(eval("C.rawPoint(None)"), "0");
    EXPECT_EQ(eval("err(lambda: C.rawPoint(C.pointerInt()))").substr(0, 10), "TypeError:");

    // A cell argument hands the host the int it holds; the script reads what the host wrote.
    EXPECT_EQ(eval("(lambda c: (C.cellOf(c), c.value())[1])(C.pointerInt())"), "42");
    EXPECT_EQ(eval("err(lambda: C.cellOf(None))").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("err(lambda: C.cellOf(C.pointerDouble()))").substr(0, 10), "TypeError:");

    // None for a host object: refused as a type mismatch, or late with an empty RuntimeError, or null.
    EXPECT_EQ(eval("C.strict(C.cell(7))"), "7");
    EXPECT_EQ(eval("err(lambda: C.strict(None))").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("err(lambda: C.late(None))"), "RuntimeError:");
    EXPECT_EQ(eval("C.nullable(None)"), "0");
    EXPECT_EQ(eval("C.flagFirst(None) + C.flagFirst(C.cell(1))"), "flagobject");
    EXPECT_EQ(eval("err(lambda: C.strict(C.pointerInt()))").substr(0, 10), "TypeError:");

    // Texts: str and UTF-8 bytes in, str out; anything else refused.
    EXPECT_EQ(eval("C.text('ä') + C.text('ü'.encode())"), "ä!ü!");
    EXPECT_EQ(eval("err(lambda: C.text(None))").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("err(lambda: C.text('\\udc80'))").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("C.texts(('a', b'b'))"), "a|b");
    EXPECT_EQ(eval("err(lambda: C.texts('ab'))").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("err(lambda: C.texts(['a', 1]))").substr(0, 10), "TypeError:");
    EXPECT_EQ(eval("C.list()"), "['ä', '']");
}
