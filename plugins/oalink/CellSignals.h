// Signal sequences shared by the reading and the writing operations.
#pragma once

#include <oakit/oaKit.h>

#include <QtCore/QPoint>
#include <QtCore/QString>

class oaPlugInMain;

// Tells the host which library, cell and view it is receiving and, for a parameterised cell, its
// parameters (addCellNumData 1, 3, 4, then one cell-data signal per parameter).
void announceCellIdentity(oaPlugInMain *plugin, OpenAccess_4::oaDesign *design);

// The transform of a placement: the host's transformation text at pos. A rotation that is not a
// quarter turn is reported (level 1) and placed unrotated.
OpenAccess_4::oaTransform placementTransform(oaPlugInMain *plugin, const QString &trans, const QPoint &pos);
