// Builds the fake table from the member declarations: the fixed slots and the deleters here, the rows of
// each bound class in its generated source (FakeRecorders.h).
#include "FakeRecorders.h"

#include <BoundKinds.h>

#include <iterator>

namespace hostapi {

namespace {

// The fake that every recorder reaches through FakeHostApi::active(); the constructor sets it
// before installing anything because installClass, installReserved and installRow name slots
// through it.
FakeHostApi *activeFake = nullptr;

using recorders::recorder;

// The rows of a bound class, installed by its generated source; a shell has none.
template <int K, bool Bound = sb::isBoundKind(K)> struct ClassRows
{
    static void install(HostApiTable &) {}
};
template <int K> struct ClassRows<K, true>
{
    static void install(HostApiTable &t) { installClassRows<K>(t); }
};

// Installs the class's rows first and then its deleter slot; a negative deleter index means the
// class has no deleter, and the deleter's slot is named after the class plus " deleter".
template <int K> void installClass(HostApiTable &t)
{
    ClassRows<K>::install(t);
    constexpr int deleter = hostClassRuns[K].deleter;
    if constexpr (deleter >= 0) {
        t.slot[deleter] = recorder<deleter, sb::DeleterFn>();
        activeFake->nameSlot(deleter, QString::fromUtf8(hostClassRuns[K].name) + QStringLiteral(" deleter"));
    }
}

// The fold calls installClass for each kind from 0 to HostClassCount - 1 in order.
template <std::size_t... K> void installAll(HostApiTable &t, std::index_sequence<K...>)
{
    (installClass<int(K)>(t), ...);
}

// No member may call a reserved slot: a recorder there logs any call instead of crashing on a null entry.
template <std::size_t... I> void installReserved(HostApiTable &t, std::index_sequence<I...>)
{
    ((t.slot[hostReservedSlots[I]] = recorder<hostReservedSlots[I], sb::RunEndFn>()), ...);
    (activeFake->nameSlot(hostReservedSlots[I], QStringLiteral("reserved")), ...);
}

} // namespace

FakeHostApi::FakeHostApi()
{
    activeFake = this;
    HostApiTable &t = m_table;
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
    installReserved(t, std::make_index_sequence<std::size(hostReservedSlots)>{});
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
    // Only clears the pointer if no later fake has taken over, so destroying an older fake does
    // not detach a newer one.
    if (activeFake == this)
        activeFake = nullptr;
}

FakeHostApi *FakeHostApi::active() { return activeFake; }

void FakeHostApi::setResult(int slot, const QVariant &value) { m_results.insert(slot, value); }
void FakeHostApi::setResultFor(int slot, int self, const QVariant &value) { m_selfResults.insert({slot, self}, value); }

// Answers the per-self setting first and otherwise the slot-wide one, or an invalid QVariant when
// neither is set; e.g. after the demo design, layers.num with self 5 answers 563 and with self 4
// answers 0.
QVariant FakeHostApi::resultFor(int slot, int self) const
{
    const auto it = m_selfResults.find({slot, self});
    return it != m_selfResults.end() ? *it : m_results.value(slot);
}

bool FakeHostApi::hasResult(int slot, int self) const
{
    return m_selfResults.contains({slot, self}) || m_results.contains(slot);
}

// Scans every name and keeps the smallest matching slot, since QHash iteration order says nothing
// about slot order; -1 when nothing matches.
int FakeHostApi::slotOf(const QString &name) const
{
    int found = -1;
    for (auto it = m_names.begin(); it != m_names.end(); ++it)
        if (it.value() == name && (found < 0 || it.key() < found))
            found = it.key();
    return found;
}
void FakeHostApi::setOutValue(int slot, const QVariant &value) { m_outValues.insert(slot, value); }
void FakeHostApi::clearSlot(int slot) { m_table.slot[slot] = nullptr; }

// Grows the deque up to id, each cell holding its own number, and hands out the cell's address; a
// deque keeps earlier addresses valid when it grows at the end. E.g. object(3) on an empty deque
// pushes 1, 2, 3 and returns the third cell; ids of 0 or below give nullptr.
void *FakeHostApi::object(int id)
{
    if (id <= 0)
        return nullptr;
    while (int(m_objects.size()) < id)
        m_objects.push_back(int(m_objects.size()) + 1);
    return &m_objects[std::size_t(id - 1)];
}

// Finds the id by comparing addresses one cell at a time, so it costs time linear in the number of
// objects handed out.
int FakeHostApi::objectId(const void *p) const
{
    if (!p)
        return 0;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (&m_objects[i] == p)
            return int(i) + 1;
    return -1;
}

// Fresh objects are numbered from 100 upward, so the first call grows the deque to 100 cells.
void *FakeHostApi::freshObject() { return object(m_nextFresh++); }

// Each slot gets its own object number at first use, counted from 1, and answers that same object
// on every later call.
void *FakeHostApi::defaultObject(int slot)
{
    if (!m_answerObjects)
        return nullptr;
    auto it = m_slotObjects.find(slot);
    if (it == m_slotObjects.end())
        it = m_slotObjects.insert(slot, m_nextSlotObject++);
    return object(*it);
}

int FakeHostApi::count(int slot) const
{
    // The "(" in the prefix keeps slot 9 from also counting calls logged as "91(...)".
    const QString prefix = QString::number(slot) + QLatin1Char('(');
    int n = 0;
    for (const QString &c : m_calls)
        n += c.startsWith(prefix) ? 1 : 0;
    return n;
}

void FakeHostApi::keepSetting(int setterSlot, const QVariant &value)
{
    // installRow places a property's setter right after its getter, so the kept value goes to
    // setterSlot - 1; e.g. a setter at slot 41 makes slot 40 answer the assigned value.
    if (m_keepSettings && m_names.value(setterSlot).endsWith(QLatin1String(" set")))
        m_results.insert(setterSlot - 1, value);
}

void FakeHostApi::record(int slot, const QStringList &args)
{
    // Logs e.g. 913(#1,"cap","lab","") from the describe() strings of the arguments.
    m_calls.append(QString::number(slot) + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
}

} // namespace hostapi
