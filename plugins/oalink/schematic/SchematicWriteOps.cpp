// Schematic and symbol saves: the begin, nets, wires, buses, pins, terminal figures, coloured
// drawing and evaluated texts, each made in the open design at once.
#include "oaPlugInMain.h"

#include "CellSignals.h"
#include "kit/KitFailures.h"
#include "layout/Placement.h"
#include "save/SaveSteps.h"
#include "schematic/SchematicText.h"
#include "schematic/SchematicWrite.h"

#include <QtCore/QCryptographicHash>

#include <memory>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// The font number that makeText and makeEvalText pass for every text these saves create.
constexpr int kStickFont = 5;
// A rectangle colour that starts with this prefix moves the rectangle to the instance layer. In
// mode 0 only the rest is kept as its colour: "instanceLayer:red" is drawn on kInstanceLayer with
// color "red".
const QString kInstanceLayerPrefix = QStringLiteral("instanceLayer:");

// These wrap the plain integers of the layer and purpose constants in the kit's types at each call
// site.
oaLayerNum layer(int number) { return oaLayerNum(number); }
oaPurposeNum purpose(int number) { return oaPurposeNum(number); }

// A square of side 2r centred on pos: pos (10,20) with r 5 gives the box (5,15)-(15,25).
oaBox boxAround(QPoint pos, int r) { return oaBox(pos.x() - r, pos.y() - r, pos.x() + r, pos.y() + r); }

// A text of the schematic saves: stick font, no overbar, visible, drafting.
oaText *makeText(oaBlock *block, int layerNum, int purposeNum, const QString &text, QPoint pos, int align, int orient,
                 int height)
{
    return oaText::create(block, layer(layerNum), purpose(purposeNum), toOaValue(text), toOaPoint(pos),
                          oaTextAlign(align), oaOrient(orient), oaFont(kStickFont), oaDist(height), false, true, true);
}

// The evaluated-text counterpart of makeText, with the same font and the same three flags; it also
// passes an empty oaString just before the flags.
oaEvalText *makeEvalText(oaBlock *block, int layerNum, int purposeNum, const QString &text, QPoint pos, int align,
                         int orient, int height)
{
    return oaEvalText::create(block, layer(layerNum), purpose(purposeNum), toOaValue(text), toOaPoint(pos),
                              oaTextAlign(align), oaOrient(orient), oaFont(kStickFont), oaDist(height), oaString(),
                              false, true, true);
}

// Each call creates one string property on owner under the plain C name, with the value converted
// by toOaValue.
void stringProperty(oaObject *owner, const char *name, const QString &value)
{
    oaStringProp::create(owner, oaString(name), toOaValue(value));
}

// The figure's "type" and "symbol" properties, when the host gave them.
void pinStyleProperties(oaShape *figure, const QString &type, const QString &symbolName)
{
    // Empty texts are skipped, so a figure without a host type or symbol carries no property of
    // that name at all.
    if (!type.isEmpty())
        stringProperty(figure, "type", type);
    if (!symbolName.isEmpty())
        stringProperty(figure, "symbol", symbolName);
}

// A net of its own for a terminal figure: net, terminal and pin of the name, typed by the host's pin type.
void addTypedTerminal(oaBlock *block, oaPinFig *figure, const QString &name, const QString &type)
{
    // The terminal is created with type 2 and then given the type pinTypesOf derives. That derived
    // type is also 2 when the host type is unknown, so an unknown text still yields an
    // input-output terminal.
    oaNet *net = oaNet::create(block, toOaName(name), 0, false, 0);
    oaTerm *term = oaTerm::create(net, toOaName(name), 2, 0);
    oaPin *pin = oaPin::create(term, oaUInt4(0));
    figure->addToPin(pin);
    const PinTypes types = pinTypesOf(type);
    net->setSigType(oaSigType(types.sigType));
    term->setTermType(oaTermType(types.termType));
}

// The bundle net a bus text names, found or made; null when the text names nothing.
oaNet *bundleNetOf(oaBlock *block, const QString &text)
{
    // An empty or unparseable bus text gives no members and returns null, so callers must handle
    // null. An existing bundle net of the same name is reused, so several buses and ports naming
    // one bus share one net.
    const oaBundleName name = parseBundleName(text);
    if (name.getNumMembers() == 0)
        return nullptr;
    if (oaNet *net = oaBundleNet::find(block, name))
        return net;
    return oaBundleNet::create(block, name, 0, false, 0);
}

