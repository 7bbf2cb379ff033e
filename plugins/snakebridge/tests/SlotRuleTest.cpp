// Recomputes every slot of the 48 class runs from the slot rule and checks the member declarations and
// the host's run table against it.
#include "decl/AllMembers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace sb;

namespace {

// One class's declared member rows, with its handle kind and whether its declaration claims to
// cover its whole run.
struct ClassRows
{
    int kind;
    bool complete;
    std::vector<RowInfo> rows;
};

// Expands over the kinds 0 to HostClassCount-1 at compile time and pushes one ClassRows per kind
// in kind order, so a vector index equals its kind; slotOf and the run checks index classes() that
// way.
template <std::size_t... K>
std::vector<ClassRows> allClassRows(std::index_sequence<K...>)
{
    std::vector<ClassRows> out;
    (out.push_back({int(K), ClassMembers<int(K)>::complete,
                    [] {
                        const auto infos = rowInfos(ClassMembers<int(K)>::rows);
                        return std::vector<RowInfo>(infos.begin(), infos.end());
                    }()}),
     ...);
    return out;
}

const std::vector<ClassRows> &classes()
{
    // Built once on first use and shared by every test in this file.
    static const auto all = allClassRows(std::make_index_sequence<HostClassCount>{});
    return all;
}

// Linear scan of hostReservedSlots: true only for a slot listed there.
bool reserved(int slot)
{
    for (int r : hostReservedSlots)
        if (r == slot)
            return true;
    return false;
}

// The rule, stated once more: create slots, the deleter, then one slot per registration (two for a
// writable property), skipping reserved slots; members on fixed slots take none of the run.
struct Laid
{
    std::vector<int> laidSlots;
    int deleter = -1;
    int last = -1;
};

// Lays out a run from `first`: each leading Create row takes the next slot, and then the deleter
// takes one if there was any Create row. Later rows skip reserved slots and take one slot, or two
// when writable, while fixed rows keep their own slot and do not advance `next`. Example from 343
// with the build-time test's rows: create 343, deleter 344, append 345, p 346 and 347, after 348,
// so last is 348.
Laid layRun(const std::vector<RowInfo> &rows, int first)
{
    Laid laid;
    int next = first;
    std::size_t i = 0;
    // Only Create rows at the front count as create slots; a Create row after another kind is laid
    // like an ordinary one-slot member.
    for (; i < rows.size() && rows[i].kind == RowKind::Create; ++i)
        laid.laidSlots.push_back(next++);
    if (i > 0)
        laid.deleter = next++;
    for (; i < rows.size(); ++i) {
        if (rows[i].fixed) {
            laid.laidSlots.push_back(rows[i].slot);
            continue;
        }
        // Reserved slots are skipped only before a non-fixed member row; the create slots and the
        // deleter are not checked against them.
        while (reserved(next))
            ++next;
        laid.laidSlots.push_back(next);
        const bool writable = rows[i].kind == RowKind::Property || rows[i].kind == RowKind::StaticProperty;
        next += writable ? 2 : 1;
    }
    // next is one past the last slot used, so a run with no rows gives last = first - 1.
    laid.last = next - 1;
    return laid;
}

// Looks a member up by name within one class; the first match wins, and -1 means no row has that
// name.
int slotOf(int kind, const char *name)
{
    for (const RowInfo &r : classes()[std::size_t(kind)].rows)
        if (std::strcmp(r.name, name) == 0)
            return r.slot;
    return -1;
}

} // namespace

// The first run must start at FirstClassRun, each later one right after the one before, and the
// last must end at HostApiSlotCount - 1, so the runs cover the class slots with no gap and no
// overlap.
TEST(SlotRule, RunsFollowEachOtherFromSlot15ToTheLastSlot)
{
    int expectedFirst = HostApiSlot::FirstClassRun;
    for (int k = 0; k < HostClassCount; ++k) {
        SCOPED_TRACE(hostClassRuns[k].name);
        EXPECT_EQ(hostClassRuns[k].first, expectedFirst);
        EXPECT_GE(hostClassRuns[k].last, hostClassRuns[k].first);
        expectedFirst = hostClassRuns[k].last + 1;
    }
    EXPECT_EQ(expectedFirst, HostApiSlotCount);
}

