// The typed recorders of the fake table: one per declared slot, so that each slot is called through
// exactly the form its member declares.
#pragma once

#include "FakeHostApi.h"

#include "decl/ClassCatalog.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <type_traits>
#include <utility>

namespace hostapi {

namespace recorders {

inline QString describe(int v) { return QString::number(v); }
inline QString describe(quint32 v) { return QString::number(v) + QLatin1Char('u'); }
inline QString describe(qint16 v) { return QString::number(v) + QLatin1Char('s'); }
inline QString describe(qint64 v) { return QString::number(v); }
inline QString describe(double v) { return QString::number(v, 'g', 17); }
inline QString describe(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString describe(const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
inline QString describe(const QStringList &v)
{
    QStringList parts;
    for (const QString &s : v)
        parts.append(describe(s));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}
inline QString describe(const QPoint &p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); }
inline QString describe(const QRect &r)
{
    return QStringLiteral("[%1,%2,%3,%4]").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}
inline QString describe(const QColor &c) { return c.name(QColor::HexArgb); }
inline QString describe(const void *p)
{
    const int id = FakeHostApi::active()->objectId(p);
    if (id == 0)
        return QStringLiteral("null");
    return id > 0 ? QStringLiteral("#%1").arg(id) : QStringLiteral("ptr");
}
inline QString describe(int *p) { return p ? QStringLiteral("int*") : QStringLiteral("null"); }
inline QString describe(double *p) { return p ? QStringLiteral("double*") : QStringLiteral("null"); }

// An int* or double* the host writes through: the slot's out value plus the argument's position (self 0),
// so that a script can tell the values of one call apart.
template <class T> void writeOut(int, int, const T &) {}
template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
void writeOut(int slot, int position, T *p)
{
    const QVariant v = FakeHostApi::active()->outValue(slot);
    if (p && v.isValid())
        *p = v.value<T>() + T(position);
}

// A value assigned to a static property (a setter with the value alone), for a host that keeps settings.
template <class T> void keep(int slot, const T &value)
{
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double> || std::is_same_v<T, bool>
                  || std::is_same_v<T, QString> || std::is_same_v<T, QStringList>)
        FakeHostApi::active()->keepSetting(slot, QVariant::fromValue(value));
}

// The fake object a call runs on (its first argument when that is a host object pointer), 0 for none;
// for a call that starts with an integer (a static member such as layers.num), that integer.
template <class... A> int selfOf(const A &...) { return 0; }
template <class... A> int selfOf(void *self, const A &...) { return FakeHostApi::active()->objectId(self); }
template <class... A> int selfOf(int key, const A &...) { return key; }

template <class R> R answer(int slot, int self, bool create)
{
    FakeHostApi *fake = FakeHostApi::active();
    if constexpr (std::is_pointer_v<R>) {
        if (fake->answersFresh(slot))
            return static_cast<R>(fake->freshObject());
        if (fake->hasResult(slot, self))
            return static_cast<R>(fake->object(fake->resultFor(slot, self).toInt()));
        return static_cast<R>(create ? fake->freshObject() : fake->defaultObject(slot));
    } else if constexpr (std::is_same_v<R, qint16>) {
        return qint16(fake->resultFor(slot, self).toInt());
    } else {
        return fake->resultFor(slot, self).template value<R>();
    }
}

// What every recorder of the host function form F does, with its slot as an argument: shared by all
// slots of one form, so that a class of many rows costs little code.
template <class F, bool Create> struct Recording;
template <class R, class... A, bool Create> struct Recording<R (*)(A...), Create>
{
    [[gnu::noinline]] static R call(int slot, A... args)
    {
        if (!FakeHostApi::active()) { // a handle that outlived its test's fake host
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        FakeHostApi::active()->record(slot, QStringList{describe(args)...});
        [[maybe_unused]] int position = 0;
        (writeOut(slot, position++, args), ...);
        if constexpr (std::is_void_v<R> && sizeof...(A) == 1)
            (keep(slot, args), ...);
        if constexpr (!std::is_void_v<R>)
            return answer<R>(slot, selfOf(args...), Create);
    }
};

// The function in one slot: passes its slot on to the recording of its form.
template <int Slot, class F, bool Create = false> struct Recorder;
template <int Slot, class R, class... A, bool Create> struct Recorder<Slot, R (*)(A...), Create>
{
    static R call(A... args) { return Recording<R (*)(A...), Create>::call(Slot, std::move(args)...); }
};

template <int Slot, class F, bool Create = false> HostApiFunction recorder()
{
    return reinterpret_cast<HostApiFunction>(&Recorder<Slot, F, Create>::call);
}

template <int K, std::size_t I, class RowT> void installRow(HostApiTable &t)
{
    constexpr const RowT &row = static_cast<const sb::RowLeaf<I, RowT> &>(sb::ClassMembers<K>::rows).row;
    using Fns = sb::HostFunctions<RowT>;
    constexpr int slot = row.slot;
    const QString name = QString::fromUtf8(hostClassRuns[K].name) + QLatin1Char('.') + QString::fromUtf8(row.name);
    t.slot[slot] = recorder<slot, typename Fns::Call, RowT::kind == sb::RowKind::Create>();
    constexpr bool writable = RowT::kind == sb::RowKind::Property || RowT::kind == sb::RowKind::StaticProperty;
    FakeHostApi::active()->nameSlot(slot, writable ? name + QStringLiteral(" get") : name);
    if constexpr (writable) {
        t.slot[slot + 1] = recorder<slot + 1, typename Fns::Setter>();
        FakeHostApi::active()->nameSlot(slot + 1, name + QStringLiteral(" set"));
    }
}

template <int K, std::size_t... I, class... R>
inline void installRows(HostApiTable &t, const sb::RowListOf<std::index_sequence<I...>, R...> &)
{
    (installRow<K, I, R>(t), ...);
}

} // namespace recorders

} // namespace hostapi

