// Emits a schematic or symbol view as the schematic signals of the plug-in object.
#include "loaders/SchematicLoader.h"

#include "PlugInTrace.h"
#include "loaders/CellEmitter.h"
#include "loaders/LoadFailure.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/SchematicShapes.h"
#include "loaders/SymbolGeometry.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TextDisplay.h>
#include <diZedeLib/FormatVocabulary.h>

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtGui/QPolygon>

using namespace OaLibFs;

namespace {

const QString kComponentView = QStringLiteral("PlandrelComponent");

int textRotation(quint8 orientation)
{
    switch (orientation) {
    case oa::code(oa::Orientation::R90):
        return 90;
    case oa::code(oa::Orientation::R180):
        return 180;
    case oa::code(oa::Orientation::R270):
        return 270;
    default:
        return 0;
    }
}

// How a schematic shape is drawn: its host layer and what its properties say.
struct ShapeStyle {
    int layer = 0;
    QString colour;
    QPoint labelOffset;
    bool isBus = false;
};

// Sends the shapes of one schematic or symbol view, one function per shape kind, with what they
// share: the design's names, the properties by owner and the ports already sent.
class SchematicShapeSender
{
public:
    SchematicShapeSender(LoaderOwner *owner, oa::OaDbReader &reader);

    // The shape's layer (0 past the host's layerCount), colour, label offset and bus flag.
    ShapeStyle style(const oa::ShapeRecord &s, int layerCount) const;
    void send(const oa::ShapeRecord &s, const ShapeStyle &st);

private:
    void sendArc(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendDonut(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendDot(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendEllipse(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendLine(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendPolygon(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendRect(const oa::ShapeRecord &s, const ShapeStyle &st);
    void sendText(const oa::ShapeRecord &s, const ShapeStyle &st);

    LoaderOwner *owner;
    const QHash<int, QString> netNames;
    const QHash<int, QString> termNames;
    const QList<oa::PropRecord> &properties;
    const PropertyIndex index;
    QHash<int, int> pinRowById;
    const QList<oa::PinRecord> &pins;
    const QList<oa::TermRecord> &terms;
    const QList<oa::ShapeRecord> &shapes;
    const oa::TextDisplayNames displays;
    QSet<QString> emittedPorts; // host names
    QSet<QString> emittedRaw;   // the same terminals as the file names them
};

SchematicShapeSender::SchematicShapeSender(LoaderOwner *owner, oa::OaDbReader &reader)
    : owner(owner), netNames(netNamesById(reader)), termNames(termNamesById(reader)),
      properties(reader.properties()), index(properties), pins(reader.pins()), terms(reader.terms()),
      shapes(reader.shapes()), displays(oa::textDisplayNames(reader))
{
    for (int p = 0; p < pins.size(); ++p)
        if (!pinRowById.contains(int(pins[p].id)))
            pinRowById.insert(int(pins[p].id), p);
}

ShapeStyle SchematicShapeSender::style(const oa::ShapeRecord &s, int layerCount) const
{
    ShapeStyle st;
    st.layer = s.layer < 0 || s.layer >= layerCount ? 0 : s.layer;
    st.colour = layerDefaultColor(st.layer);
    // A property names its shape by the row of the Shape table, which survives skipped rows.
    for (int p : index.owned(oa::DesignCode::Shape, s.row)) {
        const oa::PropRecord &prop = properties[p];
        if (prop.name == QLatin1String("color"))
            st.colour = propertyText(prop);
        else if (prop.name == QLatin1String("labelOffset"))
            st.labelOffset = parseLabelOffset(prop.value);
        else if (prop.name == QLatin1String("bus"))
            st.isBus = true;
    }
    return st;
}

void SchematicShapeSender::send(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    switch (s.kind) {
    case oa::ShapeKind::Arc: return sendArc(s, st);
    case oa::ShapeKind::Donut: return sendDonut(s, st);
    case oa::ShapeKind::Dot: return sendDot(s, st);
    case oa::ShapeKind::Ellipse: return sendEllipse(s, st);
    case oa::ShapeKind::Line:
    case oa::ShapeKind::Path:
    case oa::ShapeKind::PathSeg: return sendLine(s, st);
    case oa::ShapeKind::Polygon: return sendPolygon(s, st);
    case oa::ShapeKind::Rect: return sendRect(s, st);
    case oa::ShapeKind::Text:
    case oa::ShapeKind::EvalText:
    case oa::ShapeKind::PropDisplay:
    case oa::ShapeKind::AttrDisplay:
    case oa::ShapeKind::TextOverride:
    case oa::ShapeKind::InstPropDisplay:
    case oa::ShapeKind::InstAttrDisplay: return sendText(s, st);
    }
}

void SchematicShapeSender::sendArc(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    const QPolygon points = shapePolygon(s);
    if (points.size() >= 3)
        emit owner->addArc(points, st.colour);
}

void SchematicShapeSender::sendDonut(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    emit owner->addPolygon(shapePolygon(s), st.colour);
}

void SchematicShapeSender::sendDot(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    const int w = qMax(1, s.box.x2 - s.box.x1);
    const int h = qMax(1, s.box.y2 - s.box.y1);
    const QPoint centre(s.box.x1 + w / 2, s.box.y1 + h / 2);
    if (st.layer == kPinLayer)
        emit owner->addGround(centre);
    else if (st.layer == kWireLayer)
        emit owner->addWireDot(centre);
    else
        emit owner->addRect(QPoint(s.box.x1, s.box.y1), QPoint(s.box.x1 + w, s.box.y1 + h), st.colour);
}

void SchematicShapeSender::sendEllipse(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    emit owner->addCircle(QPoint(s.box.x1, s.box.y1), QPoint(s.box.x2, s.box.y2), st.colour);
}

// Lines, paths and path segments: a bus, a wire of its net, or a drawn line.
void SchematicShapeSender::sendLine(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    if (st.isBus)
        emit owner->addBus(shapePolygon(s));
    else if (st.layer == kWireLayer)
        emit owner->addWire(shapePolygon(s), netNames.value(shapeNetId(s)));
    else
        emit owner->addPolyline(shapePolygon(s), st.colour);
}

void SchematicShapeSender::sendPolygon(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    QPolygon points = shapePolygon(s);
    points << points.first();
    emit owner->addPolygon(points, st.colour);
}

// A rectangle, or on the pin layer the port of its terminal (once per terminal).
void SchematicShapeSender::sendRect(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    if (st.layer != kPinLayer) {
        emit owner->addRect(QPoint(s.box.x1, s.box.y1), QPoint(s.box.x2, s.box.y2), st.colour);
        return;
    }
    QString name, rawName;
    const auto pinRow = pinRowById.constFind(shapePinId(s));
    if (pinRow != pinRowById.constEnd()) {
        const oa::PinRecord &pin = pins[*pinRow];
        // The pin names its terminal by row (terminal ids are rows + 1); real files leave
        // the pin's own name empty, so the terminal's name comes first.
        const bool named = pin.term >= 0 && termNames.contains(pin.term + 1);
        name = named ? termNames.value(pin.term + 1) : pin.name;
        rawName = named && pin.term < terms.size() ? terms[pin.term].name : pin.name;
        if (name.isEmpty())
            return;
    } else {
        // A pin figure that names no pin: the label beside it chooses the terminal, so
        // every terminal still gets its port.
        const int row = labelledTerminalRow(terms, nearbyLabel(shapes, boxCentre(s)), emittedRaw);
        if (row < 0)
            return;
        rawName = terms[row].name;
        name = angleBracketName(rawName);
    }
    if (emittedPorts.contains(name))
        return;
    emittedPorts.insert(name);
    emittedRaw.insert(rawName);
    emit owner->addPort(boxCentre(s), name);
}

// Texts and text displays: a wire label on the wire layer, else a drawn text.
void SchematicShapeSender::sendText(const oa::ShapeRecord &s, const ShapeStyle &st)
{
    // A text display sends what it shows, or nothing when that cannot be told.
    const std::optional<QString> shown = oa::isTextDisplayKind(s.kind) ? displays.shown(s) : s.text();
    if (!shown)
        return;
    if (st.layer == kWireLayer)
        emit owner->addWireLabel(QPoint(s.origin().x, s.origin().y), *shown, st.labelOffset);
    else
        emit owner->addText(QPoint(s.origin().x, s.origin().y), st.colour, *shown, textRotation(s.orientation()),
                            s.height());
}

} // namespace

void SchematicLoader::openSchematic(const QString &lib, const QString &cell, const QString &view,
                                    const QString &libraryDir)
{
    const QString file = designFileOf(libraryDir, cell, view);
    if (file.isEmpty() || !liesInside(libraryDir, file))
        oanative::failLoad(QObject::tr("can not open design"));
    oa::OaDbReader reader;
    openDesignOrFail(file, reader);

    for (const oa::PropRecord &p : reader.properties())
        if (isDesignProperty(p))
            emit owner->addCellData(p.name, p.value);
    for (const oa::ParamRecord &p : reader.designParams())
        if (p.ownerType == -1 && !p.name.isEmpty())
            emit owner->addCellData(p.name, p.value);
    loadPlacements(reader, lib);
    loadShapes(reader);
    if (verbose) // the texts are built only when tracing
        PlugInTrace::print(verbose, "zo22.xx schematic opened %s/%s/%s\n", lib.toUtf8().constData(),
                           cell.toUtf8().constData(), view.toUtf8().constData());
}

void SchematicLoader::loadPlacements(oa::OaDbReader &reader, const QString &lib)
{
    const QHash<int, QString> netNames = netNamesById(reader);
    const QList<oa::InstRecord> &instances = reader.instances();
    // Connections grouped by instance row once, in file order.
    const QHash<int, QList<int>> termsOfInstance = instTermsByInstance(reader);
    const QList<oa::InstTermRecord> &instTerms = reader.instTerms();
    MasterTerminals masterTerminals(owner, MasterTerminals::Unreadable::Reported);

    for (int i = 0; i < instances.size(); ++i) {
        const oa::InstRecord &inst = instances[i];
        const bool component = inst.viewName == kComponentView;
        const QString cellName = component ? inst.cellName : componentName(inst.cellName, inst.viewName);
        const QString libName = inst.libName.isEmpty() ? lib : inst.libName;
        const QString libText = component ? libName : libName + QStringLiteral(".oa");
        emit owner->addPlacement(cellName, libText, QPoint(inst.x, inst.y), oa::orientationName(inst.orientation));
        QString device = inst.name;
        const qsizetype bracket = device.indexOf(QLatin1Char('['));
        if (bracket > 0)
            device = device.left(bracket);
        emit owner->setDataString(QStringLiteral("devicename"), device);
        // A vector instance keeps its range in the first two values of its vector sub-table.
        if (inst.kind == oa::InstKind::Vector && inst.aux1 != -1 && inst.aux2 != -1)
            emit owner->upgradeToVectorPlacement(inst.aux1, inst.aux2);
        for (int k : termsOfInstance.value(instanceRow(instances, i))) {
            const oa::InstTermRecord &it = instTerms[k];
            // The instance terminal names the terminal of its master by position.
            const QString port = masterTerminals.name(inst, libName, it.term);
            const QString net = netNames.value(it.net);
            if (!port.isEmpty() && !net.isEmpty())
                emit owner->setVectorPlacementConnection(port, net);
        }
        if (verbose) // the texts are built only when tracing
            PlugInTrace::print(verbose, "zo22.xx schematic placement %s at %d,%d\n", inst.name.toUtf8().constData(),
                               inst.x, inst.y);
    }
}

void SchematicLoader::loadShapes(oa::OaDbReader &reader)
{
    SchematicShapeSender sender(owner, reader);
    for (const oa::ShapeRecord &s : reader.shapes())
        sender.send(s, sender.style(s, layerCount));
}
