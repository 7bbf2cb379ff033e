// Conversions between Python and the host types: QString, QStringList, and the argument forms of
// value classes, host objects, out-parameter cells and untyped pointers.
#pragma once

#include "../decl/ClassCatalog.h"
#include "../decl/Handle.h"
#include "../decl/PyValues.h"

#include <pybind11/pybind11.h>

#include <QColor>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace sb {

// A value-class argument (QPoint, QRect, QColor) copied out of its Python object; missing after a
// None that the policy lets through to the call.
template <class T, NonePolicy P>
struct ValueArg
{
    T value{};
    bool missing = false;
};

// A host-object argument of kind K: its host object pointer; source is the Python object itself.
// HeldOnly: only an object that holds a host object matches (the host copies from it and cannot take
// a null one); None and an object without one are a mismatch like an object of another class.
template <int K, NonePolicy P, bool NoneIsNull, bool HeldOnly = false>
struct ObjArg
{
    void *object = nullptr;
    bool missing = false;
    PyObject *source = nullptr;
};

// A pointerInt or pointerDouble argument: the host gets the cell pointer.
template <class Cell, NonePolicy P>
struct CellArg
{
    decltype(Cell::valuePointer) pointer = nullptr;
    bool missing = false;
};

// An untyped pointer: None, or the record of an object of exactly one of the Accepted classes.
template <class... Accepted>
struct RawPtrArg
{
    void *pointer = nullptr;
};

// Plain values pass unchanged; the argument wrappers below give their host value.
template <class T> struct IsArgWrapper : std::false_type {};
template <class T, NonePolicy P> struct IsArgWrapper<ValueArg<T, P>> : std::true_type {};
template <int K, NonePolicy P, bool N, bool O> struct IsArgWrapper<ObjArg<K, P, N, O>> : std::true_type {};
template <class C, NonePolicy P> struct IsArgWrapper<CellArg<C, P>> : std::true_type {};
template <class... A> struct IsArgWrapper<RawPtrArg<A...>> : std::true_type {};

template <class T, std::enable_if_t<!IsArgWrapper<std::decay_t<T>>::value, int> = 0>
inline T &&toHost(T &&v)
{
    return std::forward<T>(v);
}
// A None that the late-refusal policy let through: RuntimeError with an empty message, before any host
// call. (The binding library would turn its own reference-cast error into a TypeError.)
[[noreturn]] inline void throwMissingValue() { throw std::runtime_error(std::string()); }

template <class T, NonePolicy P> inline T toHost(const ValueArg<T, P> &v)
{
    if (v.missing)
        throwMissingValue();
    return v.value;
}
template <int K, NonePolicy P, bool N, bool O> inline void *toHost(const ObjArg<K, P, N, O> &v)
{
    if (v.missing)
        throwMissingValue();
    if constexpr (refusesNullHostObject(K)) {
        if (!v.object && v.source != Py_None)
            throw pybind11::value_error(std::string("the ") + hostClassRuns[K].name
                                        + " holds no host object: the host made none for it");
    }
    return v.object;
}
template <class C, NonePolicy P> inline auto toHost(const CellArg<C, P> &v)
{
    if (v.missing)
        throwMissingValue();
    return v.pointer;
}
template <class... A> inline void *toHost(const RawPtrArg<A...> &v) { return v.pointer; }

} // namespace sb

namespace pybind11 {
namespace detail {

// The signature text of the host-object class of kind K, "PlandrelPy.<class>", as the binding library
// shows a registered class. Spelled out from the catalogue, not looked up: a member is defined before the
// classes that come after its own in the registration order, and those would show as C++ types.
constexpr std::size_t textLength(const char *text)
{
    std::size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}
template <int K, std::size_t... I>
constexpr descr<sizeof...(I)> kindNameText(std::index_sequence<I...>)
{
    return descr<sizeof...(I)>(::hostClassRuns[K].name[I]...);
}
template <int K>
constexpr auto hostClassName()
{
    return const_name("PlandrelPy.")
           + kindNameText<K>(std::make_index_sequence<textLength(::hostClassRuns[K].name)>());
}

// "A | B | C": the classes an argument takes, each as the binding library shows it.
template <class First, class... Rest>
constexpr auto alternatives()
{
    return (const_name<First>() + ... + (const_name(" | ") + const_name<Rest>()));
}

// None under the late-refusal policy passes the conversion pass as a missing value.
template <sb::NonePolicy P>
inline bool acceptNone(bool convert, bool &missing)
{
    if (P == sb::NonePolicy::RuntimeError && convert) {
        missing = true;
        return true;
    }
    return false;
}

// The bound value of src when it is an object of exactly the registered class T (or a subclass);
// sets found and returns null for such an object that holds no value yet (made by cls.__new__(cls), or
// a subclass whose __init__ did not run): the binding library would hand out fresh, uninitialised
// memory for it.
template <class T>
inline T *boundValue(handle src, bool &found)
{
    static const type_info *info = nullptr;
    if (!info)
        info = get_type_info(typeid(T));
    found = false;
    if (!info || !src || !PyObject_TypeCheck(src.ptr(), info->type))
        return nullptr;
    found = true;
    for (const value_and_holder &held : values_and_holders(reinterpret_cast<instance *>(src.ptr())))
        if (!held.holder_constructed())
            return nullptr;
    type_caster_generic caster(info);
    return caster.load(src, false) ? static_cast<T *>(caster.value) : nullptr;
}

template <>
struct type_caster<QString>
{
    PYBIND11_TYPE_CASTER(QString, const_name("str"));