// The kit alignment of a host code as the evaluated texts' directives give it.
int kitAlignment(int hostAlign) { return hostAlignToOa(hostAlign); }

} // namespace

// Opens (or makes) the view for rewriting and empties its top block. A begin that fails leaves no
// save active: the design it opened is closed unsaved, so no later saveClose writes a design that
// the begin had half emptied over the view on disk.
static void beginSchematicSave(oaPlugInMain *plugin, bool symbol, QString lib, QString cell, QString view)
{
    // Any save still open is given up first, so its session cannot receive the steps of this one.
    plugin->abandonSave();
    resolveGivenHostName(plugin, lib, cell, view);
    oaDesign *design = nullptr;
    // design is captured by reference so that closeDesignOnFailure still sees the opened design if
    // any later step inside throws.
    closeDesignOnFailure(design, [&] {
        const oaScalarName libName = toOaScalarName(lib), cellName = toOaScalarName(cell),
                           viewName = toOaScalarName(view);
        // A schematic save into a view named "symbol" in any case is also opened as a symbol. The
        // view type is the one the save makes even when the view already exists, because the kit
        // refuses a view of another type.
        const bool symbolView = symbol || view.toLower() == QLatin1String("symbol");
        // Opened as the type the save makes also when the view exists: the kit refuses a view of
        // another type, whose design the save would replace.
        design =
            oaDesign::open(libName, cellName, viewName, oaViewType::get(oaReservedViewType(symbolView ? 2 : 1)), 'w');
        oaBlock *block = design->getTopBlock();
        // A newly made design may have no top block yet, so one is created before it is emptied.
        if (!block)
            block = oaBlock::create(design, true);
        // Terminals, pins, nets, shapes and instances are destroyed from the block, so the view
        // ends up holding only what the following save steps create.
        destroyAll(block->getTerms(17), [](oaTerm *t) { t->destroy(); });
        destroyAll(block->getPins(), [](oaPin *p) { p->destroy(); });
        destroyAll(block->getNets(33), [](oaNet *n) { n->destroy(); });
        destroyAll(block->getShapes(), [](oaShape *s) { s->destroy(); });
        destroyAll(block->getInsts(2), [](oaInst *i) { i->destroy(); });
        // The session holds the design and block. Once startSave has it, every later saveStep
        // works on this block, so a begin must come before any other save call.
        auto session = std::make_unique<SaveSession>();
        session->design = design;
        session->block = block;
        plugin->startSave(std::move(session));
    });
}

void oaPlugInMain::saveSchematic(QString lib, QString cell, QString view)
{
    // Both begins report a failure with SaveLoss::Cell, so the host gets "Aborted." followed by
    // the message. saveSymbol does the catch, print and report itself instead of through
    // runSaveReported.
    runSaveReported(this, "saveSchematic", SaveLoss::Cell, [&] { beginSchematicSave(this, false, lib, cell, view); });
}

void oaPlugInMain::saveSymbol(QString lib, QString cell, QString view)
{
    Failure failure;
    if (!runCaught([&] { beginSchematicSave(this, true, lib, cell, view); }, &failure)) {
        printKitException("saveSymbol", failure);
        reportSaveFailure(this, failure, SaveLoss::Cell);
    }
}

// --- nets ------------------------------------------------------------------------------------------

void oaPlugInMain::saveNet(int id, QString name, int kind)
{
    // A name like "D<3>" becomes bus bit 3 of base "D", and any other name becomes a scalar net of
    // the whole name. Either way the net is stored under the host id so that later wires, dots,
    // labels and pins can find it.
    saveStep(this, "saveNet", [&](SaveSession &save) {
        QString base;
        int bit = 0;
        const bool busBit = busBitOf(name, &base, &bit);
        // baseName is only used when busBit is true; for a scalar net it is built from an empty
        // base and left unused.
        const oaScalarName baseName(nativeNS(), base.toUtf8().constData());
        oaNet *net = busBit ? static_cast<oaNet *>(oaBusNetBit::create(save.block, baseName, oaUInt4(bit), 0, false, 0))
                            : oaNet::create(save.block, toOaName(name), 0, false, 0);
        save.netsById.insert(id, net);
        // Kind 2 marks the net global. Only kinds 1 and 2 continue on to get a terminal and pin,
        // and every other kind stops as a bare net.
        if (kind == 2)
            net->setGlobal(true);
        if (kind != 1 && kind != 2)
            return;
        // The terminal is created with type 2; savePinInstance later sets the real type through
        // termsByNetId. A net of another kind therefore never gets its terminal typed or labelled.
        oaTerm *term = busBit ? static_cast<oaTerm *>(oaBusTermBit::create(net, baseName, oaUInt4(bit), 2, 0))
                              : oaTerm::create(net, toOaName(name), 2, 0);
        oaPin *pin = oaPin::create(term, oaUInt4(0));
        // The pin and terminal are kept by the same host id as the net, so savePinInstance can
        // look them up with the net id alone.
        save.pinsByNetId.insert(id, pin);
        save.termsByNetId.insert(id, term);
    });
}

