// Registration of the host-object classes whose members are still to come: each is already a class of
// the module with its handle kind, so members of other classes can take and return it.
#include "HostClasses.h"

#include "BoundKinds.h"

#include <utility>

namespace sb {

template <int K> static void registerShell(pybind11::module_ &m) { defineHostClass<K>(m); }

// Only the kinds without members of their own are made here: a class costs the compiler several seconds.
using RegisterShell = void (*)(pybind11::module_ &);
template <int K, bool Bound = isBoundKind(K)> constexpr RegisterShell shellRegistration = &registerShell<K>;
template <int K> constexpr RegisterShell shellRegistration<K, true> = nullptr;

template <std::size_t... K>
static void registerShellByKind(int k, pybind11::module_ &m, std::index_sequence<K...>)
{
    static constexpr RegisterShell fns[] = {shellRegistration<int(K)>...};
    if (fns[k])
        fns[k](m);
}

void registerShellClass(int k, pybind11::module_ &m)
{
    registerShellByKind(k, m, std::make_index_sequence<HostClassCount>{});
}

} // namespace sb
