// Collects a layout view the host saves as write records and writes it as the view's layout.oa on saveClose.
#include "savers/LayoutSaver.h"

#include "PlugInTrace.h"
#include "loaders/LoaderOwner.h"
#include "savers/SaveTarget.h"

#include <oaLibraries/LibraryDirs.h>

#include <algorithm>
#include <cstdio>

namespace {

// The host's text presentation number (vertical part x 1, horizontal part x 4) to the file's alignment.
quint8 textAlignment(int presentation)
{
    switch (presentation) {
    case 1: return 3;
    case 2: return 6;
    case 4: return 1;
    case 5: return 4;
    case 6: return 7;
    case 8: return 2;
    case 9: return 5;
    case 10: return 8;
    default: return 0;
    }
}

// The host's path type to the file's path style: 1 round, 2 extended, anything else truncated.
quint8 pathStyle(int pathType)
{
    return pathType == 1 ? 2 : pathType == 2 ? 1 : 0;
}

} // namespace

bool LayoutSaver::saveLayout(const QString &lib, const QString &cell, const QString &view,
                             const QString &libraryDir, bool withNets, const QStringList &nets,
                             const QStringList &terminals)
{
    abandon();
    QString error;
    target = oanative::saveTargetFile(libraryDir, cell, view, QStringLiteral("layout.oa"), error);
    if (target.isEmpty()) {
        oanative::reportSaveFailure(owner, error);
        return false;
    }
    active = true;
    savedLibrary = lib;
    savedLibraryDir = libraryDir;
    collected.cellName = cell;
    if (withNets) {
        oa::WriteConnectivity &c = collected.connectivity;
        for (const QString &net : nets) {
            if (net.isEmpty())
                continue;
            c.nets.append(oa::WriteNetRecord{net, 3, 0, 0});
            if (terminals.contains(net)) {
                c.terms.append(oa::WriteTermRecord{net, 3, 2, qint32(c.nets.size() - 1)});
                pinsByName.insert(net, qint32(c.pins.size()));
                c.pins.append(oa::WritePinRecord{net, qint32(c.terms.size() - 1)});
            }
        }
    }
    PlugInTrace::print(verbose, "zo22.xx: saveLayout -> %s\n", target.toUtf8().constData());
    return true;
}

void LayoutSaver::addShape(oa::WriteShapeRecord shape)
{
    if (active)
        collected.shapes.append(std::move(shape));
}

void LayoutSaver::addPinFigure(oa::WriteShapeRecord shape, const QString &pin)
{
    // The figure keeps its link to the pin (its net is the pin's terminal's), the one form in which
    // real layouts tie their terminals' shapes to them.
    if (!pin.isEmpty())
        shape.pin = pinsByName.value(pin, -1);
    addShape(std::move(shape));
}

void LayoutSaver::saveBox(const QRect &box, int layer, int datatype, const QString &pin)
{
    oa::WriteShapeRecord s;
    s.kind = oa::WriteShapeKind::Rect;
    s.layer = layer;
    s.purpose = datatype;
    // The far edges lie one past QRect's right() and bottom() (taken as they are, every box would
    // shrink by one unit at each save); computed wide, as width() overflows on a box wider than
    // the int range.
    s.box = oanative::clampedBox(box.left(), box.top(), qint64(box.right()) + 1, qint64(box.bottom()) + 1);
    addPinFigure(std::move(s), pin);
}

void LayoutSaver::savePolygon(const QPolygon &points, int layer, int datatype, const QString &pin)
{
    if (points.size() < 2)
        return;
    oa::WriteShapeRecord s;
    s.kind = oa::WriteShapeKind::Polygon;
    s.layer = layer;
    s.purpose = datatype;
    s.points = oanative::objPoints(points);
    addPinFigure(std::move(s), pin);
}

void LayoutSaver::savePath(const QPolygon &points, int width, int layer, int datatype, int pathType,
                           const QString &pin)
{
    if (points.size() < 2)
        return;
    oa::WriteShapeRecord s;
    s.layer = layer;
    s.purpose = datatype;
    s.points = oanative::objPoints(points);
    if (width <= 0) {
        s.kind = oa::WriteShapeKind::Line;
        addShape(std::move(s));
        return;
    }
    s.kind = oa::WriteShapeKind::Path;
    s.width = width;
    s.pathStyle = pathStyle(pathType);
    addPinFigure(std::move(s), pin);
}

void LayoutSaver::saveText(int layer, int datatype, const QString &text, const QPoint &pos, int alignment,
                           const QString &trans, int height)
{
    oa::WriteShapeRecord s;
    s.kind = oa::WriteShapeKind::Text;
    s.layer = layer;
    s.purpose = datatype;
    s.text = text;
    s.origin = oa::ObjPoint{pos.x(), pos.y()};
    s.height = height;
    s.orientation = oanative::orientationCode(trans);
    s.alignment = textAlignment(alignment);
    // An estimate of the extent: the file wants a box, the host sends none.
    const qint64 h = std::max(height, 1);
    const qint64 n = std::max<qint64>(text.size(), 1);
    s.box = oanative::clampedBox(pos.x(), pos.y() - h, pos.x() + h * n, pos.y() + h);
    addShape(std::move(s));
}

