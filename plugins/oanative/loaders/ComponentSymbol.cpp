// A component's symbol as the component signals: shapes, ports, texts and labels.
#include "loaders/ComponentSymbol.h"

#include "PlugInTrace.h"
#include "loaders/CellEmitter.h"
#include "loaders/DataSideFile.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/SchematicShapes.h"
#include "loaders/SymbolGeometry.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/TextDisplay.h>

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <cmath>
#include <limits>

namespace {

int clampInt(qint64 v)
{
    return v < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
           : v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(v);
}


// Port state of one symbol: the type tables and the names that already have a port.
struct SymbolPorts
{
    QHash<int, int> sigTypeByTerm;
    QHash<int, int> termTypeByTerm;
    QSet<QString> emitted;

    explicit SymbolPorts(oa::OaDbReader &reader)
    {
        const QList<oa::TermRecord> &terms = reader.terms();
        for (const oa::NetRecord &net : reader.nets()) {
            if (!net.inBlock || net.name.isEmpty())
                continue;
            if (net.firstTerm != -1)
                sigTypeByTerm.insert(net.firstTerm, net.sigType);
            for (const oa::TermRecord &t : terms)
                if (t.active && t.id != 0 && t.name == net.name)
                    sigTypeByTerm.insert(int(t.id) - 1, net.sigType);
        }
        for (const oa::TermRecord &t : terms)
            if (t.active && t.id != 0)
                termTypeByTerm.insert(int(t.id) - 1, t.termType);
    }
    QString typeOf(int index) const
    {
        return portTypeName(sigTypeByTerm.value(index, 0), termTypeByTerm.value(index, 255));
    }
};

QString termNameById(const QList<oa::TermRecord> &terms, qint64 id)
{
    for (const oa::TermRecord &t : terms)
        if (qint64(t.id) == id)
            return t.name;
    return QString();
}

// The port of a pin figure whose pin the file names.
void emitPinPort(LoaderOwner *owner, oa::OaDbReader &reader, const oa::ShapeRecord &s, SymbolPorts &ports)
{
    const int pinId = shapePinId(s);
    if (pinId == -1)
        return;
    const QList<oa::PinRecord> &pins = reader.pins();
    const oa::PinRecord *pin = nullptr;
    for (const oa::PinRecord &p : pins)
        if (int(p.id) == pinId) {
            pin = &p;
            break;
        }
    if (!pin && pinId >= 1 && pinId <= pins.size())
        pin = &pins[pinId - 1];
    if (!pin || pin->term < 0)
        return;
    // The pin names its terminal by row; terminal ids are rows + 1.
    const qint64 r = qint64(pin->term) + 1;
    const QString raw = termNameById(reader.terms(), r);
    if (raw.isEmpty())
        return;
    emit owner->compPort(boxCentre(s), angleBracketName(raw), ports.typeOf(int(r - 1)));
    ports.emitted.insert(raw);
}

// The port of a pin rectangle without a pin: the terminal its label names, or the next free one.
void emitLabelPort(LoaderOwner *owner, oa::OaDbReader &reader, const oa::ShapeRecord &s, SymbolPorts &ports)
{
    const QPoint centre = boxCentre(s);
    const QList<oa::TermRecord> &terms = reader.terms();
    const int row = labelledTerminalRow(terms, nearbyLabel(reader.shapes(), centre), ports.emitted);
    if (row < 0)
        return;
    // The port is named after the terminal the label chose, not after the first terminal.
    const oa::TermRecord &term = terms[row];
    const int index = term.id == 0 ? 0 : int(term.id) - 1;
    emit owner->compPort(centre, angleBracketName(term.name), ports.typeOf(index));
    ports.emitted.insert(term.name);
}

// The description data of the symbol's properties: the instance name prefix, and the model with
// its port order when both are given.
void emitDescriptionData(LoaderOwner *owner, const QList<oa::PropRecord> &properties)
{
    QString model, portOrder;
    for (const oa::PropRecord &p : properties) {
        if (p.name == QLatin1String("instNamePrefix"))
            emit owner->compData(unquote(p.value), 3);
        else if (p.name == QLatin1String("modelName"))
            model = p.value;
        else if (p.name == QLatin1String("portOrder"))
            portOrder = p.value;
    }
    if (!model.isEmpty() && !portOrder.isEmpty())
        emit owner->compData(model + QStringLiteral("-space#text-") + portOrder, 6);
}

// Sends the shapes of one symbol, one function per shape kind, and keeps the far corner of its
// rectangles, where the extra ports and the offset go.
class SymbolShapeSender
{
public:
    SymbolShapeSender(LoaderOwner *owner, oa::OaDbReader &reader, SymbolPorts &ports, const QString &cell)
        : owner(owner), reader(reader), ports(ports), cell(cell), displays(oa::textDisplayNames(reader))
    {
    }

