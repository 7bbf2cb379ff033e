// Layout saves: the begin, figures, placements, the PR boundary, and the end of every save.
#include "layout/LayoutRead.h"
#include "layout/Placement.h"

#include "CellSignals.h"
#include "kit/KitFailures.h"
#include "pcell/PcellParams.h"
#include "release/ReleaseForms.h"
#include "save/SaveSteps.h"

#include <memory>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// The font number given to every text and terminal label this file writes.
constexpr int kStickFont = 5;

// A net's name in the native namespace. It is used for tracing and as the key of the session's net
// map.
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

// An empty name means the figure belongs to no pin. A name with no pin in the session, such as a
// net given without a pin, leaves the figure unattached and reports nothing.
void addToPin(const SaveSession &save, oaPinFig *fig, const QString &pin)
{
    if (pin.isEmpty())
        return;
    if (oaPin *found = save.pinsByName.value(pin, nullptr))
        fig->addToPin(found);
}

} // namespace

// The purpose of a figure: the host's datatype, or the drawing purpose in save mode 1.
static oaPurposeNum figurePurpose(const oaPlugInMain *plugin, int datatype)
{
    // Each figure-writing method takes its purpose from here, so save mode 1 overrides every
    // datatype the host sends.
    return plugin->saveMode == 1 ? oaPurposeNum(-1) : oaPurposeNum(datatype);
}

// The master is closed in both branches before anything is merged, so no design stays open. A
// master that cannot be opened also yields an empty array rather than nullopt.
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

void resolveGivenHostName(const oaPlugInMain *plugin, QString &lib, QString &cell, QString &view)
{
    // Each of the three names is replaced in place by the resolved one.
    CellViewName named = plugin->hostNames.resolve(lib, cell, view);
    lib = std::move(named.lib);
    cell = std::move(named.cell);
    view = std::move(named.view);
}

void connectInstTerms(const SaveSession &save, oaInst *inst, const QStringList &ports, const QStringList &nets)
{
    // Pairs ports and nets by position up to the shorter list. For example, three ports and two
    // nets connect only the first two ports.
    const qsizetype n = std::min(ports.size(), nets.size());
    for (qsizetype i = 0; i < n; ++i)
        if (oaNet *net = save.netsByName.value(nets[i], nullptr))
            oaInstTerm::create(net, inst, toOaName(ports[i]), 0);
}

// Begins a save. Every step runs inside runSaveReported, so a failure is reported as a lost cell
// and not thrown to the host. A session is installed only at the end, after the view has been
// opened as a layout, given a technology and a top block, and cleared of its geometry. The figure
// and placement calls that follow add to that session, and saveClose ends it.
void oaPlugInMain::saveLayout(QString lib, QString cell, QString view, bool withConnectivity, QStringList netNames,
                              QStringList pinNames)
{
    runSaveReported(this, "saveLayout", SaveLoss::Cell, [&] {
        resolveGivenHostName(this, lib, cell, view);
        const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                           viewName = toOaScalarName(view);
        // A save begun without the end of the one before: the earlier design is given up, not left open.
        abandonSave();
        // The save becomes active only once its view is emptied and its names are set up: a begin
        // that fails closes the design unsaved, so no later saveClose writes it half emptied.
        oaDesign *design = nullptr;
        closeDesignOnFailure(design, [&] {
            // Opened as a layout also when it exists: the kit refuses a view of another type, whose
            // design the save would replace.
            const oaViewType *maskLayout = oaViewType::get(oaReservedViewType(0));
            // An existing view is opened for appending, so its connectivity can be kept below. A
            // missing view is created.
            if (oaDesign::exists(libName, cellName, viewName))
                design = oaDesign::open(libName, cellName, viewName, maskLayout, 'a');
            else
                design = oaDesign::open(libName, cellName, viewName, maskLayout, 'w');
            // With a technology, its layer map is loaded, which also records techLibraryName.
            // Without one, the technology library recorded by an earlier load is attached, so
            // later saves into technology-less libraries reuse it.
            if (design->getTech())
                loadLayerMapping(this, design->getLib());
            else if (!techLibraryName.isEmpty())
                oaTech::attach(design->getLib(), techLibraryName);
            oaBlock *block = design->getTopBlock();
            // A freshly created design has no top block yet.
            if (!block)
                block = oaBlock::create(design, true);
            auto session = std::make_unique<SaveSession>();
            // With connectivity, the old terminals, pins and nets are destroyed and rebuilt from
            // netNames. Only names that also appear in pinNames get a terminal and a single pin.
            // For example, nets {a, b} with pins {b} give two nets, and only b gets a terminal and
            // a pin.
            if (withConnectivity) {
                destroyAll(block->getTerms(17), [](oaTerm *t) { t->destroy(); });
                destroyAll(block->getPins(), [](oaPin *p) { p->destroy(); });
                destroyAll(block->getNets(33), [](oaNet *n) { n->destroy(); });
                for (const QString &name : netNames) {
                    oaNet *net = oaNet::create(block, toOaName(name), 0, false, 0);
                    session->netsByName.insert(name, net);
                    if (!pinNames.contains(name))
                        continue;
                    oaTerm *term = oaTerm::create(net, toOaName(name), 2, 0);
                    session->termsByName.insert(name, term);
                    session->pinsByName.insert(name, oaPin::create(term, oaUInt4(0)));
                }
            } else {
                // Without connectivity, the existing nets and terminals are kept and indexed by
                // name, so figures and instances can still attach to them. Only the first pin of
                // each terminal is recorded.
                oaIter<oaNet> nets(block->getNets(33));
                while (oaNet *net = nets.getNext()) {
                    const QString name = nameOf(net);
                    trace("net: %s\n", printable(name).constData());
                    session->netsByName.insert(name, net);
                }
                oaIter<oaTerm> terms(block->getTerms(17));
                while (oaTerm *term = terms.getNext()) {
                    const QString name = nameOf(term);
                    trace("terminal: %s\n", printable(name).constData());
                    session->termsByName.insert(name, term);
                    oaIter<oaPin> pins(term->getPins());
                    if (oaPin *pin = pins.getNext())
                        session->pinsByName.insert(name, pin);
                }
            }
            // Shapes, instances and vias are removed in both branches, so the save rewrites all
            // geometry while the nets stay as arranged above.
            destroyAll(block->getShapes(), [](oaShape *s) { s->destroy(); });
            destroyAll(block->getInsts(2), [](oaInst *i) { i->destroy(); });
            destroyAll(block->getVias(), [](oaVia *v) { v->destroy(); });
            session->design = design;
            session->block = block;
            startSave(std::move(session));
        });
    });
}

