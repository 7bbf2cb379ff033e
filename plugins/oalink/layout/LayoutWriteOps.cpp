// Layout saves: the begin, figures, placements, the PR boundary, and the end of every save.
#include "layout/LayoutRead.h"
#include "layout/Placement.h"

#include "KitFailures.h"
#include "release/ReleaseForms.h"
#include "shared/CellSignals.h"
#include "shared/PcellParams.h"
#include "shared/SaveSteps.h"

#include <exception>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

constexpr int kStickFont = 5;

QString nameOf(const oaNet *net)
{
    oaString name;
    net->getName(nativeNS(), name);
    return oaStringText(name);
}

QString nameOf(const oaTerm *term)
{
    oaString name;
    term->getName(nativeNS(), name);
    return oaStringText(name);
}

void addToPin(oaPlugInMain *plugin, oaPinFig *fig, const QString &pin)
{
    if (pin.isEmpty())
        return;
    if (oaPin *found = plugin->pinsByName.value(pin, nullptr))
        fig->addToPin(found);
}

} // namespace

// The purpose of a figure: the host's datatype, or the drawing purpose in save mode 1.
static oaPurposeNum figurePurpose(const oaPlugInMain *plugin, int datatype)
{
    return plugin->saveMode == 1 ? oaPurposeNum(-1) : oaPurposeNum(datatype);
}

std::optional<oaParamArray> placementParams(const oaScalarName &lib, const oaScalarName &cell,
                                            const oaScalarName &view, const QStringList &names,
                                            const QStringList &values)
{
    if (names.isEmpty())
        return std::nullopt;
    oaDesign *master = oaDesign::open(lib, cell, view, 'r');
    oaParamArray params;
    if (master && master->isSuperMaster()) {
        oaParamArray defaults;
        master->getParams(defaults, true);
        master->close();
        params = applyHostParams(defaults, names, values);
    } else if (master) {
        master->close();
    }
    return params;
}

void connectInstTerms(oaPlugInMain *plugin, oaInst *inst, const QStringList &ports, const QStringList &nets)
{
    const qsizetype n = std::min(ports.size(), nets.size());
    for (qsizetype i = 0; i < n; ++i)
        if (oaNet *net = plugin->netsByName.value(nets[i], nullptr))
            oaInstTerm::create(net, inst, toOaName(ports[i]), 0);
}