void oaPlugInMain::saveGlobalNet(QString name)
{
    // The global net is not entered in netsById, so no later step can attach a figure to it by id.
    saveStep(this, "saveGlobalNet", [&](SaveSession &save) {
        oaNet *net = oaNet::create(save.block, toOaName(name), 0, false, 0);
        net->setGlobal(true);
    });
}

// --- wires -----------------------------------------------------------------------------------------

void oaPlugInMain::saveWire(QPolygon points, int netId)
{
    saveStep(this, "saveWire", [&](SaveSession &save) {
        // A net id that saveNet never stored leaves the line unconnected rather than failing the
        // step.
        oaLine *line = oaLine::create(save.block, layer(kWireLayer), purpose(kDrawingPurpose), toOaPointArray(points));
        if (oaNet *net = save.netsById.value(netId, nullptr))
            line->addToNet(net);
    });
}

void oaPlugInMain::saveBus(QPolygon points, QString name)
{
    // A bus with fewer than two points is dropped before any session is looked up, so no kit
    // object is made.
    if (points.size() < 2)
        return;
    saveStep(this, "saveBus", [&](SaveSession &save) {
        // When the name is empty or names no members, the line still gets a "bus" = "true"
        // property instead of a net.
        oaNet *net = name.isEmpty() ? nullptr : bundleNetOf(save.block, name);
        oaLine *line = oaLine::create(save.block, layer(kWireLayer), purpose(kDrawingPurpose), toOaPointArray(points));
        if (net)
            line->addToNet(net);
        else
            stringProperty(line, "bus", QStringLiteral("true"));
    });
}

void oaPlugInMain::saveWireDot(QPoint pos, int netId)
{
    saveStep(this, "saveWireDot", [&](SaveSession &save) {
        // The dot is a 10 by 10 ellipse around pos on the wire layer. Only mode 0 connects it to
        // its net, and a negative id is never looked up.
        oaEllipse *dot = oaEllipse::create(save.block, layer(kWireLayer), purpose(kDrawingPurpose), boxAround(pos, 5));
        if (saveMode == 0 && netId >= 0)
            if (oaNet *net = save.netsById.value(netId, nullptr))
                dot->addToNet(net);
    });
}

void oaPlugInMain::saveNetDot(int netId, QPoint pos)
{
    saveStep(this, "saveNetDot", [&](SaveSession &save) {
        // Attaching the dot to its net also makes that net global; a dot whose id is unknown stays
        // a bare dot.
        oaDot *dot = oaDot::create(save.block, layer(kPinLayer), purpose(kPlainPurpose), toOaPoint(pos), 0, 0);
        if (oaNet *net = save.netsById.value(netId, nullptr)) {
            dot->addToNet(net);
            net->setGlobal(true);
        }
    });
}

void oaPlugInMain::saveWireLabel(QString name, QPoint pos, QPoint offset, int netId, int height)
{
    saveStep(this, "saveWireLabel", [&](SaveSession &save) {
        oaText *text = nullptr;
        // Mode 1 uses the label purpose with an alignment derived from the offset. Every other
        // mode uses the plain purpose and alignment 2, and stores the offset as a "labelOffset"
        // text property.
        if (saveMode == 1) {
            text = makeText(save.block, kWireLayer, kLabelPurpose, name, pos, wireLabelAlignment(name, offset, height),
                            0, height);
        } else {
            text = makeText(save.block, kWireLayer, kPlainPurpose, name, pos, 2, 0, height);
            stringProperty(text, "labelOffset", vectorToSpacedText(offset.x(), offset.y()));
        }
        // The label joins the net only for a non-negative id that saveNet stored.
        if (netId >= 0)
            if (oaNet *net = save.netsById.value(netId, nullptr))
                text->addToNet(net);
    });
}

