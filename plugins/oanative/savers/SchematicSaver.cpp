// Collects a schematic or symbol view the host saves as write records and writes it on saveClose.
#include "savers/SchematicSaver.h"

#include "PlugInTrace.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "oaSchematicVocabulary.h"
#include "savers/SaveTarget.h"

#include <algorithm>
#include <cstdio>

namespace {

// Drawing layers of schematic figures (all with purpose 0); wires and pins on the layers readers give
// them (kWireLayer, kPinLayer).
using oaSchematic::kDrawingLayer;
using oaSchematic::kEvalTextLayer;
using oaSchematic::kInstanceLayer;

// Owner types of properties. Owners are stored as rows of their table: the first shape or instance
// is row 0, and the design's own properties belong to its top block, row 0 of the block table, as
// in files that other tools write. (Counting owners from 1 attaches every property to the next
// figure, and design properties with no row are not read back as the design's.)
constexpr qint32 kInstanceOwner = qint32(oa::DesignCode::Inst);
// Each shape property's owner is that shape's index in collected.shapes, and each instance
// property's owner is that instance's index in collected.instances; no offset is added.
constexpr qint32 kShapeOwner = qint32(oa::DesignCode::Shape);
constexpr qint32 kBlockOwner = qint32(oa::DesignCode::Block);

// A property record of one value type; the owner is set where it is collected.
oa::WritePropRecord stringProp(const QString &name, const QString &value)
{
    // Only the name, value type and value are filled; addShapeProperty, addInstanceProperty or
    // addDesignProperty sets ownerType and owner afterwards.
    oa::WritePropRecord p;
    p.name = name;
    p.valueType = oa::code(oa::PropValueType::String);
    p.stringValue = value;
    return p;
}

oa::WritePropRecord intProp(const QString &name, int value)
{
    oa::WritePropRecord p;
    p.name = name;
    p.valueType = oa::code(oa::PropValueType::Int);
    p.intValue = value;
    return p;
}

// A rectangle whose colour text starts with this prefix goes on kInstanceLayer, and only the rest
// of the text is stored as its colour: "instanceLayer:red" gives a rectangle on kInstanceLayer
// coloured "red".
const QString kInstanceLayerPrefix = QStringLiteral("instanceLayer:");

// The terminal type of a host port type; input-output for another text.
quint8 termTypeForText(const QString &type)
{
    const std::optional<oaSchematic::PortType> port = oaSchematic::portTypeOf(type);
    return port ? quint8(port->termType) : 2;
}

oa::WriteShapeRecord shape(oa::WriteShapeKind kind, qint32 layer)
{
    oa::WriteShapeRecord s;
    s.kind = kind;
    s.layer = layer;
    return s;
}

// A square of half side r around p.
oa::ObjBox around(const QPoint &p, int r)
{
    // Coordinates are widened to 64 bits before r is added or subtracted, so a point near the edge
    // of the int range cannot overflow; clampedBox then brings each corner back into range. With r
    // 0 the box is the single point, which is how dots are stored.
    return oanative::clampedBox(qint64(p.x()) - r, qint64(p.y()) - r, qint64(p.x()) + r, qint64(p.y()) + r);
}

// A text's estimated extent: height h per character, from base - below to base + h.
oa::ObjBox textBox(const QPoint &origin, qint64 h, const QString &text, qint64 below)
{
    // An empty text still counts as one character, so its box is never zero wide. For origin
    // (100,50), h 10, text "VDD" and below 10, the box runs from (100,40) to (130,60).
    const qint64 n = std::max<qint64>(text.size(), 1);
    return oanative::clampedBox(origin.x(), origin.y() - below, origin.x() + h * n, origin.y() + h);
}

} // namespace

// abandon runs first, so records from an earlier save that was never closed are dropped and
// masters are read again. If the target is refused, active stays false because abandon cleared it,
// and every collector then ignores its calls.
bool SchematicSaver::begin(const char *what, const QString &fileName, const QString &cell, const QString &view,
                           const QString &libraryDir)
{
    abandon();
    QString error;
    target = oanative::saveTargetFile(libraryDir, cell, view, fileName, error);
    if (target.isEmpty()) {
        oanative::reportSaveFailure(owner, error);
        return false;
    }
    active = true;
    collected.cellName = cell;
    PlugInTrace::print(verbose, "zo22.xx: save%s -> %s\n", what, target.toUtf8().constData());
    return true;
}

