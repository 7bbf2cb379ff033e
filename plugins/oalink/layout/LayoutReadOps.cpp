// Layout cells with their hierarchy and vias, and instances looked up for the Tcl bridge.
#include "layout/LayoutRead.h"

#include "kit/KitFailures.h"
#include "release/ReleaseForms.h"

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Meters per user unit of the kit's user-unit codes (micron for an unknown code).
double metersPerUserUnit(int code)
{
    static const double kMeters[] = {1e-6, 0.001, 0.01, 1.0, 2.54e-5, 0.0254, 1e-9};
    // Any code outside the table falls back to 1e-6. For example, code 3 gives 1.0, while codes -1
    // and 7 both give 1e-6.
    return code >= 0 && code < int(std::size(kMeters)) ? kMeters[code] : 1e-6;
}

// The cell view a load names, opened for reading; its library's layers mapped first.
struct OpenedView
{
    oaScalarName lib, cell, view;
    oaDesign *design = nullptr;
    bool missing = false;
    QString evaluator;
};

// currentLibraryName is set here and later read by claimHostName for host names. The layer map is
// loaded only when the library is found, by name when there is no path, or otherwise opened from
// the path.
OpenedView openCellView(LayoutLoad &load, const QString &lib, const QString &cell, const QString &view,
                        const QString &libPath)
{
    oaPlugInMain *plugin = load.plugin;
    plugin->initOpenAccess();
    OpenedView opened;
    const oaString path = toOaPath(libPath);
    opened.lib = toOaScalarName(lib);
    opened.cell = toOaScalarName(cell);
    opened.view = toOaScalarName(view);
    plugin->currentLibraryName = lib;
    oaLib *library = libPath.isEmpty() ? oaLib::find(opened.lib) : plugin->findOrOpenLibrary(opened.lib, path);
    if (library)
        loadLayerMapping(plugin, library);
    // A kit failure in this open propagates out, and a null design is turned into a thrown
    // message. Both are caught by the caller's runCaught.
    opened.design = load.designs.openOrThrow(opened.lib, opened.cell, opened.view);
    if (!opened.design)
        throw oaPlugInMain::tr("can not open design");
    opened.missing = evaluatorMissing(opened.design, &opened.evaluator);
    return opened;
}

void traceDefaults(const oaParamArray &params)
{
    if (!verbose())
        return;
    // A parameter of any other type traces only its name and " = ".
    for (oaUInt4 i = 0; i < params.getNumElements(); ++i) {
        const oaParam &p = params[i];
        trace("%s = ", printable(oaStringText(p.name())).constData());
        switch (int(p.getType())) {
        case oacIntParamType: trace("int %d\n", int(p.getIntVal())); break;
        case oacFloatParamType: trace("float %f\n", double(p.getFloatVal())); break;
        case oacStringParamType: trace("string %s\n", printable(oaStringText(p.stringVal())).constData()); break;
        case oacDoubleParamType: trace("double %f\n", p.getDoubleVal()); break;
        case oacBooleanParamType: trace("bool %d\n", int(p.getBooleanVal())); break;
        default: break;
        }
    }
}

// Reopens a super-master for its evaluation: null with *held set when the evaluator went missing
// meanwhile (the reopened design is then held), else the sub-master or null.
oaDesign *evaluateSuperMaster(LayoutLoad &load, OpenedView &opened, const oaParamArray &params, oaDesign **held)
{
    *held = nullptr;
    oaDesign *again = load.designs.open(opened.lib, opened.cell, opened.view);
    QString evaluator;
    if (again && evaluatorMissing(again, &evaluator)) {
        *held = again;
        opened.evaluator = evaluator;
        return nullptr;
    }
    // The reopen is given back before the sub-master is built, which may still come out null.
    if (again)
        load.designs.close(again);
    return load.designs.openSubMaster(opened.lib, opened.cell, opened.view, params);
}

void loadFailed(oaPlugInMain *plugin, const Failure &failure)
{
    // Two reports are made, neither naming an object: "Aborted." with severity 0, then the failure
    // message with severity 1.
    emit plugin->reportError(oaPlugInMain::tr("Aborted."), 0, QString());
    emit plugin->reportError(failure.message, 1, QString());
}

} // namespace

