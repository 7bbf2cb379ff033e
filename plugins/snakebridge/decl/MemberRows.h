// Declarative member rows of the host-object classes: name, kind, signature, slot, argument names and
// defaults. The plug-in produces its Python registration from them and the test host its fake table.
#pragma once

#include "SlotTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sb {

enum class RowKind : std::uint8_t {
    Create,           // __init__: create slot(args) -> new host object, owned
    Method,           // slot(self, args) -> result
    Static,           // slot(args) -> result
    Property,         // getter slot(self) -> T, setter slot + 1 (self, T)
    ReadOnlyProperty, // getter slot(self) -> T
    StaticProperty    // getter slot() -> T, setter slot + 1 (T); reached through the class
};

enum class DefaultKind : std::uint8_t { NoDefault, Int, Float, Bool, Text, NoneObject, Point };

// One argument name, with an optional default (a Point default is the QPoint (intValue, y)).
struct ArgSpec
{
    const char *name = nullptr;
    DefaultKind def = DefaultKind::NoDefault;
    long long intValue = 0;
    double floatValue = 0;
    const char *text = nullptr;
    int y = 0;
};

constexpr ArgSpec a(const char *n) { return {n, DefaultKind::NoDefault, 0, 0, nullptr}; }
constexpr ArgSpec a(const char *n, int v) { return {n, DefaultKind::Int, v, 0, nullptr}; }
constexpr ArgSpec a(const char *n, double v) { return {n, DefaultKind::Float, 0, v, nullptr}; }
constexpr ArgSpec a(const char *n, bool v) { return {n, DefaultKind::Bool, v ? 1 : 0, 0, nullptr}; }
constexpr ArgSpec a(const char *n, const char *v) { return {n, DefaultKind::Text, 0, 0, v}; }
constexpr ArgSpec a(const char *n, std::nullptr_t) { return {n, DefaultKind::NoneObject, 0, 0, nullptr}; }
constexpr ArgSpec a(const char *n, QPoint v) { return {n, DefaultKind::Point, v.x(), 0, nullptr, v.y()}; }

template <class Sig> struct SigTraits;
template <class R, class... A> struct SigTraits<R(A...)>
{
    using Result = R;
    static constexpr std::size_t arity = sizeof...(A);
};

// One registration. Sig is Result(Args...) in tags; a property's Sig is T().
template <RowKind Kind, class Sig>
struct Row
{
    static constexpr RowKind kind = Kind;
    using Signature = Sig;
    static constexpr std::size_t arity = SigTraits<Sig>::arity;

    const char *name;
    int slot;
    bool fixed;   // uses one of the fixed slots 4 to 9 instead of a slot of the class's run
    bool named;   // arguments registered with names (keywords allowed)
    std::array<ArgSpec, arity> args;

    constexpr Row atFixedSlot() const
    {
        Row r = *this;
        r.fixed = true;
        return r;
    }
};

namespace detail {
template <RowKind Kind, class Sig, class... S>
constexpr Row<Kind, Sig> makeRow(const char *name, int slot, S... specs)
{
    static_assert(sizeof...(S) == 0 || sizeof...(S) == SigTraits<Sig>::arity,
                  "name every argument of a member or none");
    return Row<Kind, Sig>{name, slot, false, sizeof...(S) > 0, {{specs...}}};
}
} // namespace detail

template <class Sig, class... S> constexpr auto create(int slot, S... specs)
{
    return detail::makeRow<RowKind::Create, Sig>("__init__", slot, specs...);
}
template <class Sig, class... S> constexpr auto method(const char *name, int slot, S... specs)
{
    return detail::makeRow<RowKind::Method, Sig>(name, slot, specs...);
}
template <class Sig, class... S> constexpr auto staticMethod(const char *name, int slot, S... specs)
{
    return detail::makeRow<RowKind::Static, Sig>(name, slot, specs...);
}
template <class T> constexpr auto property(const char *name, int getterSlot)
{
    return detail::makeRow<RowKind::Property, T()>(name, getterSlot);
}
template <class T> constexpr auto readOnlyProperty(const char *name, int getterSlot)
{
    return detail::makeRow<RowKind::ReadOnlyProperty, T()>(name, getterSlot);
}
template <class T> constexpr auto staticProperty(const char *name, int getterSlot)
{
    return detail::makeRow<RowKind::StaticProperty, T()>(name, getterSlot);
}

// The host function types behind a row: Call is the slot's form (the getter for a property), Setter the
// form of a writable property's second slot. Plug-in and test host both call through these.
template <RowKind Kind, class Sig> struct HostFunctionsOf;
template <class... A> struct HostFunctionsOf<RowKind::Create, void(A...)>
{
    using Call = void *(*)(HostT<A>...);
};
template <class R, class... A> struct HostFunctionsOf<RowKind::Method, R(A...)>
{
    using Call = HostT<R> (*)(void *, HostT<A>...);
};
template <class R, class... T> struct HostFunctionsOf<RowKind::Method, OutTuple<R, T...>()>
{
    using Call = HostT<R> (*)(void *, T *...);
};
template <class R, class... A> struct HostFunctionsOf<RowKind::Static, R(A...)>
{
    using Call = HostT<R> (*)(HostT<A>...);
};
template <class T> struct HostFunctionsOf<RowKind::Property, T()>
{
    using Call = HostT<T> (*)(void *);
    using Setter = void (*)(void *, HostT<T>);
};
template <class T> struct HostFunctionsOf<RowKind::ReadOnlyProperty, T()>
{
    using Call = HostT<T> (*)(void *);
};
template <class T> struct HostFunctionsOf<RowKind::StaticProperty, T()>
{
    using Call = HostT<T> (*)();
    using Setter = void (*)(HostT<T>);
};
template <class RowT> using HostFunctions = HostFunctionsOf<RowT::kind, typename RowT::Signature>;

constexpr int slotsTaken(RowKind k)
{
    return (k == RowKind::Property || k == RowKind::StaticProperty) ? 2 : 1;
}

// The row without its types, for checks and listings.
struct RowInfo
{
    RowKind kind = RowKind::Method;
    const char *name = nullptr;
    int slot = -1;
    bool fixed = false;
    int arity = 0;
};

template <class RowT> constexpr RowInfo infoOf(const RowT &r)
{
    return {RowT::kind, r.name, r.slot, r.fixed, int(RowT::arity)};
}

// The rows of a class in registration order: a flat list (one base per row), so that a class of several
// hundred rows costs the compiler little; std::tuple nests one level per element.
template <std::size_t I, class RowT> struct RowLeaf
{
    RowT row;
};

template <class Seq, class... R> struct RowListOf;
template <std::size_t... I, class... R>
struct RowListOf<std::index_sequence<I...>, R...> : RowLeaf<I, R>...
{
    static constexpr std::size_t size = sizeof...(R);

    // Calls f(row) for every row in order.
    template <class F> constexpr void forEach(F &&f) const { (f(static_cast<const RowLeaf<I, R> &>(*this).row), ...); }
};
template <class... R> using RowList = RowListOf<std::index_sequence_for<R...>, R...>;

// The member rows of a class: rows(method<...>(...), property<...>(...), ...).
template <class... R> constexpr RowList<R...> rows(R... r) { return RowList<R...>{{r}...}; }

template <std::size_t... I, class... R>
constexpr std::array<RowInfo, sizeof...(R)> rowInfos(const RowListOf<std::index_sequence<I...>, R...> &list)
{
    return {{infoOf(static_cast<const RowLeaf<I, R> &>(list).row)...}};
}

} // namespace sb
