// Interpreter start-up: environment, start under a mutex, lock release, and the site-directory hook.
#include "Interpreter.h"

#include "../binding/Module.h"
#include "PythonEnvironment.h"

#include <pybind11/embed.h>

#include <QByteArray>
#include <QCoreApplication>

#include <mutex>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace sb {

namespace py = pybind11;

namespace {

std::mutex startMutex;
bool started = false;

#ifdef Q_OS_UNIX
// The plug-in is loaded with local symbols, but C extension modules (json, ctypes, ...) expect the
// interpreter's symbols to be global: promote the already loaded Python library.
void makePythonSymbolsGlobal()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&Py_Initialize), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL);
}

// Once the interpreter holds our types and functions the library must never be unmapped.
void keepLibraryLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ensureInterpreter), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#else
void makePythonSymbolsGlobal() {}
void keepLibraryLoaded() {}
#endif

QString applicationDir()
{
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

void ensureInterpreter()
{
    std::lock_guard<std::mutex> lock(startMutex);
    if (started)
        return;
    if (Py_IsInitialized())
        throw std::runtime_error("The interpreter is already running");
    if (!moduleRegistration().ok)
        throw std::runtime_error(moduleRegistration().error);

    makePythonSymbolsGlobal();
    keepLibraryLoaded();
    const QString versionDir = QStringLiteral("python%1%2").arg(PY_MAJOR_VERSION).arg(PY_MINOR_VERSION);
    applyPythonEnvironment(planPythonEnvironment(applicationDir(), versionDir));

    py::initialize_interpreter(/*init_signal_handlers=*/true, 0, nullptr, /*add_program_dir_to_path=*/true);
    // Set up pybind11's shared state here, holding the lock on the starting thread: set up first by a
    // gil_scoped_acquire on another thread, it frees that thread's state and then uses it.
    py::detail::get_internals();
    try {
        py::module_::import("sys").attr("dont_write_bytecode") = true;
    } catch (const py::error_already_set &) {
        // the start counts as done without it
    }
    // Every entry takes the interpreter lock afresh, on whatever thread it runs.
    PyEval_SaveThread();
    started = true;
}

// Runs with the __main__ globals and its own locals, so the names it binds vanish with them. No
// comprehensions: they could not see those locals. addsitedir would put even a missing directory on
// the path, so only an existing one is added.
static const char *const sitePackagesHook = R"PY(
import os, site, sys
before = set(sys.path)
if os.path.isdir(sp):
    site.addsitedir(sp)
added = []
for entry in sys.path:
    if entry not in before:
        added.append(entry)
if added:
    rest = []
    for entry in sys.path:
        if entry not in added:
            rest.append(entry)
    at = 1 if rest and rest[0] == '' else 0
    sys.path = rest[:at] + added + rest[at:]
)PY";

void applySitePackagesHook()
{
    const QByteArray dir = qgetenv("LAYOUT_PYTHON_SITE_PACKAGES");
    if (dir.isEmpty())
        return;
    py::gil_scoped_acquire gil;
    try {
        PyObject *sp = PyUnicode_DecodeUTF8(dir.constData(), dir.size(), "strict");
        if (!sp)
            throw py::error_already_set();
        py::dict locals;
        locals["sp"] = py::reinterpret_steal<py::object>(sp);
        py::object globals = py::module_::import("__main__").attr("__dict__");
        py::exec(sitePackagesHook, globals, locals);
    } catch (const py::error_already_set &) {
        // a missing directory or an undecodable value simply adds nothing
    }
}

} // namespace sb
