// What the placements of a layout save share: the parameters an instance gets.
#pragma once

#include "oaPlugInMain.h"

#include <optional>

// No array when the host sends no parameter names; otherwise the master's defaults with the host's
// values merged in (a master that is not parameterised gets an empty array).
std::optional<OpenAccess_4::oaParamArray> placementParams(const OpenAccess_4::oaScalarName &lib,
                                                          const OpenAccess_4::oaScalarName &cell,
                                                          const OpenAccess_4::oaScalarName &view,
                                                          const QStringList &names, const QStringList &values);

// The cell view a save, a placement or a side-file operation names by a host cell name this plug-in
// gave in the session ("pc_lay2", "inv#2"): the cell view it was given to (HostCellNames::resolve);
// other names pass unchanged.
void resolveGivenHostName(const oaPlugInMain *plugin, QString &lib, QString &cell, QString &view);

// Connects terminal ports[i] of inst to the save's net nets[i]; unknown nets are passed over.
void connectInstTerms(const oalink::SaveSession &save, OpenAccess_4::oaInst *inst, const QStringList &ports,
                      const QStringList &nets);
