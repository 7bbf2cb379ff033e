// Benchmark (run on demand): the cost of member calls of PlandrelPy against bare pybind11 methods that
// make the same host calls, a bare pybind11 function that does nothing, and a million plot data values
// read into a Python list and written from one through the host's number lists.
//   snakebridgeBench [plug-in folder] [part of a member name]
#include <pybind11/embed.h>

#include "HostDriver.h"
#include "binding/Casters.h"

#include <HostApiTable.h>

#include <QCoreApplication>
#include <QTextStream>

#include <vector>

namespace {

// Each host function below that increments this counter adds one per call. main prints the total
// after the script, so a run shows how many host calls the measured loops reached.
long long hostCalls = 0;
// Only the addresses of these ints matter. The host functions hand them back as host object
// pointers, and their values are never read.
int hostWindow = 0;
int hostDrawing = 0;
int hostCell = 0;
int gridX = 0;

void *currentLayout() { return &hostWindow; }
void *drawingOf(void *) { return &hostDrawing; }
void closeDesign(void *) { ++hostCalls; }
void point(void *, int, int) { ++hostCalls; }
int getGridX(void *) { ++hostCalls; return gridX; }
// An empty name gives a null cell, which the members turn into None. The script always passes
// 'top', so the timed path is the one that finds a cell.
void *findCell(void *, QString name) { ++hostCalls; return name.isEmpty() ? nullptr : &hostCell; }
int hostElement = 0;
int hostNode = 0;
int hostPoints = 0;
void *addBox(void *, int, int, int, int, int) { ++hostCalls; return &hostElement; }
void *firstElement(void *) { return &hostNode; }
void *thisElement(void *) { ++hostCalls; return &hostElement; }
// A negative layer gives a null node, and so None. The script asks for layer 5.
void *firstOnLayer(void *, qint16 layer) { ++hostCalls; return layer < 0 ? nullptr : &hostNode; }
void *getPoints(void *) { ++hostCalls; return &hostPoints; }
void deletePoints(void *) { ++hostCalls; }

// Plot data whose every item holds a million values, and the host's number lists.
constexpr int plotValues = 1000000;
int hostPlot = 0;
// Each itemData call copies this whole vector into a new heap vector. The list is then freed
// through slot 344 (deleteDoubles), so every read of plot data pays one million-element copy.
std::vector<double> itemValues(plotValues, 0.5);
void *createPlot() { return &hostPlot; }
void deletePlot(void *) {}
void *itemData(void *, int) { ++hostCalls; return new std::vector<double>(itemValues); }
void deleteDoubles(void *list) { delete static_cast<std::vector<double> *>(list); }
int doublesSize(void *list) { ++hostCalls; return int(static_cast<std::vector<double> *>(list)->size()); }
// at() checks the index, so an index outside 0 to size-1 throws std::out_of_range instead of
// reading past the list.
double doubleAt(void *list, int i) { ++hostCalls; return static_cast<std::vector<double> *>(list)->at(std::size_t(i)); }
void *createInts() { return new std::vector<int>(); }
void deleteInts(void *list) { delete static_cast<std::vector<int> *>(list); }
void appendInt(void *list, int v) { ++hostCalls; static_cast<std::vector<int> *>(list)->push_back(v); }
std::size_t writtenValues = 0;
// Only the size of the written int list is kept. For the script's write() this is 1000000, which
// confirms that every appended value reached the list.
void writeData(void *, QString, QString, void *list) { ++hostCalls; writtenValues = static_cast<std::vector<int> *>(list)->size(); }

// Value-initialised, so every slot main does not fill stays a null function pointer.
HostApiTable table{};

// Casts the stored entry back to F. The caller must name the exact signature the slot was filled
// with: slot 479 holds point, so F must be void (*)(void *, int, int).
template <class F> F slotFunction(int slot) { return reinterpret_cast<F>(table.slot[slot]); }

// The bare counterparts: a class holding the host pointer, methods calling the same slots.
struct BareObject
{
    // The host pointer of a bare object. It is never freed, as the object is only borrowed from
    // the host.
    void *hostObject = nullptr;
};

// A fresh host object the bare side owns: freed through the deleter slot with its Python object.
struct BareOwned
{
    void *hostObject = nullptr;
    explicit BareOwned(void *object) : hostObject(object) {}
    // The move leaves the source empty, so only the moved-to object frees the host object. The
    // copy is deleted, which forces py::cast to use the move policy at getPoints.
    BareOwned(BareOwned &&other) noexcept : hostObject(other.hostObject) { other.hostObject = nullptr; }
    BareOwned(const BareOwned &) = delete;
    ~BareOwned()
    {
        // A moved-from or empty object skips the deleter. Otherwise slot 1084 (deletePoints) is
        // called once per owned object, counting one host call.
        if (hostObject)
            slotFunction<void (*)(void *)>(1084)(hostObject);
    }
};

} // namespace