    void send(const oa::ShapeRecord &s, const QString &colour, bool colourDiffers);

    int maxX = 0, maxY = 0;

private:
    void sendOutline(const oa::ShapeRecord &s, const QString &colour);
    void sendDot(const oa::ShapeRecord &s, const QString &colour);
    void sendEllipse(const oa::ShapeRecord &s, const QString &colour);
    void sendPath(const oa::ShapeRecord &s, const QString &colour);
    void sendPathSeg(const oa::ShapeRecord &s, const QString &colour);
    void sendPolygon(const oa::ShapeRecord &s, const QString &colour);
    void sendRect(const oa::ShapeRecord &s, const QString &colour);
    void sendAttrDisplay(const oa::ShapeRecord &s);

    LoaderOwner *owner;
    oa::OaDbReader &reader;
    SymbolPorts &ports;
    const QString &cell;
    const oa::TextDisplayNames displays;
};

void SymbolShapeSender::send(const oa::ShapeRecord &s, const QString &colour, bool colourDiffers)
{
    switch (s.kind) {
    case oa::ShapeKind::Arc:
    case oa::ShapeKind::Donut:
    case oa::ShapeKind::Line: return sendOutline(s, colour);
    case oa::ShapeKind::Dot: return sendDot(s, colour);
    case oa::ShapeKind::Ellipse: return sendEllipse(s, colour);
    case oa::ShapeKind::Path: return sendPath(s, colour);
    case oa::ShapeKind::PathSeg: return sendPathSeg(s, colour);
    case oa::ShapeKind::Polygon: return sendPolygon(s, colour);
    case oa::ShapeKind::Rect: return sendRect(s, colour);
    case oa::ShapeKind::Text: return emitSymbolText(owner, s, colour, s.text());
    case oa::ShapeKind::EvalText: return emitEvalText(owner, s, colour, colourDiffers, cell);
    case oa::ShapeKind::AttrDisplay: return sendAttrDisplay(s);
    case oa::ShapeKind::PropDisplay: // not shown in symbols
    case oa::ShapeKind::TextOverride:
    case oa::ShapeKind::InstPropDisplay:
    case oa::ShapeKind::InstAttrDisplay: return;
    }
}

// Arcs, donuts and lines: their outline as a polyline.
void SymbolShapeSender::sendOutline(const oa::ShapeRecord &s, const QString &colour)
{
    emit owner->compPolyline(shapePolygon(s), colour);
}

void SymbolShapeSender::sendDot(const oa::ShapeRecord &s, const QString &colour)
{
    const qint64 w = qMax<qint64>(1, qint64(s.box.x2) - s.box.x1);
    const qint64 h = qMax<qint64>(1, qint64(s.box.y2) - s.box.y1);
    emit owner->compRect(QPoint(s.box.x1, s.box.y1), QPoint(clampInt(s.box.x1 + w), clampInt(s.box.y1 + h)), colour);
}

void SymbolShapeSender::sendEllipse(const oa::ShapeRecord &s, const QString &colour)
{
    emit owner->compCircle(QPoint(s.box.x1, s.box.y1), QPoint(s.box.x2, s.box.y2), colour);
}

// The centre line, then the outline of a path with a width.
void SymbolShapeSender::sendPath(const oa::ShapeRecord &s, const QString &colour)
{
    const QPolygon line = shapePolygon(s);
    emit owner->compPolyline(line, colour);
    if (s.widthSet && s.width >= 0 && line.size() >= 2) {
        const QPolygon outline = pathOutline(line, s.width);
        emit owner->compPolyline(outline.isEmpty() ? line : outline, colour);
    }
}

void SymbolShapeSender::sendPathSeg(const oa::ShapeRecord &s, const QString &colour)
{
    QPolygon line = shapePolygon(s);
    if (s.points.size() >= 2)
        line = line.mid(0, 2);
    emit owner->compPolyline(line, colour);
}

// A polygon, closed, and the port of its pin when it is a pin figure.
void SymbolShapeSender::sendPolygon(const oa::ShapeRecord &s, const QString &colour)
{
    QPolygon polygon = shapePolygon(s);
    polygon << polygon.first();
    emit owner->compPolygon(polygon, colour);
    emitPinPort(owner, reader, s, ports);
}

// A rectangle; on the pin layer a closed outline and its port (of its pin, else of its label).
void SymbolShapeSender::sendRect(const oa::ShapeRecord &s, const QString &colour)
{
    maxX = qMax(maxX, int(s.box.x2));
    maxY = qMax(maxY, int(s.box.y2));
    if (s.layer != kPinLayer) {
        emit owner->compRect(QPoint(s.box.x1, s.box.y1), QPoint(s.box.x2, s.box.y2), colour);
        return;
    }
    emit owner->compPolygon(QPolygon({QPoint(s.box.x1, s.box.y1), QPoint(s.box.x1, s.box.y2),
                                      QPoint(s.box.x2, s.box.y2), QPoint(s.box.x2, s.box.y1),
                                      QPoint(s.box.x1, s.box.y1)}),
                            colour);
    if (shapePinId(s) != -1)
        emitPinPort(owner, reader, s, ports);
    else
        emitLabelPort(owner, reader, s, ports);
}

// An attribute display sends what it shows, or nothing when that cannot be told.
void SymbolShapeSender::sendAttrDisplay(const oa::ShapeRecord &s)
{
    if (const std::optional<QString> shown = displays.shown(s))
        emitSymbolText(owner, s, QStringLiteral("wireColor"), *shown);
}

// Each shape with its colour: the "color" property's when it gives one, else its layer's.
void emitSymbolShapes(SymbolShapeSender &sender, oa::OaDbReader &reader)
{
    const QList<oa::PropRecord> &properties = reader.properties();
    const PropertyIndex index(properties);
    for (const oa::ShapeRecord &s : reader.shapes()) {
        const QString fallback = layerDefaultColor(s.layer);
        QString colour = fallback;
        // A property names its shape by the row of the Shape table, which survives skipped rows.
        for (int p : index.owned(oa::DesignCode::Shape, s.row))
            if (properties[p].name == QLatin1String("color") && !propertyText(properties[p]).isEmpty())
                colour = propertyText(properties[p]);
        sender.send(s, colour, colour != fallback);
    }
}

// A port beside the symbol, at (x, y) and down from there, for every named terminal of a block net
// and every global net that has none yet.
void emitExtraPorts(LoaderOwner *owner, oa::OaDbReader &reader, const QStringList &globalNets,
                    SymbolPorts &ports, int maxX, int maxY)
{
    QSet<QString> netNames;
    for (const oa::NetRecord &net : reader.nets())
        if (net.inBlock && !net.name.isEmpty())
            netNames.insert(net.name);
    const int x = int(qMin<qint64>(qint64(maxX) + 10, 2147483647));
    qint64 y = maxY;
    auto extraPort = [&](const QString &name) {
        emit owner->compPort(QPoint(x, clampInt(y)), name, QString());
        emit owner->compSetGlobal(true);
        y += 20;
        ports.emitted.insert(name);
    };
    for (const oa::TermRecord &t : reader.terms())
        if (t.active && !t.name.isEmpty() && !ports.emitted.contains(t.name) && netNames.contains(t.name))
            extraPort(t.name);
    for (const QString &name : globalNets)
        if (!ports.emitted.contains(name))
            extraPort(name);
}

} // namespace

void loadComponentCdf(LoaderOwner *owner, const QString &component, const QString &cell,
                      oa::OaDbReader &reader, const QStringList &globalNets, bool verbose)
{
    emitDescriptionData(owner, reader.properties());
    SymbolPorts ports(reader);
    SymbolShapeSender sender(owner, reader, ports, cell);
    emitSymbolShapes(sender, reader);
    emit owner->compOffset(QPoint(int(qMin<qint64>(qint64(sender.maxX) + 4, 2147483647)), sender.maxY));
    emitExtraPorts(owner, reader, globalNets, ports, sender.maxX, sender.maxY);
    if (verbose) // the texts are built only when tracing
        PlugInTrace::print(verbose, "zo22.xx component symbol loaded for %s (%s)\n", component.toUtf8().constData(),
                           cell.toUtf8().constData());
}
