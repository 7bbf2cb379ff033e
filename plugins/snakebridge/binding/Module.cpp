// The built-in module PlandrelPy: entered into the interpreter's table when the library loads, defined
// at a script's first import by registering the 55 classes in their fixed order.
#include "Module.h"

#include "../decl/ClassCatalog.h"
#include "BoundKinds.h"
#include "HostClasses.h"
#include "ValueClasses.h"

#include <pybind11/embed.h>

#include <utility>

namespace sb {

namespace py = pybind11;

// The registration of each bound class, null for the shells.
using Register = void (*)(py::module_ &);
template <int K, bool Bound = isBoundKind(K)> constexpr Register boundRegistration = nullptr;
template <int K> constexpr Register boundRegistration<K, true> = &registerHostClass<K>;

template <std::size_t... K>
static Register boundRegistrationOf(int k, std::index_sequence<K...>)
{
    static constexpr Register fns[] = {boundRegistration<int(K)>...};
    return fns[k];
}

void registerHostClassOfKind(int k, py::module_ &m)
{
    if (const Register r = boundRegistrationOf(k, std::make_index_sequence<HostClassCount>{}))
        r(m);
    else
        registerShellClass(k, m);
}

void definePlandrelPyModule(py::module_ &m)
{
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