// The library is located only by libraryDir; the lib argument is not used.
bool SchematicSaver::saveSchematic(const QString &, const QString &cell, const QString &view,
                                   const QString &libraryDir)
{
    return begin("Schematic", QStringLiteral("schematic.oa"), cell, view, libraryDir);
}

bool SchematicSaver::saveSymbol(const QString &, const QString &cell, const QString &view, const QString &libraryDir)
{
    return begin("Symbol", QStringLiteral("symbol.oa"), cell, view, libraryDir);
}

// Every index map holds positions in collected's lists, so the maps and collected must be reset
// together; an entry kept from an earlier save would point at the wrong net, terminal or pin.
void SchematicSaver::abandon()
{
    active = false;
    target.clear();
    collected = oa::WriteDesign();
    netIdToNet.clear();
    netIdToTerm.clear();
    netIdToPin.clear();
    netNameToNet.clear();
    currentInstance = -1;
    masterTerminals = MasterTerminals(owner); // a master changed since the last save is read again
}

bool SchematicSaver::saveClose()
{
    if (!active)
        return false;
    // ready is true and the error is empty, so a failure can only come from the write itself.
    // closeSave runs drop after the write, and the order matters: the design is passed by
    // reference to collected, and abandon empties it.
    return oanative::closeSave(owner, verbose, "zo22.xx: component saveClose failed: %s\n", true, target, collected,
                               QString(), [this] { abandon(); });
}

// --- nets, terminals and pins -------------------------------------------------------------------

int SchematicSaver::netIndexForName(const QString &name)
{
    // Looks a net up by name and appends it only when the name is new, so repeated names share one
    // net.
    const auto found = netNameToNet.constFind(name);
    if (found != netNameToNet.constEnd())
        return *found;
    collected.connectivity.nets.append(oa::WriteNetRecord{name, 3, 0, 0});
    const int index = int(collected.connectivity.nets.size() - 1);
    netNameToNet.insert(name, index);
    return index;
}

// Appends a terminal on net and its pin; returns the pin's index.
int SchematicSaver::addTerminal(const QString &name, quint8 termType, int net)
{
    // Each pin refers to its terminal by the terminal's index. After the call, the new terminal is
    // the last entry of terms, which saveNet relies on to record it.
    oa::WriteConnectivity &c = collected.connectivity;
    c.terms.append(oa::WriteTermRecord{name, 3, termType, net});
    c.pins.append(oa::WritePinRecord{name, qint32(c.terms.size() - 1)});
    return int(c.pins.size() - 1);
}

// Always appends a new net, even when a net of that name already exists. The name map is then
// pointed at the new net, so later lookups by this name find it.
int SchematicSaver::addSymbolTerminal(const QString &name, const QString &type)
{
    oa::WriteConnectivity &c = collected.connectivity;
    c.nets.append(oa::WriteNetRecord{name, 3, 0, 0});
    const int net = int(c.nets.size() - 1);
    netNameToNet.insert(name, net);
    return addTerminal(name, termTypeForText(type), net);
}

// The host's id is mapped to the net's index; wires, dots and connections refer to nets only by
// that id. For kind 1 or 2, a terminal and pin are made at once with terminal type 2, and
// savePinInstance later replaces the type with the one the pin figure gives.
void SchematicSaver::saveNet(int id, const QString &name, int kind)
{
    if (!active)
        return;
    // The name is kept whole: bus bits such as D<0> and D<1> are different nets, and cutting the
    // bracket group off would merge them into one net named D.
    oa::WriteConnectivity &c = collected.connectivity;
    c.nets.append(oa::WriteNetRecord{name, 3, 0, 0});
    const int net = int(c.nets.size() - 1);
    netIdToNet.insert(id, net);
    netNameToNet.insert(name, net);
    if (kind == 1 || kind == 2) {
        const int pin = addTerminal(name, 2, net);
        netIdToTerm.insert(id, int(c.terms.size() - 1));
        netIdToPin.insert(id, pin);
    }
}

void SchematicSaver::saveGlobalNet(const QString &name)
{
    // Makes a net only when no net of that name exists yet.
    if (active)
        netIndexForName(name);
}

int SchematicSaver::terminalOfCurrentMaster(const QString &port)
{
    // Readers name an instance terminal by its position among the master's terminals: without it
    // (-1, a master that cannot be read) the connection reads back without its port.
    return masterTerminals.position(currentLib, currentCell, currentView, angleBracketName(port));
}

void SchematicSaver::savePlacementConnection(int id, const QString &port)
{
    // A connection is dropped when there is no instance yet or when the id was never given to
    // saveNet.
    if (!active || currentInstance < 0 || !netIdToNet.contains(id))
        return;
    collected.connectivity.instTerms.append(
        oa::WriteInstTermRecord{currentInstance, netIdToNet.value(id), terminalOfCurrentMaster(port)});
}

