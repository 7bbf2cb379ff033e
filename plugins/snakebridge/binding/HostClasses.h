// Registration entry of the 48 host-object classes: a bound class is registered with its members by
// its own generated source, every other class as a shell.
#pragma once

#include "../decl/Handle.h"
#include "Casters.h"

#include <HostApiTable.h>

#include <pybind11/pybind11.h>

namespace sb {

// Registers the bound class of kind K with its members (binding/Binder.h); instantiated once, in the
// class's generated registration source.
template <int K> void registerHostClass(pybind11::module_ &m);

// Registers the class of kind k without members: a class whose binding is still to come. Members of other
// classes already take and return it.
void registerShellClass(int k, pybind11::module_ &m);

// Registers the host-object class of kind k (0 to 47), bound or shell.
void registerHostClassOfKind(int k, pybind11::module_ &m);

// The frame every host-object class shares: its name, its handle, and __bool__, which calls no slot.
template <int K>
pybind11::class_<H<K>> defineHostClass(pybind11::module_ &m)
{
    pybind11::class_<H<K>> cls(m, hostClassRuns[K].name);
    // An object without a handle (made without __init__) has no host object either; its memory is
    // never read.
    cls.def("__bool__", [](const ObjArg<K, NonePolicy::RuntimeError, false> &self) {
        return !self.missing && self.object != nullptr;
    });
    return cls;
}

} // namespace sb
