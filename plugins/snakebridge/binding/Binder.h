// Produces the Python registration of a host-object class from its member rows: every member
// converts its arguments, calls its one host slot and converts the result back.
#pragma once

#include "../decl/AllMembers.h"
#include "../engine/HostApi.h"
#include "Casters.h"

#include <tuple>
#include <type_traits>

namespace sb {

// Argument names and defaults of a row, turned into pybind11 argument records.
struct NamedArgs
{
    const ArgSpec *specs;
    std::size_t count;
    bool named;
};

template <class RowT> NamedArgs namedArgs(const RowT &row) { return {row.args.data(), RowT::arity, row.named}; }

} // namespace sb

namespace pybind11 {
namespace detail {

template <>
struct process_attribute<sb::NamedArgs> : process_attribute_default<sb::NamedArgs>
{
    static void init(const sb::NamedArgs &args, function_record *r)
    {
        if (!args.named)
            return; // positional only, as pybind11 registers unnamed arguments
        if (r->is_method && r->args.empty())
            r->args.emplace_back("self", nullptr, handle(), /*convert=*/true, /*none=*/false);
        for (std::size_t i = 0; i < args.count; ++i) {
            const sb::ArgSpec &spec = args.specs[i];
            object def;
            switch (spec.def) {
            case sb::DefaultKind::NoDefault: break;
            case sb::DefaultKind::Int: def = int_(spec.intValue); break;
            case sb::DefaultKind::Float: def = float_(spec.floatValue); break;
            case sb::DefaultKind::Bool: def = bool_(spec.intValue != 0); break;
            case sb::DefaultKind::Text: def = str(spec.text); break;
            case sb::DefaultKind::NoneObject: def = none(); break;
            }
            r->args.emplace_back(spec.name, nullptr, def.release(), /*convert=*/true, /*none=*/true);
        }
    }
};

} // namespace detail
} // namespace pybind11

namespace sb {

namespace py = pybind11;

// Python-side argument type of a signature tag under the class's None policy.
template <class T, NonePolicy P> struct In { using type = T; };
template <NonePolicy P> struct In<QPoint, P> { using type = ValueArg<QPoint, P>; };
template <NonePolicy P> struct In<QRect, P> { using type = ValueArg<QRect, P>; };
template <NonePolicy P> struct In<QColor, P> { using type = ValueArg<QColor, P>; };
template <int K, NonePolicy P> struct In<Obj<K>, P> { using type = ObjArg<K, P, false>; };
template <int K, NonePolicy P> struct In<ObjOrNone<K>, P> { using type = ObjArg<K, P, true>; };
template <NonePolicy P> struct In<UInt32, P> { using type = unsigned int; };
template <NonePolicy P> struct In<Short, P> { using type = short; };
template <NonePolicy P> struct In<IntCell, P> { using type = CellArg<PyPointerInt, P>; };
template <NonePolicy P> struct In<DoubleCell, P> { using type = CellArg<PyPointerDouble, P>; };
template <class... A, NonePolicy P> struct In<RawPtr<A...>, P> { using type = RawPtrArg<A...>; };
template <class T, NonePolicy P> using InT = typename In<T, P>::type;

// Python-side result of a host result tag.
template <class R> struct Out
{
    using type = R;
    static R convert(R v) { return v; }
};
template <> struct Out<void> { using type = void; };
template <> struct Out<PyPoint>
{
    using type = PyPoint;
    static PyPoint convert(const QPoint &p) { return PyPoint(p); }
};
template <> struct Out<PyRect>
{
    using type = PyRect;
    static PyRect convert(const QRect &r) { return PyRect(r); }
};
template <> struct Out<Short>
{
    using type = int;
    static int convert(qint16 v) { return v; }
};
template <int K> struct Out<Obj<K>>
{
    using type = py::object;
    static py::object convert(void *object)
    {
        if (!object)
            return py::none();
        return py::cast(H<K>(object, false, nullptr), py::return_value_policy::move);
    }
};
template <int K> struct Out<Owned<K>>
{
    using type = py::object;
    static py::object convert(void *object)
    {
        if (!object)
            return py::none();
        // Should making the Python object fail, the handle frees the fresh host object here.
        H<K> handle(object, true, deleterOfKind(K));
        return py::cast(std::move(handle), py::return_value_policy::move);
    }
};
template <class R> using OutT = typename Out<R>::type;

// Calls the host function F in slot with already converted arguments and converts its result.
template <class R, class F, class... HA>
inline OutT<R> callHost(int slot, HA &&...args)
{
    const F f = hostFunction<F>(slot);
    if constexpr (std::is_void_v<OutT<R>>)
        f(std::forward<HA>(args)...);
    else
        return Out<R>::convert(f(std::forward<HA>(args)...));
}

template <int K, NonePolicy P = nonePolicyOf(K)>
struct ClassBinder
{
    using Self = InT<Obj<K>, P>;
    py::class_<H<K>> &cls;

