// Member rows of schematicDisplay, the drawing of one schematic window: view, files, netlist,
// modification state, probe mode and its sheets. Every object borrows its drawing.
#pragma once

#include "../ClassCatalog.h"

namespace sb {

// The class has twenty-seven instance methods and two properties. Sheets appear both as sheet
// objects and as sheetList nodes.
template <> struct ClassMembers<kind::schematicDisplay> : BindingClass
{
    using S = QString;
    using Sheet = Obj<kind::sheet>;
    using SheetList = Obj<kind::sheetList>;
    // setSheet is overloaded: given a string it returns a bool, and given a sheet object it
    // returns nothing. addSheet returns a sheetList node rather than a sheet, the same type that
    // firstSheet yields, while currentSheet and findSheet give sheet objects. generateNetList and
    // saveNetList have the same signatures as the schematic window's rows of those names.
    static constexpr auto rows = sb::rows(
        method<void()>("scalePlus", 1218),
        method<void()>("scaleMinus", 1219),
        method<void()>("scrollLeft", 1220),
        method<void()>("scrollRight", 1221),
        method<void()>("scrollUp", 1222),
        method<void()>("scrollDown", 1223),
        method<void()>("scaleFull", 1224),
        method<void(S, S, S)>("openView", 1225),
        method<void(S)>("openFile", 1226),
        method<void(S)>("saveFile", 1227),
        method<void(S)>("saveScreenshot", 1228),
        method<S(S, S)>("generateNetList", 1229),
        method<void(S, S)>("saveNetList", 1230),
        method<bool()>("modified", 1231),
        method<void()>("setModifyChanged", 1232),
        method<void()>("setModifyAdded", 1233),
        method<void()>("setModifySaved", 1234),
        method<SheetList()>("addSheet", 1235),
        method<void()>("deleteCurrentSheet", 1236),
        method<void(Sheet)>("deleteSheet", 1237),
        method<void(Obj<kind::plotData>)>("setProbeMode", 1238),
        method<bool(S)>("setSheet", 1239),
        method<void()>("updateNetlist", 1240),
        method<void()>("updateCurrentNetlist", 1241),
        method<void()>("updateCurrentNetlistDevices", 1242),
        method<void(Sheet)>("setSheet", 1243),
        method<Sheet(S)>("findSheet", 1244),
        property<SheetList>("firstSheet", 1245),
        property<Sheet>("currentSheet", 1247));
    // Only the two properties advance the numbering by two, at 1245 and 1247; every method row
    // advances it by one.
    static constexpr bool complete = true;
};

} // namespace sb
