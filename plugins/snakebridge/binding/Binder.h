// Produces the Python registration of a host-object class from its member rows: every member
// converts its arguments, calls its one host slot and converts the result back.
//
// Included only by the generated registration source of each bound class (one translation unit per
// class), never by the rest of the plug-in. A member is a small call object that carries its slot, so
// all members of one class with the same signature share one instantiation of the binding library's
// dispatcher: the compile time of a class grows with its distinct signatures, not its rows.
#pragma once

#include "../decl/ClassCatalog.h"
#include "../engine/HostApi.h"
#include "Casters.h"
#include "HostClasses.h"

#include <deque>
#include <string>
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

// How the signature text shows a QPoint default: "QPoint(x, y)". Kept for the module's lifetime (the
// module is defined once, holding the interpreter lock).
inline const char *pointDefaultText(const ArgSpec &spec)
{
    static std::deque<std::string> texts;
    texts.push_back("QPoint(" + std::to_string(spec.intValue) + ", " + std::to_string(spec.y) + ")");
    return texts.back().c_str();
}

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
            const char *shown = nullptr; // null: the signature text shows the default's repr
            switch (spec.def) {
            case sb::DefaultKind::NoDefault: break;
            case sb::DefaultKind::Int: def = int_(spec.intValue); break;
            case sb::DefaultKind::Float: def = float_(spec.floatValue); break;
            case sb::DefaultKind::Bool: def = bool_(spec.intValue != 0); break;
            case sb::DefaultKind::Text: def = str(spec.text); break;
            case sb::DefaultKind::NoneObject: def = none(); break;
            case sb::DefaultKind::Point:
                def = cast(QPoint(int(spec.intValue), spec.y));
                shown = sb::pointDefaultText(spec); // QPoint has no repr of its own
                break;
            }
            r->args.emplace_back(spec.name, shown, def.release(), /*convert=*/true, /*none=*/true);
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
// A writable property that reads as an owned object takes, when written, an object of its class that
// holds a host object: the host copies from it and the script keeps it.
template <int K, NonePolicy P> struct In<Owned<K>, P> { using type = ObjArg<K, P, false, true>; };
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
// A new Python object of class K holding handle. The class's type record is looked up once, not at
// every result: with some sixty classes registered that lookup was a good part of a member's cost.
template <int K> py::object wrapHandle(H<K> &&handle)
{
    static const py::detail::type_info *const type = py::detail::get_type_info(typeid(H<K>));
    const auto move = [](const void *from) -> void * {
        return new H<K>(std::move(*const_cast<H<K> *>(static_cast<const H<K> *>(from))));
    };
    return py::reinterpret_steal<py::object>(py::detail::type_caster_generic::cast(
        &handle, py::return_value_policy::move, py::handle(), type, nullptr, move));
}

