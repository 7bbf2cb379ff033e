// Benchmark (run on demand): the cost of a no-argument member call of PlandrelPy against a bare
// pybind11 method making the same host call and a bare pybind11 function that does nothing.
#include <pybind11/embed.h>

#include "HostDriver.h"

#include <HostApiTable.h>

#include <QCoreApplication>
#include <QTextStream>

namespace {

int hostCalls = 0;
int hostWindow = 0;

void closeDesign(void *) { ++hostCalls; }
void *currentLayout() { return &hostWindow; }

HostApiTable table{};

struct BareWindow
{
    void *hostObject = &hostWindow;
};

} // namespace

PYBIND11_EMBEDDED_MODULE(benchbare, m)
{
    pybind11::class_<BareWindow>(m, "Bare")
        .def(pybind11::init<>())
        .def("call", [](BareWindow &w) { reinterpret_cast<void (*)(void *)>(table.slot[909])(w.hostObject); });
    m.def("noop", [] {});
}

static const char *const benchScript = R"PY(
import time, PlandrelPy as P, benchbare as B
layout = P.project.currentLayout()
bare = B.Bare()
N = 1000000

def best(f):
    result = 1e9
    for _ in range(5):
        start = time.perf_counter()
        for _ in range(N):
            f()
        result = min(result, time.perf_counter() - start)
    return result / N * 1e9

member = best(layout.closeDesign)
method = best(bare.call)
noop = best(B.noop)
print('member call (layout.closeDesign): %.1f ns' % member)
print('bare pybind11 method, same host call: %.1f ns' % method)
print('bare pybind11 function, no host call: %.1f ns' % noop)
print('ratio member / bare method: %.2f' % (member / method))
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
    table.slot[909] = reinterpret_cast<HostApiFunction>(&closeDesign);
    driver.script()->setHostApi(&table);
    const hostapi::ScriptRun run = driver.runSource(QString::fromUtf8(benchScript));
    out << run.output << "host calls: " << hostCalls << "\n";
    return run.exitCode;
}