void SchematicSaver::saveVectorPlacementConnection(const QString &port, const QString &net)
{
    if (!active || currentInstance < 0)
        return;
    // Unlike savePlacementConnection, a net unknown by this name is created here rather than
    // dropping the connection.
    collected.connectivity.instTerms.append(
        oa::WriteInstTermRecord{currentInstance, netIndexForName(net), terminalOfCurrentMaster(port)});
}

// --- figures -------------------------------------------------------------------------------------

void SchematicSaver::addShape(oa::WriteShapeRecord s)
{
    // The shape's index, which is the size of the list minus one after the append, is the owner
    // that addShapeProperty gives.
    collected.shapes.append(std::move(s));
}

// A property of the figure appended last.
void SchematicSaver::addShapeProperty(const QString &name, const QString &value)
{
    oa::WritePropRecord p = stringProp(name, value);
    p.ownerType = kShapeOwner;
    // Every caller calls this right after addShape, so the owner is the figure just added.
    p.owner = qint32(collected.shapes.size() - 1);
    collected.connectivity.props.append(p);
}

void SchematicSaver::saveWire(const QPolygon &points, int id)
{
    if (!active || points.size() < 2)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Line, kWireLayer);
    s.points = oanative::objPoints(points);
    // A wire whose id is unknown is stored with net -1, that is, with no net.
    s.net = netIdToNet.value(id, -1);
    addShape(std::move(s));
}

void SchematicSaver::saveBus(const QPolygon &points, const QString &name)
{
    if (!active || points.size() < 2)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Line, kWireLayer);
    s.points = oanative::objPoints(points);
    // A named bus joins the net of that name, creating it if needed. An unnamed bus has no net and
    // is marked by a "bus" property instead.
    if (!name.isEmpty())
        s.net = netIndexForName(name);
    addShape(std::move(s));
    if (name.isEmpty())
        addShapeProperty(QStringLiteral("bus"), QStringLiteral("true"));
}

void SchematicSaver::saveWireDot(const QPoint &pos, int id)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Dot, kWireLayer);
    s.box = around(pos, 0);
    // A wire dot gets a net only in mode 0 and only for a non-negative id; otherwise it is stored
    // without one.
    if (mode == 0 && id >= 0)
        s.net = netIdToNet.value(id, -1);
    addShape(std::move(s));
}

void SchematicSaver::saveNetDot(int id, const QPoint &pos)
{
    if (!active)
        return;
    // Unlike a wire dot, a net dot sits on the pin layer and always looks up its net.
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Dot, kPinLayer);
    s.box = around(pos, 0);
    s.net = netIdToNet.value(id, -1);
    addShape(std::move(s));
}

void SchematicSaver::saveWireLabel(const QString &name, const QPoint &pos, const QPoint &offset, int id, int height)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Text, kWireLayer);
    s.text = name;
    s.origin = oa::ObjPoint{pos.x(), pos.y()};
    s.height = height;
    // The box is at least one unit high and reaches one height below the baseline. For name "A" at
    // (0,0) with height 10, it runs from (0,-10) to (10,10).
    const qint64 h = std::max(height, 1);
    s.box = textBox(pos, h, name, h);
    if (id >= 0)
        s.net = netIdToNet.value(id, -1);
    addShape(std::move(s));
    // Must follow addShape so that the offset attaches to the label, not to the figure before it.
    addShapeProperty(QStringLiteral("labelOffset"), oanative::pointText(offset.x(), offset.y()));
}

// The properties are added after the shape so that they attach to it as the last figure.
void SchematicSaver::addPinFigure(oa::WriteShapeRecord s, const QString &type, const QString &symbol)
{
    addShape(std::move(s));
    if (!type.isEmpty())
        addShapeProperty(QStringLiteral("type"), type);
    if (!symbol.isEmpty())
        addShapeProperty(QStringLiteral("symbol"), symbol);
}

void SchematicSaver::savePinInstance(int id, const QPoint &pos, bool isGlobal, const QString &type,
                                     const QString &symbol)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Rect, kPinLayer);
    // A square of side 16 centred on the pin's position.
    s.box = around(pos, 8);
    if (isGlobal) {
        s.net = netIdToNet.value(id, -1);
    } else {
        // A non-global pin uses the pin and terminal that saveNet made for this id. The bounds
        // check leaves types alone when the id had no terminal, giving -1.
        s.pin = netIdToPin.value(id, -1);
        const int term = netIdToTerm.value(id, -1);
        if (term >= 0 && term < collected.connectivity.terms.size())
            collected.connectivity.terms[term].termType = termTypeForText(type);
    }
    addPinFigure(std::move(s), type, symbol);
}