void oaPlugInMain::saveLayout(QString lib, QString cell, QString view, bool withConnectivity, QStringList netNames,
                              QStringList pinNames)
{
    runSaveReported(this, "saveLayout", SaveLoss::Cell, [&] {
        const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                           viewName = toOaScalarName(view);
        // A save begun without the end of the one before: the earlier design is given up, not left open.
        if (activeDesign && activeDesign->isOpen())
            runSilently([&] { activeDesign->close(); });
        activeDesign = nullptr;
        activeBlock = nullptr;
        activeTech = nullptr;
        // The save becomes active only once its view is emptied and its names are set up: a begin
        // that fails closes the design unsaved, so no later saveClose writes it half emptied.
        oaDesign *design = nullptr;
        try {
            if (oaDesign::exists(libName, cellName, viewName))
                design = oaDesign::open(libName, cellName, viewName, 'a');
            else
                design = oaDesign::open(libName, cellName, viewName, oaViewType::get(oaReservedViewType(0)), 'w');
            if (design->getTech())
                loadLayerMapping(this, design->getLib());
            else if (!techLibraryName.isEmpty())
                oaTech::attach(design->getLib(), techLibraryName);
            oaBlock *block = design->getTopBlock();
            if (!block)
                block = oaBlock::create(design, true);
            pinsByName.clear();
            termsByName.clear();
            netsByName.clear();
            deviceBitCounts.clear();
            if (withConnectivity) {
                destroyAll(block->getTerms(17), [](oaTerm *t) { t->destroy(); });
                destroyAll(block->getPins(), [](oaPin *p) { p->destroy(); });
                destroyAll(block->getNets(33), [](oaNet *n) { n->destroy(); });
                for (const QString &name : netNames) {
                    oaNet *net = oaNet::create(block, toOaName(name), 0, false, 0);
                    netsByName.insert(name, net);
                    if (!pinNames.contains(name))
                        continue;
                    oaTerm *term = oaTerm::create(net, toOaName(name), 2, 0);
                    termsByName.insert(name, term);
                    pinsByName.insert(name, oaPin::create(term, oaUInt4(0)));
                }
            } else {
                oaIter<oaNet> nets(block->getNets(33));
                while (oaNet *net = nets.getNext()) {
                    const QString name = nameOf(net);
                    trace("net: %s\n", printable(name).constData());
                    netsByName.insert(name, net);
                }
                oaIter<oaTerm> terms(block->getTerms(17));
                while (oaTerm *term = terms.getNext()) {
                    const QString name = nameOf(term);
                    trace("terminal: %s\n", printable(name).constData());
                    termsByName.insert(name, term);
                    oaIter<oaPin> pins(term->getPins());
                    if (oaPin *pin = pins.getNext())
                        pinsByName.insert(name, pin);
                }
            }
            destroyAll(block->getShapes(), [](oaShape *s) { s->destroy(); });
            destroyAll(block->getInsts(2), [](oaInst *i) { i->destroy(); });
            destroyAll(block->getVias(), [](oaVia *v) { v->destroy(); });
            activeDesign = design;
            activeBlock = block;
        } catch (...) {
            pinsByName.clear();
            termsByName.clear();
            netsByName.clear();
            if (design)
                runSilently([&] {
                    if (design->isOpen())
                        design->close();
                });
            throw;
        }
    });
}

void oaPlugInMain::saveBox(QRect box, int layer, int datatype, QString pin)
{
    saveStep(this, "saveBox", [&] {
        // The far corner lies one past QRect's right() and bottom() (its bottom() is the larger y),
        // computed wide: width() overflows on a box wider than the int range.
        const oaBox kitBox(box.left(), box.top(), oaCoord(qint64(box.right()) + 1), oaCoord(qint64(box.bottom()) + 1));
        oaRect *rect = oaRect::create(activeBlock, oaLayerNum(layer), figurePurpose(this, datatype), kitBox);
        addToPin(this, rect, pin);
    });
}

void oaPlugInMain::savePolygon(int layer, int datatype, QPolygon points, QString pin)
{
    saveStep(this, "savePolygon", [&] {
        oaPolygon *polygon =
            oaPolygon::create(activeBlock, oaLayerNum(layer), figurePurpose(this, datatype), toOaPointArray(points));
        addToPin(this, polygon, pin);
    });
}

void oaPlugInMain::savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString pin)
{
    saveStep(this, "savePath", [&] {
        if (width < 1) {
            oaLine::create(activeBlock, oaLayerNum(layer), figurePurpose(this, datatype), toOaPointArray(points));
            return;
        }
        const int style = pathType == 1 ? 2 : pathType == 2 ? 1 : 0;
        oaPath *path = oaPath::create(activeBlock, oaLayerNum(layer), figurePurpose(this, datatype), oaDist(width),
                                      toOaPointArray(points), oaPathStyle(style), 0, 0);
        addToPin(this, path, pin);
    });
}

void oaPlugInMain::saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                            int height)
{
    saveStep(this, "saveText", [&] {
        bool orthogonal = true;
        int orient = parseOrientation(trans, &orthogonal);
        if (!orthogonal) {
            emit reportError(tr("non orthogonal text is not supported in OpenAccess"), 2, QString());
            orient = 0;
        }
        const oaTextAlign align(hostAlignToOa(alignment));
        if (oaTerm *term = termsByName.value(text, nullptr)) {
            oaAttrDisplay::create(term, 0, oaLayerNum(layer), figurePurpose(this, datatype), toOaPoint(pos), align,
                                  oaOrient(orient), oaFont(kStickFont), oaDist(height), oaTextDisplayFormat(1), false,
                                  true, true);
            return;
        }
        oaText *shape = oaText::create(activeBlock, oaLayerNum(layer), figurePurpose(this, datatype), toOaString(text),
                                       toOaPoint(pos), align, oaOrient(orient), oaFont(kStickFont), oaDist(height),
                                       false, true, true);
        addToPin(this, shape, text);
    });
}

