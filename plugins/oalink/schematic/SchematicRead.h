// What the schematic, symbol, component and netlist reads share through the kit: property texts
// and parameterised cells read with their defaults.
#pragma once

#include "layout/LayoutRead.h"
#include "schematic/SchematicText.h"

#include <oakit/oaKit.h>

#include <QtCore/QString>
#include <QtGui/QPolygon>

namespace oalink {

QString propName(const OpenAccess_4::oaProp *prop);
// The value as text; an application value's bytes as Latin-1.
QString propValueText(const OpenAccess_4::oaProp *prop);

// A polygon's points with the first again at the end: the host draws the outline closed.
QPolygon closedOutline(const OpenAccess_4::oaPointArray &points);

// A super-master is read with its default parameters: the design given back is the evaluated one
// (the first open is closed), null when the kit evaluates nothing.
OpenAccess_4::oaDesign *openWithDefaults(DesignOpens &designs, OpenAccess_4::oaDesign *superMaster,
                                         const OpenAccess_4::oaScalarName &lib,
                                         const OpenAccess_4::oaScalarName &cell,
                                         const OpenAccess_4::oaScalarName &view);

// The vector instance whose bits an instance of several bits stands for: the instance itself when the
// kit gives it as one, else the first vector instance of its base name's definition (null when none).
// Two vector instances may share a base name (I[0:1] and I[2:3]): each is read as itself.
OpenAccess_4::oaVectorInst *vectorInstOf(OpenAccess_4::oaInst *inst, OpenAccess_4::oaBlock *top,
                                         const QString &baseName);

} // namespace oalink
