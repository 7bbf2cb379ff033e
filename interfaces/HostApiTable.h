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

// One contiguous run of slots per host-object class (HostClasses.def), in the byte order of the class
// names; the index into hostClassRuns is the class's handle kind. A class with constructors has its
// create slots first and its deleter slot right after them (deleter -1: the class has neither).
struct HostClassRun
{
    const char *name;
    int first;
    int last;
    int createSlots;
    int deleter;
};

inline constexpr HostClassRun hostClassRuns[] = {
#define PLANDREL_HOST_CLASS(name, first, last, createSlots, deleter, registered) \
    {#name, first, last, createSlots, deleter},
#include "HostClasses.def"
};

constexpr int HostClassCount = int(sizeof(hostClassRuns) / sizeof(hostClassRuns[0]));

// Slots inside a run that no member calls.
inline constexpr int hostReservedSlots[] = {1276, 1277};