// The module is registered at static initialisation, before the driver starts the interpreter.
// That is why the script can import benchbare.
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
            // A fresh Python object is made for each found cell, as on the PlandrelPy side. This
            // way the creation of a result object is part of both timings.
            return py::cast(BareObject{cell});
        })
        .def("addBox", [](BareObject &w, int a, int b, int c, int d, int e) -> py::object {
            void *element = slotFunction<void *(*)(void *, int, int, int, int, int)>(108)(w.hostObject, a, b, c, d, e);
            if (!element)
                return py::none();
            return py::cast(BareObject{element});
        })
        .def_property_readonly("thisElement", [](BareObject &w) -> py::object {
            void *element = slotFunction<void *(*)(void *)>(815)(w.hostObject);
            if (!element)
                return py::none();
            return py::cast(BareObject{element});
        })
        .def("firstOnLayer", [](BareObject &w, short layer) -> py::object {
            void *node = slotFunction<void *(*)(void *, qint16)>(813)(w.hostObject, layer);
            if (!node)
                return py::none();
            return py::cast(BareObject{node});
        })
        .def("getPoints", [](BareObject &w) -> py::object {
            void *points = slotFunction<void *(*)(void *)>(728)(w.hostObject);
            if (!points)
                return py::none();
            // The Python object takes a moved BareOwned. The host points are then freed when that
            // Python object is destroyed, which happens inside the timed loop once the lambda's
            // result is dropped.
            return py::cast(BareOwned(points), py::return_value_policy::move);
        });
    // Registered without an init, so scripts cannot make one. The registration is needed for
    // getPoints to cast its result.
    py::class_<BareOwned>(m, "BareOwned");
    // Times the bare cost of a pybind11 call, the floor under both columns.
    m.def("noop", [] {});
}

// A Python text literal of s.
static QString pyLiteral(const QString &s)
{
    // Quote and backslash are escaped, so a'b becomes 'a\'b'. This lets the command-line filter
    // enter the script as a literal.
    QString out = QStringLiteral("'");
    for (const QChar c : s)
        out += (c == QLatin1Char('\'') || c == QLatin1Char('\\')) ? QStringLiteral("\\") + c : QString(c);
    return out + QLatin1Char('\'');
}

// best() runs N calls five times and keeps the fastest run in ns per call. `only` comes from the
// line main prepends. An empty filter is in every name and in 'plotData', so it runs everything. A
// filter of 'find' runs only the findCell pair and skips the plot part.
static const char *const benchScript = R"PY(
import time, PlandrelPy as P, benchbare as B
layout = P.project.currentLayout()
drawing = layout.drawing
cell = drawing.findCell('top')
node = cell.firstElement
element = node.thisElement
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
    ('cell.addBox(0, 0, 10, 10, 1)', lambda: cell.addBox(0, 0, 10, 10, 1), lambda: bare.addBox(0, 0, 10, 10, 1)),
    ('elementList.thisElement', lambda: node.thisElement, lambda: bare.thisElement),
    ('elementList.firstOnLayer(5)', lambda: node.firstOnLayer(5), lambda: bare.firstOnLayer(5)),
    ('element.getPoints() (owned)', lambda: element.getPoints(), lambda: bare.getPoints()),
]
noop = best(B.noop)
print('%-30s %10s %10s %6s' % ('member', 'PlandrelPy', 'bare', 'ratio'))
for name, member, twin in pairs:
    if only not in name:
        continue
    a, b = best(member), best(twin)
    print('%-30s %7.1f ns %7.1f ns %6.2f' % (name, a, b, a / b))