// --- coloured drawing --------------------------------------------------------------------------------

// Mode 0 keeps the host's colour as the figure's property; mode 1 draws on the drawing purpose.
void oaPlugInMain::saveColorPolygon(QPolygon points, QString color)
{
    // Modes other than 0 and 1 make no polygon; the same holds for saveColorLine and
    // saveColorText.
    if (saveMode != 0 && saveMode != 1)
        return;
    saveStep(this, "saveColorPolygon", [&](SaveSession &save) {
        oaPolygon *polygon = oaPolygon::create(save.block, layer(kDrawingLayer),
                                               purpose(saveMode == 1 ? kDrawingPurpose : kPlainPurpose),
                                               toOaPointArray(points));
        if (saveMode == 0)
            stringProperty(polygon, "color", color);
    });
}

void oaPlugInMain::saveColorLine(QPolygon points, QString color)
{
    if (saveMode != 0 && saveMode != 1)
        return;
    saveStep(this, "saveColorLine", [&](SaveSession &save) {
        oaLine *line = oaLine::create(save.block, layer(kDrawingLayer),
                                      purpose(saveMode == 1 ? kDrawingPurpose : kPlainPurpose), toOaPointArray(points));
        if (saveMode == 0)
            stringProperty(line, "color", color);
    });
}

void oaPlugInMain::saveColorRect(int x1, int y1, int x2, int y2, QString color)
{
    saveStep(this, "saveColorRect", [&](SaveSession &save) {
        // This is a prefix test: any colour beginning with "instanceLayer:" counts, even when
        // nothing follows the prefix.
        const bool onInstanceLayer = color.left(kInstanceLayerPrefix.size()) == kInstanceLayerPrefix;
        oaRect *rect = oaRect::create(save.block, layer(onInstanceLayer ? kInstanceLayer : kDrawingLayer),
                                      purpose(kPlainPurpose), oaBox(x1, y1, x2, y2));
        // Unlike polygons, lines and texts, rectangles and ellipses are made in every save mode
        // and always on the plain purpose. Only mode 0 stores their colour.
        if (saveMode == 0)
            stringProperty(rect, "color", onInstanceLayer ? color.mid(kInstanceLayerPrefix.size()) : color);
    });
}

void oaPlugInMain::saveColorEllipse(int x1, int y1, int x2, int y2, QString color)
{
    saveStep(this, "saveColorEllipse", [&](SaveSession &save) {
        oaEllipse *ellipse =
            oaEllipse::create(save.block, layer(kDrawingLayer), purpose(kPlainPurpose), oaBox(x1, y1, x2, y2));
        if (saveMode == 0)
            stringProperty(ellipse, "color", color);
    });
}

void oaPlugInMain::saveColorText(QString text, QPoint pos, QString color, int rotation, int height)
{
    if (saveMode != 0 && saveMode != 1)
        return;
    saveStep(this, "saveColorText", [&](SaveSession &save) {
        // In mode 1 a text coloured "pinColor" goes on the pin layer, and all other texts go on
        // the drawing layer.
        const int layerNum = saveMode == 1 && color == QLatin1String("pinColor") ? kPinLayer : kDrawingLayer;
        // The host rotation is converted to a kit orientation, and a height below 1 is saved as
        // 12.
        oaText *shape = makeText(save.block, layerNum, kPlainPurpose, text, pos, 2, hostAngleToOrient(rotation),
                                 height < 1 ? 12 : height);
        if (saveMode == 0)
            stringProperty(shape, "color", color);
    });
}

// --- pins ------------------------------------------------------------------------------------------