void oaPlugInMain::saveBox(QRect box, int layer, int datatype, QString pin)
{
    // For example, QRect(0, 0, 10, 5) has right() 9 and bottom() 4, so it gives the box
    // (0,0)-(10,5).
    saveStep(this, "saveBox", [&](SaveSession &save) {
        // The far corner lies one past QRect's right() and bottom() (its bottom() is the larger y),
        // computed wide: width() overflows on a box wider than the int range.
        const oaBox kitBox(box.left(), box.top(), oaCoord(qint64(box.right()) + 1), oaCoord(qint64(box.bottom()) + 1));
        oaRect *rect = oaRect::create(save.block, oaLayerNum(layer), figurePurpose(this, datatype), kitBox);
        addToPin(save, rect, pin);
    });
}

void oaPlugInMain::savePolygon(int layer, int datatype, QPolygon points, QString pin)
{
    saveStep(this, "savePolygon", [&](SaveSession &save) {
        oaPolygon *polygon =
            oaPolygon::create(save.block, oaLayerNum(layer), figurePurpose(this, datatype), toOaPointArray(points));
        addToPin(save, polygon, pin);
    });
}

void oaPlugInMain::savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString pin)
{
    saveStep(this, "savePath", [&](SaveSession &save) {
        // A width below 1 writes a zero-width line instead of a path. Such a line is never added
        // to a pin, even when pin is given.
        if (width < 1) {
            oaLine::create(save.block, oaLayerNum(layer), figurePurpose(this, datatype), toOaPointArray(points));
            return;
        }
        // Maps the host's path type to a kit path style: 1 gives 2, 2 gives 1, and any other value
        // gives 0.
        const int style = pathType == 1 ? 2 : pathType == 2 ? 1 : 0;
        oaPath *path = oaPath::create(save.block, oaLayerNum(layer), figurePurpose(this, datatype), oaDist(width),
                                      toOaPointArray(points), oaPathStyle(style), 0, 0);
        addToPin(save, path, pin);
    });
}

