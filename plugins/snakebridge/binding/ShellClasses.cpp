// Registration of the host-object classes whose members are still to come: each is already a class of
// the module with its handle kind, so members of other classes can take and return it.
#include "HostClasses.h"

#include <utility>

namespace sb {

template <int K> static void registerShell(pybind11::module_ &m) { defineHostClass<K>(m); }

template <std::size_t... K>
static void registerShellByKind(int k, pybind11::module_ &m, std::index_sequence<K...>)
{
    using Fn = void (*)(pybind11::module_ &);
    static constexpr Fn fns[] = {&registerShell<int(K)>...};
    fns[k](m);
}

void registerShellClass(int k, pybind11::module_ &m)
{
    registerShellByKind(k, m, std::make_index_sequence<HostClassCount>{});
}

} // namespace sb