void oaPlugInMain::savePinInstance(int netId, QPoint pos, bool isGlobal, QString type, QString symbolName)
{
    saveStep(this, "savePinInstance", [&](SaveSession &save) {
        // The net must already have been saved by saveNet under netId; otherwise net, pin and
        // terminal are all null and only the figure is made.
        const PinTypes types = pinTypesOf(type);
        oaNet *net = save.netsById.value(netId, nullptr);
        if (saveMode == 1) {
            // Mode 1 places an instance of the library "basic" pin cell instead of a rectangle.
            // The orientation text is parsed into a kit orientation, and the orthogonal flag it
            // fills is not read.
            const BasicPin pin = basicPinFor(type, symbolName);
            bool orthogonal = true;
            const oaTransform transform(toOaPoint(pos), oaOrient(parseOrientation(pin.orientation, &orthogonal)));
            oaScalarInst::create(save.block, toOaScalarName(QStringLiteral("basic")), toOaScalarName(pin.cell),
                                 toOaScalarName(QStringLiteral("symbol")), transform, nullptr, 0, 0);
            if (net)
                net->setSigType(oaSigType(types.sigType));
            // A global pin in mode 1 only marks the net global and stops, so it gets no terminal
            // type and no label.
            if (isGlobal) {
                if (net)
                    net->setGlobal(true);
                return;
            }
            if (oaTerm *term = save.termsByNetId.value(netId, nullptr)) {
                term->setTermType(oaTermType(types.termType));
                // The terminal gets an attribute display at the pin position with height 12,
                // aligned according to the pin symbol's side.
                oaAttrDisplay::create(term, 0, layer(kPinLayer), purpose(kLabelPurpose), toOaPoint(pos),
                                      oaTextAlign(pinLabelAlignment(symbolName)), oaOrient(0), oaFont(kStickFont),
                                      oaDist(12), oaTextDisplayFormat(1), false, true, true);
            }
            return;
        }
        // In the other modes the pin is a 16 by 16 rectangle on the pin layer, carrying the host's
        // type and symbol as properties.
        oaRect *rect = oaRect::create(save.block, layer(kPinLayer), purpose(kPlainPurpose), boxAround(pos, 8));
        pinStyleProperties(rect, type, symbolName);
        // A global pin's rectangle joins the net directly. A non-global one joins the pin that
        // saveNet created, which exists only for net kinds 1 and 2.
        if (isGlobal) {
            if (net) {
                rect->addToNet(net);
                net->setGlobal(true);
                net->setSigType(oaSigType(types.sigType));
            }
            return;
        }
        if (net)
            net->setSigType(oaSigType(types.sigType));
        if (oaPin *pin = save.pinsByNetId.value(netId, nullptr))
            rect->addToPin(pin);
        if (oaTerm *term = save.termsByNetId.value(netId, nullptr))
            term->setTermType(oaTermType(types.termType));
    });
}

void oaPlugInMain::busport(QString name, QPoint pos, bool isGlobal, QString type, QString symbolName)
{
    saveStep(this, "busport", [&](SaveSession &save) {
        // A bus text naming no members makes nothing at all, not even the rectangle.
        oaNet *net = bundleNetOf(save.block, name);
        if (!net)
            return;
        oaRect *rect = oaRect::create(save.block, layer(kPinLayer), purpose(kPlainPurpose), boxAround(pos, 8));
        pinStyleProperties(rect, type, symbolName);
        // A global port is attached to the bundle net itself and gets no terminal or pin.
        if (isGlobal) {
            rect->addToNet(net);
            net->setGlobal(true);
            return;
        }
        // The name is parsed a second time here to find or create the bundle terminal on the
        // block, created with type 2 on the bundle net when none exists yet.
        const oaBundleName bundle = parseBundleName(name);
        oaTerm *term = oaBundleTerm::find(save.block, bundle);
        if (!term)
            term = oaBundleTerm::create(net, bundle, 2, 0);
        if (!term)
            return;
        // One pin per bus text, named by its digest, so a second port of the same bus joins it.
        const oaString pinName(("bus" + QCryptographicHash::hash(name.toLatin1(), QCryptographicHash::Md5).toHex())
                                   .constData());
        // Two busport calls with the same text, such as "A<0:3>", find the same terminal and pin,
        // so both rectangles join one pin.
        oaPin *pin = oaPin::find(term, pinName);
        if (!pin)
            pin = oaPin::create(term, pinName, 0);
        rect->addToPin(pin);
    });
}

// --- terminal figures --------------------------------------------------------------------------------