print('bare pybind11 function, no host call: %.1f ns' % noop)

def once(f):
    result = 1e9
    for _ in range(3):
        start = time.perf_counter()
        f()
        result = min(result, time.perf_counter() - start)
    return result * 1e3

if only in 'plotData':
    plot = P.plotData()
    def read():
        d = plot.itemData(0)
        return [d.at(i) for i in range(d.size())]
    def write():
        values = P.intList()
        append = values.append
        for v in range(1000000):
            append(v)
        plot.writeData('x', 'y', values)
    # No member gives or takes a whole list: each value is one host call.
    values = plot.itemData(0)
    print('doubleList.at(5): %.1f ns per call' % best(lambda: values.at(5)))
    print('plotData.itemData(0) into a list of %d values: %.0f ms' % (len(read()), once(read)))
    print('plotData.writeData of an intList of 1000000 values: %.0f ms' % once(write))
)PY";

// The first argument is the plug-in folder and the second is the member filter. The exit code is 2
// when the plug-in fails to load, or else the script's own exit code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    hostapi::HostDriver driver;
    QString error;
    // Without a first argument, an empty folder is passed and the driver chooses.
    if (!driver.load(&error, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) {
        out << "cannot load the scripting plug-in: " << error << "\n";
        return 2;
    }
    // The bare methods use the same slot numbers as the PlandrelPy members in each pair. This
    // makes both sides reach the same host function and count the same host calls.
    table.slot[HostApiSlot::CurrentLayout] = reinterpret_cast<HostApiFunction>(&currentLayout);
    table.slot[HostApiSlot::LayoutDrawing] = reinterpret_cast<HostApiFunction>(&drawingOf);
    table.slot[909] = reinterpret_cast<HostApiFunction>(&closeDesign);
    table.slot[479] = reinterpret_cast<HostApiFunction>(&point);
    table.slot[577] = reinterpret_cast<HostApiFunction>(&getGridX);
    table.slot[436] = reinterpret_cast<HostApiFunction>(&findCell);
    table.slot[108] = reinterpret_cast<HostApiFunction>(&addBox);
    table.slot[281] = reinterpret_cast<HostApiFunction>(&firstElement);
    table.slot[815] = reinterpret_cast<HostApiFunction>(&thisElement);
    table.slot[813] = reinterpret_cast<HostApiFunction>(&firstOnLayer);
    table.slot[728] = reinterpret_cast<HostApiFunction>(&getPoints);
    table.slot[1084] = reinterpret_cast<HostApiFunction>(&deletePoints);
    table.slot[1059] = reinterpret_cast<HostApiFunction>(&createPlot);
    table.slot[1060] = reinterpret_cast<HostApiFunction>(&deletePlot);
    table.slot[1081] = reinterpret_cast<HostApiFunction>(&itemData);
    table.slot[1073] = reinterpret_cast<HostApiFunction>(&writeData);
    table.slot[344] = reinterpret_cast<HostApiFunction>(&deleteDoubles);
    table.slot[346] = reinterpret_cast<HostApiFunction>(&doubleAt);
    table.slot[354] = reinterpret_cast<HostApiFunction>(&doublesSize);
    table.slot[832] = reinterpret_cast<HostApiFunction>(&createInts);
    table.slot[833] = reinterpret_cast<HostApiFunction>(&deleteInts);
    table.slot[834] = reinterpret_cast<HostApiFunction>(&appendInt);
    // Handed over only after every slot is filled, and before any script runs.
    driver.script()->setHostApi(&table);
    // An optional second argument keeps only the members whose names contain it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The filter is prepended as the script's first line, since benchScript reads `only` without
    // defining it.
    const hostapi::ScriptRun run = driver.runSource(QStringLiteral("only = %1\n").arg(pyLiteral(only))
                                                    + QString::fromUtf8(benchScript));
    // The host-call total covers the whole script, including the untimed setup calls and the plot
    // part.
    out << run.output << "host calls: " << hostCalls << "\n";
    return run.exitCode;
}
