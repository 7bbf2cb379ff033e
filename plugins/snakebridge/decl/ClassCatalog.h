// The module's 55 classes in registration order, the conventions each host-object class follows, and
// the slot rule that fixes the slot numbers of a class's member rows.
#pragma once

#include "MemberRows.h"

#include <HostApiTable.h>

#include <array>


namespace sb {

// What a member does with None for a host-object or value argument (and with self holding no handle).
enum class NonePolicy : std::uint8_t {
    RuntimeError, // refused in the exact pass, then a reference-cast RuntimeError with no host call
    TypeError     // refused in both passes: the next overload is tried, at last a TypeError
};

// Conventions that a group of classes shares; a class's member declaration derives from its group's.
template <NonePolicy P> struct MemberConventions
{
    static constexpr NonePolicy nonePolicy = P;
};
// The engine's own classes and the drawing fields refuse None late, as a reference-cast RuntimeError.
using EngineClass = MemberConventions<NonePolicy::RuntimeError>;
// The cell, application, schematic, tool and settings classes refuse None as a type mismatch.
using BindingClass = MemberConventions<NonePolicy::TypeError>;

// Member rows of the host-object class of kind K, in registration order. A class whose binding is still
// to come is a shell: registered with its handle kind and __bool__, no rows yet. A bound class
// specialises this in decl/classes/<name>.h.
template <int K> struct ClassMembers : BindingClass
{
    static constexpr RowList<> rows{};
    static constexpr bool complete = false;
};

// Handle kinds of the classes named in member rows: a class's row position in HostClasses.def.
namespace kind {
enum : int {
#define PLANDREL_HOST_CLASS(name, ...) name,
#include <HostClasses.def>
};
}

// Classes whose host object a script makes and that must never reach the host as null: a member called
// on such an object, or given one, whose constructor got no host object refuses the call (ValueError).
constexpr bool refusesNullHostObject(int k) { return k == kind::layerTranslator; }

// Registration order of the module; value classes have kind -1.
struct ModuleClass
{
    const char *name;
    int kind;
};

// The value classes come first, then the host-object classes at their places of HostClasses.def.
inline constexpr ModuleClass moduleValueClasses[] = {
    {"QPoint", -1}, {"point", -1}, {"QRect", -1}, {"rect", -1}, {"QColor", -1},
    {"pointerInt", -1}, {"pointerDouble", -1},
};
constexpr int moduleValueClassCount = int(sizeof(moduleValueClasses) / sizeof(moduleValueClasses[0]));

// Each host-object class's place among the host-object classes of the module, by handle kind.
inline constexpr int hostClassPlaces[] = {
#define PLANDREL_HOST_CLASS(name, first, last, createSlots, deleter, registered) registered,
#include <HostClasses.def>
};

// True when every place from 0 to the last is taken by exactly one class.
constexpr bool hostClassPlacesAreDistinct()
{
    for (int place = 0; place < HostClassCount; ++place) {
        int taken = 0;
        for (int p : hostClassPlaces)
            taken += p == place;
        if (taken != 1)
            return false;
    }
    return true;
}
static_assert(hostClassPlacesAreDistinct(), "HostClasses.def: every registration place is taken once");

constexpr std::array<ModuleClass, std::size_t(moduleValueClassCount + HostClassCount)> makeModuleClasses()
{
    std::array<ModuleClass, std::size_t(moduleValueClassCount + HostClassCount)> all{};
    for (int i = 0; i < moduleValueClassCount; ++i)
        all[std::size_t(i)] = moduleValueClasses[i];
    for (int k = 0; k < HostClassCount; ++k)
        all[std::size_t(moduleValueClassCount + hostClassPlaces[k])] = {hostClassRuns[k].name, k};
    return all;
}

inline constexpr auto moduleClasses = makeModuleClasses();
constexpr int moduleClassCount = int(moduleClasses.size());

constexpr bool isReservedSlot(int slot)
{
    for (int r : hostReservedSlots)
        if (r == slot)
            return true;
    return false;
}

// Outcome of laying a class's rows over its run by the slot rule: badRow is the first row whose
// declared slot differs from the rule's (-1 when all agree), expected that row's slot by the rule.
struct RunCheck
{
    int badRow = -1;
    int expected = -1;
    int deleter = -1;   // the deleter slot by the rule (-1: no constructor)
    int last = -1;      // the last slot the rows take
    int creates = 0;
};

template <std::size_t N>
constexpr RunCheck checkRun(const std::array<RowInfo, N> &rows, int first)
{
    RunCheck c;
    int next = first;
    std::size_t i = 0;
    for (; i < N && rows[i].kind == RowKind::Create; ++i, ++next, ++c.creates) {
        if (rows[i].slot != next && c.badRow < 0) {
            c.badRow = int(i);
            c.expected = next;
        }
    }
    if (c.creates > 0)
        c.deleter = next++;
    for (; i < N; ++i) {
        const RowInfo &r = rows[i];
        bool ok = false;
        int want = -1;
        if (r.fixed) {
            want = r.slot;
            ok = r.slot >= HostApiSlot::CurrentLayout && r.slot <= HostApiSlot::LayoutExecuteMacro;
        } else {
            while (isReservedSlot(next))
                ++next;
            want = next;
            ok = r.kind != RowKind::Create && r.slot == next;
            next += slotsTaken(r.kind);
        }
        if (!ok && c.badRow < 0) {
            c.badRow = int(i);
            c.expected = want;
        }
    }
    c.last = next - 1;
    return c;
}

// True when the declared rows of kind K fill its run exactly as the rule lays them.
template <int K> constexpr bool followsSlotRule()
{
    constexpr auto infos = rowInfos(ClassMembers<K>::rows);
    constexpr HostClassRun run = hostClassRuns[K];
    constexpr RunCheck c = checkRun(infos, run.first);
    if (c.badRow >= 0)
        return false;
    if (!ClassMembers<K>::complete)
        return infos.size() == 0 || c.last <= run.last;
    return c.last == run.last && c.creates == run.createSlots && c.deleter == run.deleter;
}

} // namespace sb