void oaPlugInMain::saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,
                                    QStringList paramNames, QStringList paramValues, int sx, int sy, int nx, int ny)
{
    saveStep(this, "saveCellrefArray", [&] {
        const oaTransform transform = placementTransform(this, trans, pos);
        const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
        const std::optional<oaParamArray> params = placementParams(l, c, v, paramNames, paramValues);
        const oaParamArray *p = params ? &*params : nullptr;
        if (name.isEmpty())
            oaArrayInst::create(activeBlock, l, c, v, transform, sx, sy, oaUInt4(ny), oaUInt4(nx), p, 0);
        else
            oaArrayInst::create(activeBlock, l, c, v, toOaScalarName(name), transform, sx, sy, oaUInt4(ny),
                                oaUInt4(nx), p, 0);
    });
}

void oaPlugInMain::saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                         QString devicename, QStringList paramNames, QStringList paramValues,
                                         QStringList ports, QStringList nets)
{
    saveStep(this, "saveCellrefMultiplier", [&] {
        const oaTransform transform = placementTransform(this, trans, pos);
        const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
        const std::optional<oaParamArray> params = placementParams(l, c, v, paramNames, paramValues);
        const oaParamArray *p = params ? &*params : nullptr;
        if (devicename.isEmpty()) {
            oaScalarInst::create(activeBlock, l, c, v, transform, p, 0, 0);
            return;
        }
        const int bit = deviceBitCounts.value(devicename, 0);
        deviceBitCounts.insert(devicename, bit + 1);
        oaInst *inst = oaVectorInstBit::create(activeBlock, l, c, v, toOaScalarName(devicename), oaUInt4(bit),
                                               transform, p, 0, 0);
        connectInstTerms(this, inst, ports, nets);
    });
}

void oaPlugInMain::savePrBoundary(QPolygon boundary)
{
    saveStep(this, "savePrBoundary", [&] {
        const oaPointArray edges = toOaPointArray(boundary);
        if (oaPRBoundary *existing = oaPRBoundary::find(activeBlock))
            setPrBoundaryEdges(existing, edges);
        else
            createPrBoundary(activeBlock, edges);
    });
}

void oaPlugInMain::closeActiveSave()
{
    // The save is over whether or not the kit manages to write it: what was opened is closed on
    // every way out, and the first failure is passed on.
    std::exception_ptr failure;
    // Nothing of the closed design may stay reachable: the kit frees its objects with the close.
    currentInst = nullptr;
    lastScalarInst = nullptr;
    lastVectorInst = nullptr;
    netsById.clear();
    pinsByNetId.clear();
    termsByNetId.clear();
    pinsByName.clear();
    termsByName.clear();
    netsByName.clear();
    if (oaDesign *design = activeDesign) {
        activeBlock = nullptr;
        activeDesign = nullptr;
        try {
            design->save();
        } catch (...) {
            failure = std::current_exception();
        }
        runSilently([&] { design->close(); });
    }
    if (activeTech && (activeTech->getMode() == 'a' || activeTech->getMode() == 'w')) {
        oaTech *tech = activeTech;
        activeTech = nullptr;
        try {
            tech->save();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        runSilently([&] { tech->close(); });
    }
    if (failure)
        std::rethrow_exception(failure);
}

// A failure to save is printed as the neighbouring save operations print theirs.
void oaPlugInMain::saveClose() { runSaveReported(this, "saveClose", SaveLoss::Cell, [&] { closeActiveSave(); }); }