void SchematicSaver::busport(const QString &name, const QPoint &pos, bool isGlobal, const QString &type,
                             const QString &symbol)
{
    if (!active)
        return;
    // Each non-global busport call appends a new terminal and pin, even when the name was seen
    // before; the net, however, is shared by name.
    const int net = netIndexForName(name);
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Rect, kPinLayer);
    s.box = around(pos, 8);
    if (isGlobal)
        s.net = net;
    else
        s.pin = addTerminal(name, termTypeForText(type), net);
    addPinFigure(std::move(s), type, symbol);
}

void SchematicSaver::saveTermText(const QString &name, const QPoint &pos, const QString &type)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Rect, kPinLayer);
    // The terminal is made together with its net, pin and figure: every call adds one of each.
    s.pin = addSymbolTerminal(name, type);
    // A square of half side 6, smaller than a schematic pin's square.
    s.box = around(pos, 6);
    addPinFigure(std::move(s), type, QString());
}

void SchematicSaver::saveTermPolygonLabel(const QPolygon &points, const QString &name, const QString &type)
{
    if (!active || points.size() < 2)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Polygon, kPinLayer);
    s.pin = addSymbolTerminal(name, type);
    s.points = oanative::objPoints(points);
    addPinFigure(std::move(s), type, QString());
}

void SchematicSaver::saveTermRectLabel(int x1, int y1, int x2, int y2, const QString &name, const QString &type)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Rect, kPinLayer);
    s.pin = addSymbolTerminal(name, type);
    // Corners may come in any order; clampedBox sorts them.
    s.box = oanative::clampedBox(x1, y1, x2, y2);
    addPinFigure(std::move(s), type, QString());
}

void SchematicSaver::addColored(oa::WriteShapeRecord s, const QString &color)
{
    addShape(std::move(s));
    if (!color.isEmpty())
        addShapeProperty(QStringLiteral("color"), color);
}

void SchematicSaver::saveColorRect(int x1, int y1, int x2, int y2, const QString &color)
{
    if (!active)
        return;
    // Only rectangles look at this prefix. Ellipses, polygons, lines and texts keep the whole
    // colour text.
    const bool instanceLayer = color.startsWith(kInstanceLayerPrefix);
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Rect, instanceLayer ? kInstanceLayer : kDrawingLayer);
    s.box = oanative::clampedBox(x1, y1, x2, y2);
    addColored(std::move(s), instanceLayer ? color.mid(kInstanceLayerPrefix.size()) : color);
}

void SchematicSaver::saveColorEllipse(int x1, int y1, int x2, int y2, const QString &color)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Ellipse, kDrawingLayer);
    s.box = oanative::clampedBox(x1, y1, x2, y2);
    addColored(std::move(s), color);
}

void SchematicSaver::saveColorPolygon(const QPolygon &points, const QString &color)
{
    if (!active || points.size() < 2)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Polygon, kDrawingLayer);
    s.points = oanative::objPoints(points);
    addColored(std::move(s), color);
}

void SchematicSaver::saveColorLine(const QPolygon &points, const QString &color)
{
    if (!active || points.size() < 2)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Line, kDrawingLayer);
    s.points = oanative::objPoints(points);
    addColored(std::move(s), color);
}

void SchematicSaver::saveColorText(const QString &text, const QPoint &pos, const QString &color, int rotation,
                                   int height)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::Text, kDrawingLayer);
    s.text = text;
    s.origin = oa::ObjPoint{pos.x(), pos.y()};
    // A height of zero or less falls back to 12.
    s.height = height > 0 ? height : 12;
    s.alignment = 2;
    // Rotation is brought into 0 to 359 first, so -90 gives ((-90 % 360) + 360) % 360 = 270 and
    // becomes R270. Any angle other than 90, 180 or 270, such as 45, is stored as R0.
    switch (((rotation % 360) + 360) % 360) {
    case 90: s.orientation = oa::Orientation::R90; break;
    case 180: s.orientation = oa::Orientation::R180; break;
    case 270: s.orientation = oa::Orientation::R270; break;
    default: s.orientation = oa::Orientation::R0; break;
    }
    // The box starts at the baseline (below 0), unlike a wire label's box.
    s.box = textBox(pos, s.height, text, 0);
    addColored(std::move(s), color);
}

