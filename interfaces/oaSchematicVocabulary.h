// What the host and the OpenAccess plug-ins call the layers and pin types of schematics and
// symbols: one table each (oaSchematicLayers.def, oaPortTypes.def) for every plug-in that reads or
// saves them.
#pragma once

#include <QtCore/QLatin1String>
#include <QtCore/QString>

#include <iterator>
#include <optional>

namespace oaSchematic {

// kWireLayer, kPinLayer, kEvalTextLayer, kDrawingLayer, kInstanceLayer, kTermLabelLayer.
#define X(number, name, colour) constexpr int k##name##Layer = number;
#include "oaSchematicLayers.def"
#undef X

// The colour a figure on the layer has when no "color" property overrides it.
inline QString layerDefaultColour(int layer)
{
    switch (layer) {
#define X(number, name, colour)                                                                                        \
    case number:                                                                                                       \
        if (*colour)                                                                                                   \
            return QStringLiteral(colour);                                                                             \
        break;
#include "oaSchematicLayers.def"
#undef X
    }
    return QStringLiteral("#309030");
}

struct PortType {
    const char *name;
    int sigType;
    int termType;
};

inline constexpr PortType kPortTypes[] = {
#define X(name, sigType, termType) {name, sigType, termType},
#include "oaPortTypes.def"
#undef X
};

// Whether the signal type has port types of its own.
inline bool hasPortTypes(int sigType)
{
    for (const PortType &t : kPortTypes)
        if (t.sigType == sigType)
            return true;
    return false;
}

// The host's port type of a terminal of the type on a net of the signal type: a supply's name
// whatever the direction; a signal type without rows of its own is taken as a digital input or
// output and has no name for any other terminal type.
inline QString portTypeName(int sigType, int termType)
{
    const int column = termType == 0 || termType == 1 ? termType : 2;
    const PortType *supply = nullptr;
    for (const PortType &t : kPortTypes) {
        if (t.sigType != sigType)
            continue;
        if (t.termType == column)
            return QLatin1String(t.name);
        supply = &t;
    }
    if (supply)
        return QLatin1String(supply->name);
    return column == 2 ? QString() : portTypeName(0, column);
}

// The row of a port type name (compared exactly), none for another text.
inline std::optional<PortType> portTypeOf(const QString &name)
{
    for (const PortType &t : kPortTypes)
        if (name == QLatin1String(t.name))
            return t;
    return std::nullopt;
}

} // namespace oaSchematic