    template <class... A>
    void bind(const Row<RowKind::Create, void(A...)> &row)
    {
        const int slot = row.slot;
        using F = typename HostFunctionsOf<RowKind::Create, void(A...)>::Call;
        cls.def(py::init([slot](InT<A, P>... args) {
                    void *object = hostFunction<F>(slot)(toHost(std::move(args))...);
                    return H<K>(object, true, deleterOfKind(K));
                }),
                namedArgs(row));
    }

    template <class R, class... A>
    void bind(const Row<RowKind::Method, R(A...)> &row)
    {
        const int slot = row.slot;
        using F = typename HostFunctionsOf<RowKind::Method, R(A...)>::Call;
        if constexpr (std::is_same_v<R, SelfResult>) {
            cls.def(row.name, [slot](Self self, InT<A, P>... args) {
                        callHost<void, F>(slot, toHost(self), toHost(std::move(args))...);
                        return py::reinterpret_borrow<py::object>(self.source);
                    },
                    namedArgs(row));
        } else {
            cls.def(row.name, [slot](Self self, InT<A, P>... args) -> OutT<R> {
                        return callHost<R, F>(slot, toHost(self), toHost(std::move(args))...);
                    },
                    namedArgs(row));
        }
    }

    template <class R, class... A>
    void bind(const Row<RowKind::Static, R(A...)> &row)
    {
        const int slot = row.slot;
        using F = typename HostFunctionsOf<RowKind::Static, R(A...)>::Call;
        cls.def_static(row.name, [slot](InT<A, P>... args) -> OutT<R> {
                           return callHost<R, F>(slot, toHost(std::move(args))...);
                       },
                       namedArgs(row));
    }

    template <class T>
    void bind(const Row<RowKind::Property, T()> &row)
    {
        cls.def_property(row.name, getter<T>(row.slot), setter<T>(row.slot + 1));
    }

    template <class T>
    void bind(const Row<RowKind::ReadOnlyProperty, T()> &row)
    {
        cls.def_property_readonly(row.name, getter<T>(row.slot));
    }

    // Reached through the class; the class object the binding passes first is ignored.
    template <class T>
    void bind(const Row<RowKind::StaticProperty, T()> &row)
    {
        const int slot = row.slot;
        using G = typename HostFunctionsOf<RowKind::StaticProperty, T()>::Call;
        using S = typename HostFunctionsOf<RowKind::StaticProperty, T()>::Setter;
        cls.def_property_static(
            row.name,
            py::cpp_function([slot](const py::object &) -> OutT<T> { return callHost<T, G>(slot); }),
            py::cpp_function([slot](const py::object &, InT<T, P> value) {
                callHost<void, S>(slot + 1, toHost(std::move(value)));
            }));
    }

private:
    template <class T>
    py::cpp_function getter(int slot)
    {
        using G = typename HostFunctionsOf<RowKind::Property, T()>::Call;
        return py::cpp_function([slot](Self self) -> OutT<T> { return callHost<T, G>(slot, toHost(self)); },
                                py::is_method(cls));
    }
    template <class T>
    py::cpp_function setter(int slot)
    {
        using S = typename HostFunctionsOf<RowKind::Property, T()>::Setter;
        return py::cpp_function(
            [slot](Self self, InT<T, P> value) { callHost<void, S>(slot, toHost(self), toHost(std::move(value))); },
            py::is_method(cls));
    }
};

// Creates the class of kind K in the module: __bool__ first, then the rows in registration order.
template <int K>
void registerHostClass(py::module_ &m)
{
    static_assert(followsSlotRule<K>(), "the declared slots of this class do not follow the slot rule");
    py::class_<H<K>> cls(m, hostClassRuns[K].name);
    cls.def("__bool__", [](const H<K> &h) { return h.hostObject != nullptr; });
    ClassBinder<K> binder{cls};
    std::apply([&binder](const auto &...row) { (binder.bind(row), ...); }, ClassMembers<K>::rows);
}

} // namespace sb
