// Turns the decoded rows of one layout cell into the plug-in object's layout signals.
#include "loaders/CellEmitter.h"

#include "PlugInTrace.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"

#include <diZedeLib/FormatVocabulary.h>
#include <diZedeLib/TextDisplay.h>

#include <QtCore/QObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Folds a number the host cannot hold onto 0, once telling the host which number it was.
class LayerFolder
{
public:
    LayerFolder(LoaderOwner *owner, LayerLimits limits) : owner(owner), limits(limits) {}

    int layer(int value) { return fold(value, limits.layers, foldedLayers, "layer"); }
    int datatype(int value) { return fold(value, limits.datatypes, foldedDatatypes, "datatype"); }

private:
    int fold(int value, int limit, QSet<int> &seen, const char *what)
    {
        if (value >= 0 && value < limit)
            return value;
        if (!seen.contains(value)) {
            seen.insert(value);
            emit owner->reportError(
                QObject::tr("%1 %2 is outside the host's range 0..%3 and loads as 0.")
                    .arg(QLatin1String(what), QString::number(value), QString::number(limit - 1)),
                2, QString());
        }
        return 0;
    }

    LoaderOwner *owner;
    LayerLimits limits;
    QSet<int> foldedLayers;
    QSet<int> foldedDatatypes;
};

// A text display as the text it shows, at its own place; false (nothing sent) when what it shows
// cannot be told: no text is better than a wrong one.
bool emitTextDisplay(LoaderOwner *owner, const oa::ShapeRecord &s, const oa::TextDisplayNames &displays,
                     int layer, int datatype)
{
    const std::optional<QString> shown = displays.shown(s);
    if (!shown)
        return false;
    emit owner->addText(*shown, QPoint(s.origin().x, s.origin().y), s.height(), layer, datatype,
                        textPresentation(s.alignment(), s.alignmentSet()), oa::orientationName(s.orientation()));
    return true;
}

// outline: the room of the last outline handed over, reused when no receiver kept it.
void emitShape(LoaderOwner *owner, const oa::ShapeRecord &s, int layer, int datatype, bool verbose,
               QPolygon &outline)
{
    const oa::Box &b = s.box;
    switch (s.kind) {
    case oa::ShapeKind::Arc:
    case oa::ShapeKind::Line:
        fillShapePolygon(s, outline);
        emit owner->addPath(outline, layer, datatype, 0, 0, 0, 0);
        return;
    case oa::ShapeKind::Donut:
    case oa::ShapeKind::Ellipse:
    case oa::ShapeKind::Polygon:
        fillShapePolygon(s, outline);
        emit owner->addPolygon(outline, layer, datatype);
        return;
    case oa::ShapeKind::Dot:
        emit owner->addBox(b.x1, b.y1, int(std::clamp<qint64>(qint64(b.x2) - b.x1, 1, INT32_MAX)),
                           int(std::clamp<qint64>(qint64(b.y2) - b.y1, 1, INT32_MAX)), layer, datatype);
        return;
    case oa::ShapeKind::Path:
    case oa::ShapeKind::PathSeg:
        fillShapePolygon(s, outline);
        emit owner->addPath(outline, layer, datatype, pathWidth(s), pathCaps(s.pathStyle), s.beginExt, s.endExt);
        return;
    case oa::ShapeKind::Rect:
        emit owner->addBox(b.x1, b.y1, int(qint64(b.x2) - b.x1), int(qint64(b.y2) - b.y1), layer, datatype);
        return;
    case oa::ShapeKind::Text:
    case oa::ShapeKind::EvalText:
        emit owner->addText(s.text(), QPoint(s.origin().x, s.origin().y), s.height(), layer, datatype,
                            textPresentation(s.alignment(), s.alignmentSet()), oa::orientationName(s.orientation()));
        return;
    case oa::ShapeKind::PropDisplay: // displays go through emitTextDisplay
    case oa::ShapeKind::AttrDisplay:
    case oa::ShapeKind::TextOverride:
    case oa::ShapeKind::InstPropDisplay:
    case oa::ShapeKind::InstAttrDisplay:
        break;
    }
    PlugInTrace::print(verbose, "zo22.xx unsupported shape subtype %u\n", unsigned(oa::code(s.kind)));
}

} // namespace

QString hostCellName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary)
{
    QString name = cell;
    if (!view.isEmpty() && view != QLatin1String("layout"))
        name += QLatin1Char('_') + view;
    if (!lib.isEmpty() && lib != topLibrary)
        name += QLatin1Char('~') + lib;
    return name;
}

int textPresentation(quint8 alignment, bool alignmentSet)
{
    if (!alignmentSet || alignment > 8)
        return -1;
    return alignment / 3 + 4 * (alignment % 3);
}