template <int K> struct Out<Obj<K>>
{
    using type = py::object;
    static py::object convert(void *object)
    {
        if (!object)
            return py::none();
        return wrapHandle<K>(H<K>(object, false, nullptr));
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
        return wrapHandle<K>(std::move(handle));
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

// The call objects of the members of class K under None policy P, one per row kind and signature.
template <int K, NonePolicy P>
struct MemberCalls
{
    using Self = InT<Obj<K>, P>;

    template <class Sig> struct Create;
    template <class... A> struct Create<void(A...)>
    {
        int slot;
        H<K> operator()(InT<A, P>... args) const
        {
            using F = typename HostFunctionsOf<RowKind::Create, void(A...)>::Call;
            void *object = hostFunction<F>(slot)(toHost(std::move(args))...);
            return H<K>(object, true, deleterOfKind(K));
        }
    };

    template <class Sig> struct Method;
    template <class R, class... A> struct Method<R(A...)>
    {
        int slot;
        OutT<R> operator()(Self self, InT<A, P>... args) const
        {
            using F = typename HostFunctionsOf<RowKind::Method, R(A...)>::Call;
            return callHost<R, F>(slot, toHost(self), toHost(std::move(args))...);
        }
    };
    // A member whose host function writes its values through pointers: zeroed cells of its own, one
    // host call, then the tuple (result, values...), also when the host wrote nothing.
    template <class R, class... T> struct Method<OutTuple<R, T...>()>
    {
        int slot;
        py::tuple operator()(Self self) const
        {
            using F = typename HostFunctionsOf<RowKind::Method, OutTuple<R, T...>()>::Call;
            std::tuple<T...> cells{};
            const HostT<R> result = std::apply(
                [&](T &...cell) { return hostFunction<F>(slot)(toHost(self), &cell...); }, cells);
            return std::apply([&](const T &...cell) { return py::make_tuple(Out<R>::convert(result), cell...); },
                              cells);
        }
    };
    // A member that hands back the object itself; its host function returns nothing.
    template <class... A> struct Method<SelfResult(A...)>
    {
        int slot;
        py::object operator()(Self self, InT<A, P>... args) const
        {
            using F = typename HostFunctionsOf<RowKind::Method, SelfResult(A...)>::Call;
            callHost<void, F>(slot, toHost(self), toHost(std::move(args))...);
            return py::reinterpret_borrow<py::object>(self.source);
        }
    };

    template <class Sig> struct Static;
    template <class R, class... A> struct Static<R(A...)>
    {
        int slot;
        OutT<R> operator()(InT<A, P>... args) const
        {
            using F = typename HostFunctionsOf<RowKind::Static, R(A...)>::Call;
            return callHost<R, F>(slot, toHost(std::move(args))...);
        }
    };

    template <class T> struct Getter
    {
        int slot;
        OutT<T> operator()(Self self) const
        {
            return callHost<T, typename HostFunctionsOf<RowKind::Property, T()>::Call>(slot, toHost(self));
        }
    };
    template <class T> struct Setter
    {
        int slot;
        void operator()(Self self, InT<T, P> value) const
        {
            callHost<void, typename HostFunctionsOf<RowKind::Property, T()>::Setter>(slot, toHost(self),
                                                                                     toHost(std::move(value)));
        }
    };
    // Reached through the class; the class object the binding passes first is ignored.
    template <class T> struct StaticGetter
    {
        int slot;
        OutT<T> operator()(const py::object &) const
        {
            return callHost<T, typename HostFunctionsOf<RowKind::StaticProperty, T()>::Call>(slot);
        }
    };
    template <class T> struct StaticSetter
    {
        int slot;
        void operator()(const py::object &, InT<T, P> value) const
        {
            callHost<void, typename HostFunctionsOf<RowKind::StaticProperty, T()>::Setter>(slot,
                                                                                           toHost(std::move(value)));
        }
    };
};

template <int K, NonePolicy P>
struct ClassBinder
{
    using Calls = MemberCalls<K, P>;
    py::class_<H<K>> &cls;

    template <class Sig> void bind(const Row<RowKind::Create, Sig> &row)
    {
        cls.def(py::init(typename Calls::template Create<Sig>{row.slot}), namedArgs(row));
    }
    template <class Sig> void bind(const Row<RowKind::Method, Sig> &row)
    {
        cls.def(row.name, typename Calls::template Method<Sig>{row.slot}, namedArgs(row));
    }
    template <class Sig> void bind(const Row<RowKind::Static, Sig> &row)
    {
        cls.def_static(row.name, typename Calls::template Static<Sig>{row.slot}, namedArgs(row));
    }
    template <class T> void bind(const Row<RowKind::Property, T()> &row)
    {
        cls.def_property(row.name, accessor(row.name, typename Calls::template Getter<T>{row.slot}, py::is_method(cls)),
                         accessor(row.name, typename Calls::template Setter<T>{row.slot + 1}, py::is_method(cls)));
    }
    template <class T> void bind(const Row<RowKind::ReadOnlyProperty, T()> &row)
    {
        cls.def_property_readonly(row.name,
                                  accessor(row.name, typename Calls::template Getter<T>{row.slot}, py::is_method(cls)));
    }
    template <class T> void bind(const Row<RowKind::StaticProperty, T()> &row)
    {
        cls.def_property_static(row.name, accessor(row.name, typename Calls::template StaticGetter<T>{row.slot}),
                                accessor(row.name, typename Calls::template StaticSetter<T>{row.slot + 1}));
    }

    // A property's getter and setter are named "class.property": a value that does not convert raises the
    // binding library's TypeError under that name, with the signature that shows the type the property
    // takes, as a method's error names the method.
    template <class Call, class... Extra>
    static py::cpp_function accessor(const char *property, Call call, const Extra &...extra)
    {
        const std::string name = std::string(hostClassRuns[K].name) + '.' + property;
        return py::cpp_function(std::move(call), py::name(name.c_str()), extra...);
    }
};

// Creates the class of kind K in the module: __bool__ first, then the rows in registration order.
// Defined here, instantiated once per bound class by its generated registration source.
template <int K>
void registerHostClass(py::module_ &m)
{
    using Members = ClassMembers<K>;
    static_assert(followsSlotRule<K>(), "the declared slots of this class do not follow the slot rule");
    py::class_<H<K>> cls = defineHostClass<K>(m);
    ClassBinder<K, Members::nonePolicy> binder{cls};
    Members::rows.forEach([&binder](const auto &row) { binder.bind(row); });
}

} // namespace sb

// The whole content of a class's generated registration source.
#define SB_REGISTER_HOST_CLASS(name) \
    namespace sb { \
    template void registerHostClass<kind::name>(py::module_ &); \
    }