void oaPlugInMain::openLayout(QString lib, QString cell, QString view, QString libPath)
{
    Failure failure;
    const bool done = runCaught(
        [&] {
            // The guard and the load live only for this lambda. When the load ends, every design
            // it opened is closed, including on a throw.
            PcellObserverGuard guard;
            LayoutLoad load(this);
            OpenedView opened = openCellView(load, lib, cell, view, libPath);
            oaDesign *design = opened.design;
            auto announce = [&](oaDesign *held, const ParamEntryList &entries) {
                emit setCurrentCell(announceMissingPcell(load, held, entries, opened.lib, opened.cell, opened.view,
                                                         opened.evaluator, QString()));
            };
            if (opened.missing) {
                // A super-master without its evaluator is announced with its own parameters and
                // becomes the current cell.
                announce(design, designParamEntries(design, QStringList()));
                return;
            }
            if (design->isSuperMaster()) {
                trace("parametric cell, use defaults\n");
                emit reportError(tr("Parametric cell, open with default parameter"), 2, QString());
                oaParamArray defaults;
                design->getParams(defaults, true);
                traceDefaults(defaults);
                load.designs.close(design);
                oaDesign *held = nullptr;
                design = evaluateSuperMaster(load, opened, defaults, &held);
                if (!design) {
                    // Neither design nor held means the evaluator was present but no sub-master
                    // was built. The plain design is then reopened so the host can evaluate the
                    // defaults, and evaluator is refilled only if the evaluator is now missing.
                    if (!held) {
                        held = load.designs.open(opened.lib, opened.cell, opened.view);
                        if (!held)
                            throw tr("can not create parametric cell");
                        opened.evaluator.clear();
                        evaluatorMissing(held, &opened.evaluator);
                    }
                    announce(held, paramArrayEntries(opened.lib, opened.cell, opened.view, defaults));
                    return;
                }
            }
            if (oaBlock *block = design->getTopBlock()) {
                const double dbu = double(block->getDBUPerUU());
                // For example, 1000 database units per user unit with user-unit code 0 gives
                // setUnits(0.001, 1e-9).
                emit setUnits(1.0 / dbu, metersPerUserUnit(int(block->getUserUnits())) / dbu);
            }
            // Units are set only when the design has a top block. loadCellIntoHost still runs
            // without one and reports the missing layout data itself.
            emit setCurrentCell(loadCellIntoHost(load, design, QStringList()));
        },
        &failure);
    if (!done)
        loadFailed(this, failure);
}

QString oaPlugInMain::loadCell(QString lib, QString cell, QString view, QString libPath, QStringList paramNames,
                               QStringList paramValues)
{
    QString result;
    Failure failure;
    const bool done = runCaught(
        [&] {
            PcellObserverGuard guard;
            LayoutLoad load(this);
            OpenedView opened = openCellView(load, lib, cell, view, libPath);
            oaDesign *design = opened.design;
            auto announce = [&](oaDesign *held, const oaParamArray &params) {
                // The host's names and values are applied over the design's parameters for the
                // announcement.
                const oaParamArray applied = applyHostParams(params, paramNames, paramValues);
                result = announceMissingPcell(load, held, paramArrayEntries(opened.lib, opened.cell, opened.view, applied),
                                              opened.lib, opened.cell, opened.view, opened.evaluator, QString());
            };
            if (opened.missing) {
                oaParamArray params;
                design->getParams(params, true);
                announce(design, params);
                return;
            }
            if (design->isSuperMaster()) {
                oaParamArray params;
                design->getParams(params, true);
                load.designs.close(design);
                const oaParamArray applied = applyHostParams(params, paramNames, paramValues);
                oaDesign *held = nullptr;
                design = evaluateSuperMaster(load, opened, applied, &held);
                // held means the evaluator went missing on the reopen, so the applied parameters
                // are announced instead of evaluated.
                if (held) {
                    result = announceMissingPcell(load, held,
                                                  paramArrayEntries(opened.lib, opened.cell, opened.view, applied),
                                                  opened.lib, opened.cell, opened.view, opened.evaluator, QString());
                    return;
                }
                if (!design)
                    throw tr("can not create parametric cell");
            }
            // Unlike openLayout, the host is asked first whether it already holds the cell, and
            // the stream is sent only when it does not.
            result = claimHostName(load, designParamEntries(design, QStringList()));
            emit existCell(result);
            if (!cellExistsAnswer)
                result = loadCellIntoHost(load, design, QStringList());
        },
        &failure);
    if (!done) {
        loadFailed(this, failure);
        // On failure, the caller gets an empty name even if a name had already been set.
        result.clear();
    }
    return result;
}

void *oaPlugInMain::findInstance(QString lib, QString cell, QString view, QString inst)
{
    void *result = nullptr;
    // A failure gives no instance; nothing of the lookup stays open.
    runSilently([&] {
        // This open is not recorded by any DesignOpens, so it is closed only by the explicit close
        // below.
        oaDesign *design = oaDesign::open(toOaScalarName(lib), toOaScalarName(cell), toOaScalarName(view), 'r');
        if (!design)
            return;
        oaBlock *block = design->getTopBlock();
        // A design without a top block finds no instance and is closed.
        oaInst *found = block ? oaInst::find(block, oaSimpleName(toOaScalarName(inst))) : nullptr;
        // The design of a found instance stays open for the Tcl object.
        if (found) {
            result = toTclObject(found);
            return;
        }
        design->close();
    });
    return result;
}
