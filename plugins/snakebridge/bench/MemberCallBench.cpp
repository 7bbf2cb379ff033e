// Benchmark (run on demand): the cost of member calls of PlandrelPy against bare pybind11 methods that
// make the same host calls, and a bare pybind11 function that does nothing.
#include <pybind11/embed.h>

#include "HostDriver.h"
#include "binding/Casters.h"

#include <HostApiTable.h>

#include <QCoreApplication>
#include <QTextStream>

namespace {

long long hostCalls = 0;
int hostWindow = 0;
int hostDrawing = 0;
int hostCell = 0;
int gridX = 0;

void *currentLayout() { return &hostWindow; }
void *drawingOf(void *) { return &hostDrawing; }
void closeDesign(void *) { ++hostCalls; }
void point(void *, int, int) { ++hostCalls; }
int getGridX(void *) { ++hostCalls; return gridX; }
void *findCell(void *, QString name) { ++hostCalls; return name.isEmpty() ? nullptr : &hostCell; }

HostApiTable table{};

template <class F> F slotFunction(int slot) { return reinterpret_cast<F>(table.slot[slot]); }

// The bare counterparts: a class holding the host pointer, methods calling the same slots.
struct BareObject
{
    void *hostObject = nullptr;
};

} // namespace

PYBIND11_EMBEDDED_MODULE(benchbare, m)
{
    namespace py = pybind11;
    py::class_<BareObject>(m, "Bare")
        .def(py::init([] { return BareObject{&hostWindow}; }))
        .def("call", [](BareObject &w) { slotFunction<void (*)(void *)>(909)(w.hostObject); })
        .def("point", [](BareObject &w, int x, int y) { slotFunction<void (*)(void *, int, int)>(479)(w.hostObject, x, y); })
        .def_property_readonly("gridX", [](BareObject &w) { return slotFunction<int (*)(void *)>(577)(w.hostObject); })
        .def("findCell", [](BareObject &w, const QString &name) -> py::object {
            void *cell = slotFunction<void *(*)(void *, QString)>(436)(w.hostObject, name);
            if (!cell)
                return py::none();
            return py::cast(BareObject{cell});
        });
    m.def("noop", [] {});
}

static const char *const benchScript = R"PY(
import time, PlandrelPy as P, benchbare as B
layout = P.project.currentLayout()
drawing = layout.drawing
bare = B.Bare()
N = 500000

def best(f):
    result = 1e9
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(N):
            f()
        result = min(result, time.perf_counter() - start)
    return result / N * 1e9

pairs = [
    ('layout.closeDesign()', lambda: layout.closeDesign(), lambda: bare.call()),
    ('drawingField.point(3, 4)', lambda: drawing.point(3, 4), lambda: bare.point(3, 4)),
    ('drawingField.gridX', lambda: drawing.gridX, lambda: bare.gridX),
    ("drawingField.findCell('top')", lambda: drawing.findCell('top'), lambda: bare.findCell('top')),
]
noop = best(B.noop)
print('%-30s %10s %10s %6s' % ('member', 'PlandrelPy', 'bare', 'ratio'))
for name, member, twin in pairs:
    a, b = best(member), best(twin)
    print('%-30s %7.1f ns %7.1f ns %6.2f' % (name, a, b, a / b))
print('bare pybind11 function, no host call: %.1f ns' % noop)
)PY";

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    hostapi::HostDriver driver;
    QString error;
    if (!driver.load(&error, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) {
        out << "cannot load the scripting plug-in: " << error << "\n";
        return 2;
    }
    table.slot[HostApiSlot::CurrentLayout] = reinterpret_cast<HostApiFunction>(&currentLayout);
    table.slot[HostApiSlot::LayoutDrawing] = reinterpret_cast<HostApiFunction>(&drawingOf);
    table.slot[909] = reinterpret_cast<HostApiFunction>(&closeDesign);
    table.slot[479] = reinterpret_cast<HostApiFunction>(&point);
    table.slot[577] = reinterpret_cast<HostApiFunction>(&getGridX);
    table.slot[436] = reinterpret_cast<HostApiFunction>(&findCell);
    driver.script()->setHostApi(&table);
    const hostapi::ScriptRun run = driver.runSource(QString::fromUtf8(benchScript));
    out << run.output << "host calls: " << hostCalls << "\n";
    return run.exitCode;
}
