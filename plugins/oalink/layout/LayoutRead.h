// The layout reading steps shared by the technology, layout, via and pcell operations.
#pragma once

#include "oaPlugInMain.h"
#include "pcell/PcellParams.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <vector>

// The library's own technology as the host's layer map; a library without one is reported
// (when technology warnings are on) and the host maps layers by number.
void loadLayerMapping(oaPlugInMain *plugin, OpenAccess_4::oaLib *lib);

// The designs one load opened: each open is closed again when the load ends, so a master placed
// a thousand times is read once and nothing stays open after the operation.
class DesignOpens
{
public:
    DesignOpens() = default;
    DesignOpens(const DesignOpens &) = delete;
    DesignOpens &operator=(const DesignOpens &) = delete;
    ~DesignOpens();

    // The design in mode 'r'; null when the kit cannot open it (the load goes on without it).
    OpenAccess_4::oaDesign *open(const OpenAccess_4::oaScalarName &lib, const OpenAccess_4::oaScalarName &cell,
                                 const OpenAccess_4::oaScalarName &view);
    // The design in mode 'r'; the kit's failure passes to the caller.
    OpenAccess_4::oaDesign *openOrThrow(const OpenAccess_4::oaScalarName &lib, const OpenAccess_4::oaScalarName &cell,
                                        const OpenAccess_4::oaScalarName &view);
    // The sub-master with these parameters; null when it cannot be built.
    OpenAccess_4::oaDesign *openSubMaster(const OpenAccess_4::oaScalarName &lib,
                                          const OpenAccess_4::oaScalarName &cell,
                                          const OpenAccess_4::oaScalarName &view,
                                          const OpenAccess_4::oaParamArray &params);
    // The design of a standard via; null when it cannot be built.
    OpenAccess_4::oaDesign *openStdVia(const OpenAccess_4::oaStdViaDef *def, const OpenAccess_4::oaViaParam &params);
    // Gives one open of the design back (the load's last one is closed when the load ends).
    void close(OpenAccess_4::oaDesign *design);
    // Records a design the caller opened itself.
    OpenAccess_4::oaDesign *keep(OpenAccess_4::oaDesign *design);

private:
    std::vector<OpenAccess_4::oaDesign *> opened;
    std::vector<OpenAccess_4::oaDesign *> parked; // given back, closed when the load ends
};

// A super-master whose evaluator the kit does not have; its evaluator name through evaluator.
bool evaluatorMissing(OpenAccess_4::oaDesign *design, QString *evaluator = nullptr);

// The state of one reading operation: the opens to undo, how deep the hierarchy is and the
// parameterised variants the host was asked to evaluate.
struct LayoutLoad
{
    explicit LayoutLoad(oaPlugInMain *owner) : plugin(owner) {}

    oaPlugInMain *plugin;
    DesignOpens designs;
    int depth = 0;
    QSet<QString> announcedVariants;
};

// The host name of the cell view (or variant) the entries give, unique in the session: its host cell
// name, or when another cell view was given that name already, the name with "#2", "#3", ...
// (the host keeps one cell per name, so two would show one's geometry for the other's placements).
QString claimHostName(LayoutLoad &load, const ParamEntryList &entries);

// The whole signal stream of one cell, addCell to endCell, its masters' streams first; returns
// the host cell name.
QString loadCellIntoHost(LayoutLoad &load, OpenAccess_4::oaDesign *design, const QStringList &pairs);
// A parameterised cell the host must evaluate itself: pcellPluginMissing and existCell; closes
// the design; returns the host cell name.
QString announceMissingPcell(LayoutLoad &load, OpenAccess_4::oaDesign *design, const ParamEntryList &entries,
                             const OpenAccess_4::oaScalarName &libName, const OpenAccess_4::oaScalarName &cellName,
                             const OpenAccess_4::oaScalarName &viewName, const QString &evaluator, QString libPath);
// The host's name for a master, and its stream when the host does not hold it yet.
QString placeMasterStream(LayoutLoad &load, OpenAccess_4::oaDesign *master, const QStringList &pairs);

// The name/value pairs of a standard via (the host's cell data of its master).
QStringList readViaParams(const OpenAccess_4::oaViaParam &params, const QString &viaDefName, unsigned layer1,
                          unsigned layer2);
// Every via of the block as a master cell of its own and a reference to it.
void loadVias(LayoutLoad &load, OpenAccess_4::oaDesign *design, OpenAccess_4::oaBlock *block);