// A strictly increasing byte order of neighbours also means no two class names are equal.
TEST(SlotRule, HandleKindsAreTheByteOrderOfTheClassNames)
{
    for (int k = 1; k < HostClassCount; ++k)
        EXPECT_LT(std::strcmp(hostClassRuns[k - 1].name, hostClassRuns[k].name), 0) << hostClassRuns[k].name;
}

TEST(SlotRule, DeleterFollowsTheCreateSlots)
{
    for (const HostClassRun &run : hostClassRuns) {
        SCOPED_TRACE(run.name);
        if (run.createSlots == 0)
            EXPECT_EQ(run.deleter, -1);
        else
            EXPECT_EQ(run.deleter, run.first + run.createSlots);
    }
}

// A class with no rows must not claim to be complete and is skipped. For the others each row must
// sit where layRun puts it, the deleter must match the run table, and a complete class must end
// exactly on the run's last slot while an incomplete one must stay inside it.
TEST(SlotRule, EveryDeclaredSlotIsTheSlotTheRuleGives)
{
    int declaredClasses = 0;
    for (const ClassRows &c : classes()) {
        const HostClassRun &run = hostClassRuns[c.kind];
        SCOPED_TRACE(run.name);
        if (c.rows.empty()) {
            EXPECT_FALSE(c.complete);
            continue;
        }
        ++declaredClasses;
        const Laid laid = layRun(c.rows, run.first);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(c.rows[i].slot, laid.laidSlots[i]) << "row " << i << " " << c.rows[i].name;
        EXPECT_EQ(laid.deleter, run.deleter);
        if (c.complete)
            EXPECT_EQ(laid.last, run.last) << "the rows must fill the run";
        else
            EXPECT_LE(laid.last, run.last);
    }
    // Only classes with rows are counted, and their number must equal the size of boundKinds.
    EXPECT_EQ(declaredClasses, int(std::size(boundKinds))); // every class of the class list, and no other
}

// Besides the named members, every fixed row of any class must lie between CurrentLayout and
// LayoutExecuteMacro.
TEST(SlotRule, FixedSlotMembersStandOutsideTheRuns)
{
    EXPECT_EQ(slotOf(kind::project, "currentLayout"), HostApiSlot::CurrentLayout);
    EXPECT_EQ(slotOf(kind::project, "currentSchematic"), HostApiSlot::CurrentSchematic);
    EXPECT_EQ(slotOf(kind::project, "currentTextEditor"), HostApiSlot::CurrentTextEditor);
    EXPECT_EQ(slotOf(kind::layout, "drawing"), HostApiSlot::LayoutDrawing);
    EXPECT_EQ(slotOf(kind::layout, "executeMacro"), HostApiSlot::LayoutExecuteMacro);
    for (const ClassRows &c : classes())
        for (const RowInfo &r : c.rows)
            if (r.fixed) {
                EXPECT_GE(r.slot, HostApiSlot::CurrentLayout) << r.name;
                EXPECT_LE(r.slot, HostApiSlot::LayoutExecuteMacro) << r.name;
            }
}