void oaPlugInMain::saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                            int height)
{
    saveStep(this, "saveText", [&](SaveSession &save) {
        bool orthogonal = true;
        // A text that is not orthogonal is still written, but with orientation 0, after a
        // severity-2 error to the host.
        int orient = parseOrientation(trans, &orthogonal);
        if (!orthogonal) {
            emit reportError(tr("non orthogonal text is not supported in OpenAccess"), 2, QString());
            orient = 0;
        }
        const oaTextAlign align(hostAlignToOa(alignment));
        // A text that names a terminal becomes a displayed attribute of that terminal, so the
        // label follows the terminal's name. Any other text becomes a text shape, which joins the
        // pin of the same name if there is one.
        if (oaTerm *term = save.termsByName.value(text, nullptr)) {
            oaAttrDisplay::create(term, 0, oaLayerNum(layer), figurePurpose(this, datatype), toOaPoint(pos), align,
                                  oaOrient(orient), oaFont(kStickFont), oaDist(height), oaTextDisplayFormat(1), false,
                                  true, true);
            return;
        }
        oaText *shape = oaText::create(save.block, oaLayerNum(layer), figurePurpose(this, datatype), toOaValue(text),
                                       toOaPoint(pos), align, oaOrient(orient), oaFont(kStickFont), oaDist(height),
                                       false, true, true);
        addToPin(save, shape, text);
    });
}

// Places an array of ny rows and nx columns. sx and sy are passed as the column and row spacing.
// An empty name gives an unnamed array.
void oaPlugInMain::saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,
                                    QStringList paramNames, QStringList paramValues, int sx, int sy, int nx, int ny)
{
    saveStep(this, "saveCellrefArray", [&](SaveSession &save) {
        resolveGivenHostName(this, lib, cell, view);
        const oaTransform transform = placementTransform(this, trans, pos);
        const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
        const std::optional<oaParamArray> params = placementParams(l, c, v, paramNames, paramValues);
        const oaParamArray *p = params ? &*params : nullptr;
        if (name.isEmpty())
            oaArrayInst::create(save.block, l, c, v, transform, sx, sy, oaUInt4(ny), oaUInt4(nx), p, 0);
        else
            oaArrayInst::create(save.block, l, c, v, toOaScalarName(name), transform, sx, sy, oaUInt4(ny),
                                oaUInt4(nx), p, 0);
    });
}

void oaPlugInMain::saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                         QString devicename, QStringList paramNames, QStringList paramValues,
                                         QStringList ports, QStringList nets)
{
    saveStep(this, "saveCellrefMultiplier", [&](SaveSession &save) {
        resolveGivenHostName(this, lib, cell, view);
        const oaTransform transform = placementTransform(this, trans, pos);
        const oaScalarName l = toOaScalarName(lib), c = toOaScalarName(cell), v = toOaScalarName(view);
        const std::optional<oaParamArray> params = placementParams(l, c, v, paramNames, paramValues);
        const oaParamArray *p = params ? &*params : nullptr;
        // Without a device name, a plain scalar instance is placed, and ports and nets are not
        // connected.
        if (devicename.isEmpty()) {
            oaScalarInst::create(save.block, l, c, v, transform, p, 0, 0);
            return;
        }
        // Each call for the same device name takes the next bit of a vector instance of that name:
        // the first call gets bit 0, the second bit 1. The counts live in the session, so they
        // restart with each saveLayout.
        const int bit = save.deviceBitCounts.value(devicename, 0);
        save.deviceBitCounts.insert(devicename, bit + 1);
        oaInst *inst = oaVectorInstBit::create(save.block, l, c, v, toOaScalarName(devicename), oaUInt4(bit),
                                               transform, p, 0, 0);
        connectInstTerms(save, inst, ports, nets);
    });
}

void oaPlugInMain::savePrBoundary(QPolygon boundary)
{
    saveStep(this, "savePrBoundary", [&](SaveSession &save) {
        const oaPointArray edges = toOaPointArray(boundary);
        // A block keeps one boundary: if one is found, its edges are replaced rather than a second
        // being created.
        if (oaPRBoundary *existing = oaPRBoundary::find(save.block))
            setPrBoundaryEdges(existing, edges);
        else
            createPrBoundary(save.block, edges);
    });
}

// The session is moved out of save before abandon runs, so the plugin holds no session even when
// abandon fails. The moved-out session is destroyed at the end of the if statement.
void oaPlugInMain::abandonSave()
{
    if (const std::unique_ptr<SaveSession> given = std::move(save))
        given->abandon();
}

// Replaces any session still held without abandoning or closing it, which is why saveLayout calls
// abandonSave first.
void oaPlugInMain::startSave(std::unique_ptr<SaveSession> session) { save = std::move(session); }

void oaPlugInMain::closeActiveSave()
{
    // Nothing of the closed design may stay reachable: the kit frees its objects with the close.
    if (const std::unique_ptr<SaveSession> ending = std::move(save))
        ending->close();
}

// A failure to save is printed as the neighbouring save operations print theirs.
void oaPlugInMain::saveClose() { runSaveReported(this, "saveClose", SaveLoss::Cell, [&] { closeActiveSave(); }); }
