// The lists of the object-table step as bits: a caller names the lists it reads, and the step decodes
// only the tables behind them (and those they rest on), so a load pays for no table it never reads.
#pragma once

#include <QtGlobal>

namespace oa {

using ObjectLists = quint32;

// One bit per list of ObjectTableLists; lists only read together share a bit.
struct ObjectList {
    enum : ObjectLists {
        Properties = 1u << 0,     // properties, and the counts of property rows passed over
        Params = 1u << 1,         // design and technology parameters
        Nets = 1u << 2,           // (reads the connect definitions and global members)
        Terms = 1u << 3,
        InstTerms = 1u << 4,
        Pins = 1u << 5,
        Boundaries = 1u << 6,
        Structure = 1u << 7,      // modules, blocks, occurrences
        ConnectDefs = 1u << 8,
        GlobalMems = 1u << 9,
        VectorInstDefs = 1u << 10,
        Groups = 1u << 11,        // groups, their members and definitions
        Figures = 1u << 12,       // blockages, guides, features and their policies, figure groups and members
        AppObjects = 1u << 13,    // application objects and definitions (reads the technology's names)
        Technology = 1u << 14,    // every list of a technology database: layers, purposes, values, vias, units...
        All = (1u << 15) - 1,
    };
};

} // namespace oa
