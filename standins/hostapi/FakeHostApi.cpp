// Builds the fake table from the member declarations: one typed recorder per declared slot, so each
// slot is called through exactly the form its member declares.
#include "FakeHostApi.h"

#include "decl/AllMembers.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <type_traits>
#include <utility>

namespace hostapi {

namespace {

FakeHostApi *activeFake = nullptr;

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
    const int id = activeFake->objectId(p);
    if (id == 0)
        return QStringLiteral("null");
    return id > 0 ? QStringLiteral("#%1").arg(id) : QStringLiteral("ptr");
}
inline QString describe(int *p) { return p ? QStringLiteral("int*") : QStringLiteral("null"); }
inline QString describe(double *p) { return p ? QStringLiteral("double*") : QStringLiteral("null"); }

template <class T> void writeOut(int, const T &) {}
inline void writeOut(int slot, int *p)
{
    if (p && activeFake->outValue(slot).isValid())
        *p = activeFake->outValue(slot).toInt();
}
inline void writeOut(int slot, double *p)
{
    if (p && activeFake->outValue(slot).isValid())
        *p = activeFake->outValue(slot).toDouble();
}

template <class R> R answer(int slot, bool create)
{
    if constexpr (std::is_pointer_v<R>) {
        if (activeFake->hasResult(slot))
            return static_cast<R>(activeFake->object(activeFake->resultFor(slot).toInt()));
        return static_cast<R>(create ? activeFake->freshObject() : activeFake->defaultObject(slot));
    } else if constexpr (std::is_same_v<R, qint16>) {
        return qint16(activeFake->resultFor(slot).toInt());
    } else {
        return activeFake->resultFor(slot).template value<R>();
    }
}

template <int Slot, class F, bool Create = false> struct Recorder;
template <int Slot, class R, class... A, bool Create> struct Recorder<Slot, R (*)(A...), Create>
{
    static R call(A... args)
    {
        if (!activeFake) { // a handle that outlived its test's fake host
            if constexpr (!std::is_void_v<R>)
                return R{};
            else
                return;
        }
        activeFake->record(Slot, QStringList{describe(args)...});
        (writeOut(Slot, args), ...);
        if constexpr (!std::is_void_v<R>)
            return answer<R>(Slot, Create);
    }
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
    activeFake->nameSlot(slot, writable ? name + QStringLiteral(" get") : name);
    if constexpr (writable) {
        t.slot[slot + 1] = recorder<slot + 1, typename Fns::Setter>();
        activeFake->nameSlot(slot + 1, name + QStringLiteral(" set"));
    }
}

template <int K, std::size_t... I, class... R>
void installRows(HostApiTable &t, const sb::RowListOf<std::index_sequence<I...>, R...> &)
{
    (installRow<K, I, R>(t), ...);
}

template <int K> void installClass(HostApiTable &t)
{
    installRows<K>(t, sb::ClassMembers<K>::rows);
    constexpr int deleter = hostClassRuns[K].deleter;
    if constexpr (deleter >= 0) {
        t.slot[deleter] = recorder<deleter, sb::DeleterFn>();
        activeFake->nameSlot(deleter, QString::fromUtf8(hostClassRuns[K].name) + QStringLiteral(" deleter"));
    }
}

template <std::size_t... K> void installAll(HostApiTable &t, std::index_sequence<K...>)
{
    (installClass<int(K)>(t), ...);
}

} // namespace

FakeHostApi::FakeHostApi()
{
    activeFake = this;
    HostApiTable &t = table_;
    t.slot[HostApiSlot::RunBegin] = recorder<HostApiSlot::RunBegin, sb::RunBeginFn>();
    t.slot[HostApiSlot::RunEnd] = recorder<HostApiSlot::RunEnd, sb::RunEndFn>();
    t.slot[HostApiSlot::RunFileName] = recorder<HostApiSlot::RunFileName, sb::RunFileNameFn>();
    t.slot[HostApiSlot::RunFinished] = recorder<HostApiSlot::RunFinished, sb::RunFinishedFn>();
    t.slot[HostApiSlot::PointLength] = recorder<HostApiSlot::PointLength, sb::PointLengthFn>();
    t.slot[HostApiSlot::PointDistanceTo] = recorder<HostApiSlot::PointDistanceTo, sb::PointDistanceToFn>();
    t.slot[HostApiSlot::PointDistanceToLine] =
        recorder<HostApiSlot::PointDistanceToLine, sb::PointDistanceToLineFn>();
    t.slot[HostApiSlot::PointDistanceToLineAbs] =
        recorder<HostApiSlot::PointDistanceToLineAbs, sb::PointDistanceToLineFn>();
    t.slot[HostApiSlot::PointManhattanDistanceTo] =
        recorder<HostApiSlot::PointManhattanDistanceTo, sb::PointManhattanFn>();
    installAll(t, std::make_index_sequence<HostClassCount>{});
    const std::pair<int, const char *> fixedNames[] = {
        {HostApiSlot::RunBegin, "run begins"}, {HostApiSlot::RunEnd, "run ends"},
        {HostApiSlot::RunFileName, "run file name"}, {HostApiSlot::RunFinished, "run finished"},
        {HostApiSlot::PointLength, "point.length"}, {HostApiSlot::PointDistanceTo, "point.distanceTo"},
        {HostApiSlot::PointDistanceToLine, "point.distanceToLine"},
        {HostApiSlot::PointDistanceToLineAbs, "point.distanceToLineAbs"},
        {HostApiSlot::PointManhattanDistanceTo, "point.manhattanDistanceTo"}};
    for (const auto &[slot, name] : fixedNames)
        nameSlot(slot, QString::fromUtf8(name));
}

FakeHostApi::~FakeHostApi()
{
    if (activeFake == this)
        activeFake = nullptr;
}

FakeHostApi *FakeHostApi::active() { return activeFake; }

void FakeHostApi::setResult(int slot, const QVariant &value) { results_.insert(slot, value); }
void FakeHostApi::setOutValue(int slot, const QVariant &value) { outValues_.insert(slot, value); }
void FakeHostApi::clearSlot(int slot) { table_.slot[slot] = nullptr; }

void *FakeHostApi::object(int id)
{
    if (id <= 0)
        return nullptr;
    while (int(objects_.size()) < id)
        objects_.push_back(int(objects_.size()) + 1);
    return &objects_[std::size_t(id - 1)];
}

int FakeHostApi::objectId(const void *p) const
{
    if (!p)
        return 0;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        if (&objects_[i] == p)
            return int(i) + 1;
    return -1;
}

void *FakeHostApi::freshObject() { return object(nextFresh_++); }

void *FakeHostApi::defaultObject(int slot)
{
    if (!answerObjects_)
        return nullptr;
    auto it = slotObjects_.find(slot);
    if (it == slotObjects_.end())
        it = slotObjects_.insert(slot, nextSlotObject_++);
    return object(*it);
}

int FakeHostApi::count(int slot) const
{
    const QString prefix = QString::number(slot) + QLatin1Char('(');
    int n = 0;
    for (const QString &c : calls_)
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

void FakeHostApi::record(int slot, const QStringList &args)
{
    calls_.append(QString::number(slot) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
}

} // namespace hostapi
