// The module's 55 classes in registration order, the conventions each host-object class follows, and
// the slot rule that fixes the slot numbers of a class's member rows.
#pragma once

#include "MemberRows.h"

#include <HostApiTable.h>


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

// Handle kinds of the classes named in member rows.
namespace kind {
enum : int {
    backgroundModule = 0, barcodeModule = 1, booleanHandler = 2, cell = 3, cell3d = 4, cellList = 5,
    cellList3d = 6, component = 7, components = 8, console = 9, doubleList = 10, drawingField = 11,
    drawingField3d = 12, drc = 13, element = 14, element3d = 15, elementList = 16, elementList3d = 17,
    extractionModule = 18, intList = 19, layer = 20, layerTranslator = 21, layers = 22, layout = 23,
    layout3d = 24, macro = 25, netList = 26, netListDevice = 27, netListModule = 28, ngspice = 29,
    plotData = 30, pointArray = 31, process = 32, project = 33, pythonEnv = 34, sElement = 35,
    sElementList = 36, schematic = 37, schematicDisplay = 38, setup = 39, sheet = 40, sheetList = 41,
    strans = 42, stringList = 43, symbol = 44, textDisplay = 45, textEdit = 46, view3dModule = 47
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

inline constexpr ModuleClass moduleClasses[] = {
    {"QPoint", -1}, {"point", -1}, {"QRect", -1}, {"rect", -1}, {"QColor", -1},
    {"pointerInt", -1}, {"pointerDouble", -1},
    {"strans", kind::strans}, {"intList", kind::intList}, {"doubleList", kind::doubleList},
    {"stringList", kind::stringList}, {"pointArray", kind::pointArray}, {"layer", kind::layer},
    {"layers", kind::layers}, {"layerTranslator", kind::layerTranslator}, {"project", kind::project},
    {"setup", kind::setup}, {"cellList", kind::cellList}, {"elementList", kind::elementList},
    {"element", kind::element}, {"cell", kind::cell}, {"drawingField", kind::drawingField},
    {"layout", kind::layout}, {"booleanHandler", kind::booleanHandler}, {"drc", kind::drc},
    {"backgroundModule", kind::backgroundModule}, {"barcodeModule", kind::barcodeModule},
    {"extractionModule", kind::extractionModule}, {"view3dModule", kind::view3dModule},
    {"netListModule", kind::netListModule}, {"process", kind::process},
    {"netListDevice", kind::netListDevice}, {"netList", kind::netList},
    {"sElementList", kind::sElementList}, {"sElement", kind::sElement}, {"component", kind::component},
    {"components", kind::components}, {"symbol", kind::symbol}, {"plotData", kind::plotData},
    {"sheetList", kind::sheetList}, {"sheet", kind::sheet}, {"schematicDisplay", kind::schematicDisplay},
    {"schematic", kind::schematic}, {"console", kind::console}, {"textDisplay", kind::textDisplay},
    {"textEdit", kind::textEdit}, {"elementList3d", kind::elementList3d},
    {"element3d", kind::element3d}, {"cellList3d", kind::cellList3d}, {"cell3d", kind::cell3d},
    {"drawingField3d", kind::drawingField3d}, {"layout3d", kind::layout3d}, {"macro", kind::macro},
    {"ngspice", kind::ngspice}, {"pythonEnv", kind::pythonEnv},
};
constexpr int moduleClassCount = int(sizeof(moduleClasses) / sizeof(moduleClasses[0]));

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