int pathCaps(quint8 pathStyle)
{
    switch (pathStyle) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    default: return 0;
    }
}

int pathWidth(const oa::ShapeRecord &s)
{
    if (s.widthSet || s.width > 0)
        return s.width;
    // Box sides as the host takes them: at least 1, and never wider than an int.
    auto side = [](qint32 lo, qint32 hi) { return int(std::clamp<qint64>(qint64(hi) - lo, 1, INT32_MAX)); };
    const int w = side(s.box.x1, s.box.x2);
    const int h = side(s.box.y1, s.box.y2);
    if (s.points.size() >= 2) {
        const qint64 dx = std::llabs(qint64(s.points.constLast().x) - s.points.constFirst().x);
        const qint64 dy = std::llabs(qint64(s.points.constLast().y) - s.points.constFirst().y);
        if (dx > dy)
            return h;
        if (dx < dy)
            return w;
    }
    return std::min(w, h);
}

void fillShapePolygon(const oa::ShapeRecord &s, QPolygon &polygon)
{
    const oa::Box &b = s.box;
    const qsizetype n = s.points.isEmpty() ? 4 : s.points.size();
    // A polygon a receiver still holds stays its own; one whose room is far larger than this
    // outline's would make a receiver that keeps it hold that room.
    if (!polygon.isDetached() || polygon.capacity() > 2 * n + 16)
        polygon = QPolygon();
    // Sized once and filled in place: curved outlines run to thousands of points.
    polygon.resize(n);
    QPoint *out = polygon.data();
    if (s.points.isEmpty()) {
        out[0] = QPoint(b.x1, b.y1);
        out[1] = QPoint(b.x2, b.y1);
        out[2] = QPoint(b.x2, b.y2);
        out[3] = QPoint(b.x1, b.y2);
        return;
    }
    for (const oa::Point &p : s.points)
        *out++ = QPoint(p.x, p.y);
}

QPolygon shapePolygon(const oa::ShapeRecord &s)
{
    QPolygon polygon;
    fillShapePolygon(s, polygon);
    return polygon;
}

PropertyIndex::PropertyIndex(const QList<oa::PropRecord> &properties)
{
    for (int i = 0; i < properties.size(); ++i) {
        const oa::PropRecord &p = properties[i];
        if (!p.name.isEmpty())
            byOwner[key(p.ownerType, p.ownerIndex)].append(i);
    }
}

void emitShapes(LoaderOwner *owner, const QList<oa::ShapeRecord> &shapes,
                const QList<oa::PropRecord> &properties, const PropertyIndex &index,
                const oa::TextDisplayNames &displays, LayerLimits limits, bool verbose)
{
    LayerFolder folder(owner, limits);
    QPolygon outline;
    for (const oa::ShapeRecord &s : shapes) {
        if (oa::isTextDisplayKind(s.kind)) {
            // The properties of a display that sends nothing would land on the shape before it.
            if (!emitTextDisplay(owner, s, displays, folder.layer(s.layer), folder.datatype(s.purpose)))
                continue;
        } else {
            emitShape(owner, s, folder.layer(s.layer), folder.datatype(s.purpose), verbose, outline);
        }
        // A property names its shape by the row of the Shape table, which survives skipped rows.
        for (int p : index.owned(oa::DesignCode::Shape, s.row))
            emit owner->addProperty(properties[p].name, properties[p].value);
    }
}

void emitPins(LoaderOwner *owner, const QList<oa::PinRecord> &pins, const QList<oa::TermRecord> &terms)
{
    QHash<int, QString> termNames;
    for (const oa::TermRecord &t : terms)
        if (t.active && !t.name.isEmpty())
            termNames.insert(int(t.id), angleBracketName(t.name));
    QSet<QString> emitted;
    for (const oa::PinRecord &pin : pins) {
        if (pin.name.isEmpty())
            continue;
        // A pin refers to its terminal by the terminal's row; terminal ids are rows + 1.
        QString name = pin.name;
        if (pin.term >= 0 && termNames.contains(pin.term + 1))
            name = termNames.value(pin.term + 1);
        if (emitted.contains(name))
            continue;
        emitted.insert(name);
        emit owner->addPin(name);
    }
    for (const oa::TermRecord &t : terms) {
        if (!t.active || t.name.isEmpty())
            continue;
        // Compare in the host's notation, so a bus bit already emitted through its pin is not sent twice.
        const QString name = angleBracketName(t.name);
        if (emitted.contains(name))
            continue;
        emitted.insert(name);
        emit owner->addPin(name);
    }
}

void emitCellData(LoaderOwner *owner, const QList<oa::PropRecord> &properties, const PropertyIndex &index)
{
    for (int p : index.owned(oa::DesignCode::Block, 0))
        emit owner->addCellData(properties[p].name, properties[p].value);
}
