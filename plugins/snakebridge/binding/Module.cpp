// The built-in module PlandrelPy: entered into the interpreter's table when the library loads, defined
// at a script's first import by registering the 55 classes in their fixed order.
#include "Module.h"

#include "../decl/ClassCatalog.h"
#include "HostClasses.h"
#include "ValueClasses.h"

#include <pybind11/embed.h>

#include <utility>

namespace sb {

namespace py = pybind11;

template <std::size_t... K>
static void registerByKind(int k, py::module_ &m, std::index_sequence<K...>)
{
    using Fn = void (*)(py::module_ &);
    static constexpr Fn fns[] = {&registerHostClass<int(K)>...};
    fns[k](m);
}

void registerHostClassOfKind(int k, py::module_ &m)
{
    registerByKind(k, m, std::make_index_sequence<HostClassCount>{});
}

void definePlandrelPyModule(py::module_ &m)
{
    using Register = void (*)(py::module_ &);
    static constexpr Register valueClasses[] = {registerQPoint, registerPoint, registerQRect, registerRect,
                                                registerQColor, registerPointerInt, registerPointerDouble};
    int next = 0;
    for (const ModuleClass &c : moduleClasses) {
        if (c.kind < 0)
            valueClasses[next++](m);
        else
            registerHostClassOfKind(c.kind, m);
    }
}

static PyModuleDef moduleDefinition;

static PyObject *initPlandrelPyModule()
{
    auto m = py::module_::create_extension_module("PlandrelPy", nullptr, &moduleDefinition);
    try {
        definePlandrelPyModule(m);
        return m.release().ptr();
    }
    PYBIND11_CATCH_INIT_EXCEPTIONS
}

ModuleRegistration registerEmbeddedModule()
{
    if (Py_IsInitialized())
        return {false, "Can't add new modules after the interpreter has been initialized"};
    if (PyImport_AppendInittab("PlandrelPy", &initPlandrelPyModule) == -1)
        return {false, "Insufficient memory to add a new module"};
    return {true, {}};
}

// Entered once when the library is loaded; a failure is kept and reported by the first run instead of
// throwing out of the library's static initialisation.
static const ModuleRegistration loadTimeRegistration = registerEmbeddedModule();

const ModuleRegistration &moduleRegistration() { return loadTimeRegistration; }

} // namespace sb