QString LayoutSaver::masterFile(const QString &lib, const QString &cell, const QString &view)
{
    // Looked up once per master: a save places the same master many times.
    const QString key = lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
    auto known = masterFiles.constFind(key);
    if (known == masterFiles.constEnd()) {
        const QString dir = lib.isEmpty() ? savedLibraryDir : owner->resolveLibraryDir(lib, QString());
        known = masterFiles.insert(key, dir.isEmpty() ? QString() : OaLibFs::designFileOf(dir, cell, view));
    }
    return *known;
}

void LayoutSaver::addPlacement(oa::InstKind kind, const QString &lib, const QString &cell, const QString &view,
                               const QPoint &pos, const QString &trans, const QStringList &paramNames,
                               const QStringList &paramValues, oa::WriteInstRecord inst)
{
    if (!active)
        return;
    inst.kind = kind;
    oanative::placeInstance(inst, lib, cell, view, pos, trans);
    if (!paramNames.isEmpty())
        inst.params = parameters.of(owner, lib, cell, view, masterFile(lib, cell, view), paramNames, paramValues);
    collected.instances.append(std::move(inst));
}

void LayoutSaver::saveVia(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                          const QString &trans, const QString &devicename, const QStringList &paramNames,
                          const QStringList &paramValues)
{
    if (!active)
        return;
    std::optional<oa::WriteViaRecord> via = oanative::viaOfParameters(lib, cell, view, paramNames, paramValues);
    if (!via && lib.isEmpty() && !cell.isEmpty()) {
        // What the reader gives for a standard via: its definition's name and no library.
        via.emplace();
        via->viaDefName = cell;
    }
    if (via) {
        if (!via->custom && !stdViaLayers.contains(via->viaDefName))
            if (const auto layers = oanative::stdViaLayersOfParameters(paramNames, paramValues))
                stdViaLayers.insert(via->viaDefName, *layers);
        via->origin = oa::ObjPoint{pos.x(), pos.y()};
        via->orientation = oanative::orientationCode(trans);
        collected.vias.append(std::move(*via));
        return;
    }
    oa::WriteInstRecord inst;
    inst.name = devicename;
    addPlacement(oa::InstKind::Scalar, lib, cell, view, pos, trans, paramNames, paramValues, std::move(inst));
}

void LayoutSaver::saveCellrefArray(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                                   const QString &trans, const QString &name, const QStringList &paramNames,
                                   const QStringList &paramValues, int sx, int sy, int nx, int ny)
{
    oa::WriteInstRecord inst;
    inst.name = name;
    inst.dx = sx;
    inst.dy = sy;
    inst.rows = std::max(ny, 1);
    inst.columns = std::max(nx, 1);
    addPlacement(oa::InstKind::Array, lib, cell, view, pos, trans, paramNames, paramValues, std::move(inst));
}

void LayoutSaver::saveCellrefMultiplier(const QString &lib, const QString &cell, const QString &view,
                                        const QPoint &pos, const QString &trans, const QString &devicename,
                                        const QStringList &paramNames, const QStringList &paramValues, int count)
{
    oa::WriteInstRecord inst;
    inst.name = devicename;
    if (devicename.isEmpty()) {
        // A placement without a device name belongs to no vector: a plain, unnamed instance.
        addPlacement(oa::InstKind::Scalar, lib, cell, view, pos, trans, paramNames, paramValues, std::move(inst));
        return;
    }
    inst.baseName = devicename;
    inst.bitIndex = std::max(count, 0);
    addPlacement(oa::InstKind::VectorBit, lib, cell, view, pos, trans, paramNames, paramValues, std::move(inst));
}

void LayoutSaver::savePrBoundary(const QPolygon &boundary)
{
    if (active && boundary.size() >= 3)
        collected.connectivity.prBoundaries.append(oanative::objPoints(boundary));
}

void LayoutSaver::abandon()
{
    active = false;
    target.clear();
    savedLibrary.clear();
    savedLibraryDir.clear();
    masterFiles.clear();
    stdViaLayers.clear();
    pinsByName.clear();
    collected = oa::WriteDesign();
    parameters.clear();
}

bool LayoutSaver::saveClose()
{
    if (!active)
        return false;
    QString error;
    // The technology is settled first: a design whose vias would read back without their
    // definitions is not written, and a library that names no technology names it before the design
    // that needs it is there.
    oanative::ViaTechnology technology;
    bool ok = oanative::findViaTechnology(owner, savedLibraryDir, savedLibrary, sessionTechnology, collected.vias,
                                          stdViaLayers, technology, error);
    if (ok && !technology.attachTo.isEmpty()) {
        ok = oanative::attachTechnologyLibrary(savedLibraryDir, technology.attachTo, error);
        if (ok)
            PlugInTrace::print(verbose, "zo22.xx: saveClose: library %s takes its technology from %s\n",
                               savedLibrary.toUtf8().constData(), technology.attachTo.toUtf8().constData());
    }
    return oanative::closeSave(owner, verbose, "zo22.xx: saveClose failed: %s\n", ok, target, collected, error,
                               [this] { abandon(); });
}