void SchematicSaver::saveEvalText(const QString &text, const QPoint &pos)
{
    if (!active)
        return;
    oa::WriteShapeRecord s = shape(oa::WriteShapeKind::EvalText, kEvalTextLayer);
    s.text = text;
    s.origin = oa::ObjPoint{pos.x(), pos.y()};
    // Evaluated text always gets height 12 and carries no colour property.
    s.height = 12;
    s.box = textBox(pos, 12, text, 0);
    addShape(std::move(s));
}

// --- instances and properties ----------------------------------------------------------------------

void SchematicSaver::addInstance(oa::WriteInstRecord inst, const QString &lib, const QString &cell,
                                 const QString &view, const QPoint &pos, const QString &trans)
{
    // The instance becomes the current one. Later connections and instance properties attach to
    // it, and its master's names are used to look up terminal positions.
    oanative::placeInstance(inst, lib, cell, view, pos, trans);
    collected.instances.append(std::move(inst));
    currentInstance = int(collected.instances.size() - 1);
    currentLib = lib;
    currentCell = cell;
    currentView = view;
}

void SchematicSaver::saveInstance(const QString &lib, const QString &cell, const QString &view,
                                  const QString &name, const QPoint &pos, const QString &trans)
{
    if (!active)
        return;
    oa::WriteInstRecord inst;
    inst.kind = oa::InstKind::Scalar;
    inst.name = name;
    addInstance(std::move(inst), lib, cell, view, pos, trans);
}

void SchematicSaver::saveVectorInstance(const QString &lib, const QString &cell, const QString &view,
                                        const QString &name, const QPoint &pos, const QString &trans, int start,
                                        int stop)
{
    if (!active)
        return;
    oa::WriteInstRecord inst;
    inst.name = name;
    inst.baseName = name;
    // Equal bounds describe one bit, not a range; a negative bit index is stored as 0.
    if (start == stop) {
        inst.kind = oa::InstKind::VectorBit;
        inst.bitIndex = std::max(start, 0);
    } else {
        // The bits keep the host's order (I<4:1> stays 4 then 1): the connections name the nets' bits
        // in that order, and a range put in ascending order would meet them reversed.
        inst.kind = oa::InstKind::Vector;
        inst.rangeStart = start;
        inst.rangeStop = stop;
    }
    addInstance(std::move(inst), lib, cell, view, pos, trans);
}

void SchematicSaver::addInstanceProperty(oa::WritePropRecord prop)
{
    // Properties given before any instance has been saved have no owner and are dropped.
    if (!active || currentInstance < 0)
        return;
    prop.ownerType = kInstanceOwner;
    prop.owner = currentInstance;
    collected.connectivity.props.append(std::move(prop));
}

void SchematicSaver::saveStringProperty(const QString &name, const QString &value)
{
    addInstanceProperty(stringProp(name, value));
}

void SchematicSaver::saveIntProperty(const QString &name, int value)
{
    addInstanceProperty(intProp(name, value));
}

void SchematicSaver::saveDoubleProperty(const QString &name, double value)
{
    oa::WritePropRecord p;
    p.name = name;
    p.valueType = oa::code(oa::PropValueType::Double);
    p.doubleValue = value;
    addInstanceProperty(std::move(p));
}

void SchematicSaver::saveBoolProperty(const QString &name, bool value)
{
    oa::WritePropRecord p;
    p.name = name;
    p.valueType = oa::code(oa::PropValueType::Boolean);
    // The boolean is stored as the integer 1 or 0.
    p.boolValue = value ? 1 : 0;
    addInstanceProperty(std::move(p));
}

void SchematicSaver::savePointProperty(const QString &name, const QPoint &value)
{
    // A point property is stored as a string property of the form "x y".
    saveStringProperty(name, oanative::pointText(value.x(), value.y()));
}

void SchematicSaver::addDesignProperty(oa::WritePropRecord prop)
{
    if (!active)
        return;
    // Design properties belong to the top block, row 0 of the block table, whatever has been
    // collected so far.
    prop.ownerType = kBlockOwner;
    prop.owner = 0;
    collected.connectivity.props.append(std::move(prop));
}

void SchematicSaver::saveDesignStringProperty(const QString &name, const QString &value)
{
    addDesignProperty(stringProp(name, value));
}

void SchematicSaver::saveDesignIntProperty(const QString &name, int value)
{
    // Follows the same path as saveDesignStringProperty, and is equally ignored while no save is
    // active.
    addDesignProperty(intProp(name, value));
}