// Spot checks against fixed numbers; for a writable property the slot found is its getter, with
// the setter on the next slot.
TEST(SlotRule, KnownSlotsOfTheTables)
{
    EXPECT_EQ(slotOf(kind::drawingField, "addConvexPolygon"), 357);
    EXPECT_EQ(slotOf(kind::drawingField, "pathSelect"), 474);
    EXPECT_EQ(slotOf(kind::drawingField, "setMirrorx"), 546);
    EXPECT_EQ(slotOf(kind::drawingField, "previousCell"), 591); // setter at 592
    EXPECT_EQ(slotOf(kind::drawingField3d, "addCell"), 593);
    EXPECT_EQ(slotOf(kind::drawingField3d, "firstCell"), 621);
    EXPECT_EQ(slotOf(kind::layout3d, "drawing"), 995);
    EXPECT_EQ(slotOf(kind::project, "defaultGui"), 1149); // setter at 1150
    EXPECT_EQ(slotOf(kind::layout, "debug"), 983);
    EXPECT_EQ(slotOf(kind::layout, "objectVisible"), 986);
    EXPECT_EQ(slotOf(kind::pointArray, "__assign__"), 1115);
    EXPECT_EQ(slotOf(kind::stringList, "prepend"), 1605);
    EXPECT_EQ(slotOf(kind::intList, "prepend"), 840);
    EXPECT_EQ(slotOf(kind::doubleList, "swap"), 356);
    EXPECT_EQ(slotOf(kind::strans, "toggleMirror_x"), 1593);
}

// Trace: create at 1249, deleter 1250, then 26 methods from 1251; the first 25 take 1251 to 1275,
// and the last finds 1276 and 1277 reserved, so it lands on 1278. Only the deleter and the last
// laid slot are checked.
TEST(SlotRule, ReservedSlotsAreSkipped)
{
    // A run laid over the reserved slots 1276 and 1277 goes on at 1278.
    std::vector<RowInfo> rows;
    rows.push_back({RowKind::Create, "__init__", 1249, false, 0});
    for (int s = 1251; s <= 1276; ++s)
        rows.push_back({RowKind::Method, "m", s < 1276 ? s : 1278, false, 0});
    const Laid laid = layRun(rows, 1249);
    EXPECT_EQ(laid.deleter, 1250);
    EXPECT_EQ(laid.laidSlots.back(), 1278);
}

// The checks are static_asserts, so a wrong slot fails the build and SUCCEED only records a
// passing test. In `typo` the property p at 346 takes 346 and 347, so `after` at 347 is wrong:
// badRow is its index 3, and the expected slot is 348.
TEST(SlotRule, TheBuildTimeCheckFindsATypo)
{
    constexpr auto good = rows(create<void()>(343), method<void(double)>("append", 345),
                                          property<int>("p", 346), method<void()>("after", 348));
    constexpr auto typo = rows(create<void()>(343), method<void(double)>("append", 345),
                                          property<int>("p", 346), method<void()>("after", 347));
    static_assert(checkRun(rowInfos(good), 343).badRow == -1);
    static_assert(checkRun(rowInfos(good), 343).deleter == 344);
    static_assert(checkRun(rowInfos(typo), 343).badRow == 3);
    static_assert(checkRun(rowInfos(typo), 343).expected == 348);
    SUCCEED();
}

// The value classes have negative kinds; every other class must carry a host kind with that run's
// name, the set of kinds must reach HostClassCount entries, and all 55 names must differ.
TEST(SlotRule, ModuleRegistersEveryClassOnceInItsOrder)
{
    ASSERT_EQ(moduleClassCount, 55);
    std::set<int> kinds;
    std::set<std::string> names;
    for (int i = 0; i < moduleClassCount; ++i) {
        const ModuleClass &c = moduleClasses[i];
        // A negative kind is required exactly for indices 0 to 6 and forbidden from index 7 on.
        EXPECT_EQ(c.kind < 0, i < 7) << c.name; // the seven value classes come first
        names.insert(c.name);
        if (c.kind >= 0) {
            kinds.insert(c.kind);
            EXPECT_STREQ(c.name, hostClassRuns[c.kind].name);
        }
    }
    EXPECT_EQ(kinds.size(), std::size_t(HostClassCount));
    EXPECT_EQ(names.size(), std::size_t(55));
    EXPECT_STREQ(moduleClasses[7].name, "strans");
    EXPECT_STREQ(moduleClasses[16].name, "setup");
    EXPECT_STREQ(moduleClasses[22].name, "layout");
    EXPECT_STREQ(moduleClasses[54].name, "pythonEnv");
}