    bool load(handle src, bool)
    {
        if (!src)
            return false;
        if (PyUnicode_Check(src.ptr())) {
            Py_ssize_t size = 0;
            const char *utf8 = PyUnicode_AsUTF8AndSize(src.ptr(), &size);
            if (!utf8) {
                PyErr_Clear(); // a lone surrogate has no UTF-8 form: no match
                return false;
            }
            value = QString::fromUtf8(utf8, size);
            return true;
        }
        if (PyBytes_Check(src.ptr())) {
            value = QString::fromUtf8(PyBytes_AS_STRING(src.ptr()), PyBytes_GET_SIZE(src.ptr()));
            return true;
        }
        return false;
    }

    static handle cast(const QString &text, return_value_policy, handle)
    {
        const QByteArray utf8 = text.toUtf8();
        PyObject *s = PyUnicode_DecodeUTF8(utf8.constData(), utf8.size(), "strict");
        if (!s)
            throw error_already_set();
        return s;
    }
};

template <>
struct type_caster<QStringList>
{
    PYBIND11_TYPE_CASTER(QStringList, const_name("list[str]"));

    bool load(handle src, bool convert)
    {
        if (!src || !PySequence_Check(src.ptr()) || PyUnicode_Check(src.ptr()) || PyBytes_Check(src.ptr()))
            return false;
        const auto seq = reinterpret_borrow<sequence>(src);
        // Grown as items come, not reserved by the length the sequence claims: a script's class may
        // claim any length.
        QStringList list;
        for (const auto &item : seq) {
            make_caster<QString> text;
            if (!text.load(item, convert))
                return false;
            list.append(cast_op<QString &&>(std::move(text)));
        }
        value = std::move(list);
        return true;
    }

    static handle cast(const QStringList &list, return_value_policy policy, handle parent)
    {
        PyObject *out = PyList_New(list.size());
        if (!out)
            throw std::bad_alloc();
        auto result = reinterpret_steal<object>(out);
        Py_ssize_t i = 0;
        for (const QString &text : list)
            PyList_SET_ITEM(out, i++, make_caster<QString>::cast(text, policy, parent).ptr());
        return result.release();
    }
};

template <class T, sb::NonePolicy P>
struct type_caster<sb::ValueArg<T, P>>
{
    using Arg = sb::ValueArg<T, P>;
    PYBIND11_TYPE_CASTER(Arg, make_caster<T>::name);

    bool load(handle src, bool convert)
    {
        if (src.is_none())
            return acceptNone<P>(convert, value.missing);
        bool found = false;
        const T *v = boundValue<T>(src, found);
        if (!found)
            return false;
        value.missing = (v == nullptr);
        if (v)
            value.value = *v;
        return true;
    }
};

template <int K, sb::NonePolicy P, bool NoneIsNull, bool HeldOnly>
struct type_caster<sb::ObjArg<K, P, NoneIsNull, HeldOnly>>
{
    using Arg = sb::ObjArg<K, P, NoneIsNull, HeldOnly>;
    PYBIND11_TYPE_CASTER(Arg, hostClassName<K>());

    bool load(handle src, bool convert)
    {
        value.source = src.ptr();
        if (src.is_none()) {
            if (HeldOnly)
                return false;
            // A parameter whose default is None takes it, but only in the pass with conversions, as the
            // binding library's own pointer arguments do.
            if (NoneIsNull) {
                value.object = nullptr;
                return convert;
            }
            return acceptNone<P>(convert, value.missing);
        }
        bool found = false;
        const sb::H<K> *h = boundValue<sb::H<K>>(src, found);
        if (!found || (HeldOnly && (!h || !h->hostObject)))
            return false;
        value.missing = (h == nullptr); // an object whose handle was never made
        value.object = h ? h->hostObject : nullptr;
        return true;
    }
};

template <class Cell, sb::NonePolicy P>
struct type_caster<sb::CellArg<Cell, P>>
{
    using Arg = sb::CellArg<Cell, P>;
    PYBIND11_TYPE_CASTER(Arg, const_name<Cell>());

    bool load(handle src, bool convert)
    {
        if (src.is_none())
            return acceptNone<P>(convert, value.missing);
        bool found = false;
        const Cell *cell = boundValue<Cell>(src, found);
        if (!found)
            return false;
        value.missing = (cell == nullptr);
        value.pointer = cell ? cell->valuePointer : nullptr;
        return true;
    }
};

// Only the listed record classes are accepted: never a capsule or the address of an arbitrary object,
// which the host would write through. The signature names those classes.
template <class... Accepted>
struct type_caster<sb::RawPtrArg<Accepted...>>
{
    using Arg = sb::RawPtrArg<Accepted...>;
    PYBIND11_TYPE_CASTER(Arg, alternatives<Accepted...>());

    bool load(handle src, bool)
    {
        if (src.is_none()) {
            value.pointer = nullptr;
            return true;
        }
        return (tryRecord<Accepted>(src) || ...);
    }

private:
    template <class R>
    bool tryRecord(handle src)
    {
        bool found = false;
        R *record = boundValue<R>(src, found);
        if (!found || !record)
            return false;
        value.pointer = record;
        return true;
    }
};

} // namespace detail
} // namespace pybind11