// The figure made, its terminal, and in save mode 1 the terminal's label at anchor.
template <class MakeFigure>
static void saveTermFigure(oaPlugInMain *plugin, const char *operation, const QString &name, const QString &type,
                           QPoint anchor, MakeFigure makeFigure)
{
    // The figure must exist before addTypedTerminal, which adds it to the new terminal's pin. In
    // mode 1 a label text such as cdsTerm("A") for name "A" is also made at the anchor, with
    // alignment 5 and height 5.
    saveStep(plugin, operation, [&](SaveSession &save) {
        oaPinFig *figure = makeFigure(save.block);
        addTypedTerminal(save.block, figure, name, type);
        if (plugin->saveMode == 1)
            makeEvalText(save.block, kTermLabelLayer, kTermLabelPurpose, termLabelText(name), anchor, 5, 0, 5);
    });
}

void oaPlugInMain::saveTermText(QString name, QPoint pos, QString type)
{
    saveTermFigure(this, "saveTermText", name, type, pos, [&](oaBlock *block) {
        // The text terminal is a 12 by 12 rectangle around pos. It carries only the type property,
        // while addTypedTerminal gives the terminal the same type.
        oaRect *rect = oaRect::create(block, layer(kPinLayer), purpose(kPlainPurpose), boxAround(pos, 6));
        if (!type.isEmpty())
            stringProperty(rect, "type", type);
        return rect;
    });
}

void oaPlugInMain::saveTermPolygonLabel(QPolygon points, QString name, QString type)
{
    // The centre of the points' bounding rectangle, each half truncated (a polygon's bounding
    // rectangle has its last point as right() and bottom()).
    const QRect r = points.boundingRect();
    // Halving each side before adding can fall short of the true midpoint: left 3 and right 5 give
    // 1 + 2 = 3 rather than 4.
    const QPoint centre(r.right() / 2 + r.left() / 2, r.bottom() / 2 + r.top() / 2);
    saveTermFigure(this, "saveTermPolygonLabel", name, type, centre, [&](oaBlock *block) {
        return oaPolygon::create(block, layer(kPinLayer), purpose(kPlainPurpose), toOaPointArray(points));
    });
}

void oaPlugInMain::saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type)
{
    // Each coordinate is halved on its own, as for polygons: x1 1 and x2 3 give 0 + 1 = 1.
    saveTermFigure(this, "saveTermRectLabel", name, type, QPoint(x1 / 2 + x2 / 2, y1 / 2 + y2 / 2),
                   [&](oaBlock *block) {
                       return oaRect::create(block, layer(kPinLayer), purpose(kPlainPurpose), oaBox(x1, y1, x2, y2));
                   });
}

// --- evaluated text ----------------------------------------------------------------------------------

void oaPlugInMain::saveEvalText(QString text, QPoint pos, QStringList paramNames)
{
    // The saved cell's name is read from the open design and given to readEvalTextLine for every
    // line.
    saveStep(this, "saveEvalText", [&](SaveSession &save) {
        oaString cellText;
        save.design->getCellName(nativeNS(), cellText);
        const QString cellName = oaStringText(cellText);
        QString plain;
        // Each host line is read on its own. Directive lines become texts of their own, and plain
        // lines are gathered into one block of text.
        for (const QString &raw : text.split(QLatin1Char('\n'))) {
            const EvalTextLine line = readEvalTextLine(raw, cellName, paramNames, saveMode);
            if (!line.directive) {
                // Plain lines whose read text is empty are dropped, so blank host lines leave no
                // gaps in the joined block.
                if (!line.text.isEmpty())
                    plain += line.text + QLatin1Char('\n');
                continue;
            }
            // Mode 0 puts directive texts on the evaluated-text layer with the plain purpose and
            // keeps a given colour as a property. Mode 1 uses the layer and purpose that
            // readEvalTextLine chose. Other modes make nothing for a directive.
            if (saveMode == 0) {
                oaEvalText *shape = makeEvalText(save.block, kEvalTextLayer, kPlainPurpose, line.text, line.pos,
                                                 kitAlignment(line.hostAlign), line.orient, line.height);
                if (line.hasColour)
                    stringProperty(shape, "color", line.colour);
            } else if (saveMode == 1) {
                makeEvalText(save.block, line.layer, line.purpose, line.text, line.pos, kitAlignment(line.hostAlign),
                             line.orient, line.height);
            }
        }
        // The gathered plain lines become a single evaluated text at pos, with alignment 2 and
        // height 12, unless they are all blank. For "@(...)A\nfoo\nbar" this makes one directive
        // text plus one text "foo\nbar\n".
        if (!plain.trimmed().isEmpty())
            makeEvalText(save.block, kEvalTextLayer, kPlainPurpose, plain, pos, 2, 0, 12);
    });
}
