// The host's flat table of function pointers handed to the scripting plug-in, and its fixed slot layout.
#pragma once

#include <cstddef>

// A slot holds a host function of the form its member implies; the caller casts it to that form.
using HostApiFunction = void (*)();

constexpr int HostApiSlotCount = 1701;

// Owned and filled by the host; the plug-in reads it and never writes into it.
struct HostApiTable
{
    HostApiFunction slot[HostApiSlotCount];
};

// Slots that stand outside the class runs.
namespace HostApiSlot {
enum : int {
    RunBegin = 0,            // (qint64, qint64, qint64): the three opaque host values of a run
    RunEnd = 1,              // (): after a run
    RunFileName = 2,         // (QString): before RunBegin
    RunFinished = 3,         // (): after RunEnd
    CurrentLayout = 4,       // () -> layout window
    CurrentSchematic = 5,    // () -> schematic window
    CurrentTextEditor = 6,   // () -> text editor
    LayoutDrawing = 7,       // (layout) -> drawing field
    SchematicDrawing = 8,    // (schematic) -> schematic display
    LayoutExecuteMacro = 9,  // (layout, QString, QString) -> int
    PointLength = 10,        // (QPoint) -> double
    PointDistanceTo = 11,    // (QPoint, QPoint) -> double
    PointDistanceToLine = 12,     // (QPoint, QPoint, QPoint) -> double
    PointDistanceToLineAbs = 13,  // (QPoint, QPoint, QPoint) -> double
    PointManhattanDistanceTo = 14, // (QPoint, QPoint) -> int
    FirstClassRun = 15,
    Last = HostApiSlotCount - 1
};
}

// One contiguous run of slots per host-object class, in the byte order of the class names; the index
// into hostClassRuns is the class's handle kind. A class with constructors has its create slots first
// and its deleter slot right after them (deleter -1: the class has neither).
struct HostClassRun
{
    const char *name;
    int first;
    int last;
    int createSlots;
    int deleter;
};

constexpr int HostClassCount = 48;

inline constexpr HostClassRun hostClassRuns[HostClassCount] = {
    {"backgroundModule", 15, 51, 0, -1},
    {"barcodeModule", 52, 66, 0, -1},
    {"booleanHandler", 67, 107, 0, -1},
    {"cell", 108, 282, 0, -1},
    {"cell3d", 283, 297, 0, -1},
    {"cellList", 298, 301, 0, -1},
    {"cellList3d", 302, 305, 0, -1},
    {"component", 306, 329, 0, -1},
    {"components", 330, 339, 0, -1},
    {"console", 340, 342, 0, -1},
    {"doubleList", 343, 356, 1, 344},
    {"drawingField", 357, 592, 0, -1},
    {"drawingField3d", 593, 622, 0, -1},
    {"drc", 623, 716, 0, -1},
    {"element", 717, 793, 0, -1},
    {"element3d", 794, 812, 0, -1},
    {"elementList", 813, 818, 0, -1},
    {"elementList3d", 819, 822, 0, -1},
    {"extractionModule", 823, 831, 0, -1},
    {"intList", 832, 845, 1, 833},
    {"layer", 846, 875, 0, -1},
    {"layerTranslator", 876, 882, 1, 877},
    {"layers", 883, 908, 0, -1},
    {"layout", 909, 986, 0, -1},
    {"layout3d", 987, 996, 0, -1},
    {"macro", 997, 999, 0, -1},
    {"netList", 1000, 1006, 0, -1},
    {"netListDevice", 1007, 1013, 0, -1},
    {"netListModule", 1014, 1044, 0, -1},
    {"ngspice", 1045, 1058, 1, 1046},
    {"plotData", 1059, 1081, 1, 1060},
    {"pointArray", 1082, 1115, 2, 1084},
    {"process", 1116, 1134, 0, -1},
    {"project", 1135, 1150, 0, -1},
    {"pythonEnv", 1151, 1162, 0, -1},
    {"sElement", 1163, 1192, 0, -1},
    {"sElementList", 1193, 1196, 0, -1},
    {"schematic", 1197, 1217, 0, -1},
    {"schematicDisplay", 1218, 1248, 0, -1},
    {"setup", 1249, 1548, 1, 1250},
    {"sheet", 1549, 1577, 0, -1},
    {"sheetList", 1578, 1581, 0, -1},
    {"strans", 1582, 1593, 2, 1584},
    {"stringList", 1594, 1613, 1, 1595},
    {"symbol", 1614, 1630, 0, -1},
    {"textDisplay", 1631, 1644, 0, -1},
    {"textEdit", 1645, 1671, 0, -1},
    {"view3dModule", 1672, 1700, 0, -1},
};

// Slots inside a run that no member calls.
inline constexpr int hostReservedSlots[] = {1276, 1277};
