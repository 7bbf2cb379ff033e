// Save operations: begin a save, forward every collected item to the active saver, close it.
#include "oaNativePlugInMain.h"

#include <oaLibraries/LibraryDirs.h>

// Begins a layout save. Earlier saves are dropped first, so even an early return below leaves both
// savers inactive and later collector calls have nowhere to land. The host's names are turned into
// the stored lib, cell and view before the directory is checked.
void oaNativePlugInMain::saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                                    QStringList terminals)
{
    abandonSaves();
    const CellViewName named = hostCellView(lib, cell, view);
    // An empty dir means writeLibraryDir has already reported the failure, so returning silently
    // is enough.
    const QString dir = writeLibraryDir("saveLayout", named.lib);
    if (dir.isEmpty())
        return;
    layoutSaver.verbose = verbose;
    // The save records the technology library that the last layout load mapped, taken from the
    // shared layoutLoader.
    layoutSaver.sessionTechnology = layoutLoader.mappedTechnologyLibrary();
    // This restarts the per-device counters that saveCellrefMultiplier uses, so indices begin at 0
    // in each saved view.
    placementCounts.clear();
    if (!layoutSaver.saveLayout(named.lib, named.cell, named.view, dir, withNets, nets, terminals))
        abandonSaves();
}

void oaNativePlugInMain::saveSchematic(QString lib, QString cell, QString view)
{
    abandonSaves();
    const CellViewName named = hostCellView(lib, cell, view);
    const QString dir = writeLibraryDir("saveSchematic", named.lib);
    if (dir.isEmpty())
        return;
    schematicSaver.verbose = verbose;
    // Schematic and symbol saves share schematicSaver and its mode; saveSymbol differs only in the
    // saver call it makes.
    schematicSaver.mode = saveMode;
    placementCounts.clear();
    if (!schematicSaver.saveSchematic(named.lib, named.cell, named.view, dir))
        abandonSaves();
}

void oaNativePlugInMain::saveSymbol(QString lib, QString cell, QString view)
{
    abandonSaves();
    const CellViewName named = hostCellView(lib, cell, view);
    const QString dir = writeLibraryDir("saveSymbol", named.lib);
    if (dir.isEmpty())
        return;
    schematicSaver.verbose = verbose;
    schematicSaver.mode = saveMode;
    placementCounts.clear();
    if (!schematicSaver.saveSymbol(named.lib, named.cell, named.view, dir))
        abandonSaves();
}

CellViewName oaNativePlugInMain::hostCellView(const QString &lib, const QString &cell, const QString &view)
{
    // Resolution goes through the layoutLoader's host-name table, the same table that loadCell
    // hands to the pcell placeholder step.
    return layoutLoader.hostNames().resolve(lib, cell, view);
}

QString oaNativePlugInMain::writeLibraryDir(const char *operation, const QString &lib)
{
    const QString dir = resolveLibraryDir(lib, QString());
    // Only a directory that passes isLibraryDir is returned, so a name that resolves to a failing
    // directory is refused as well.
    if (OaLibFs::isLibraryDir(dir))
        return dir;
    // operation only labels this trace line; the user sees the two messages below.
    trace("zo22.xx: %s: unknown library %s\n", operation, lib.toUtf8().constData());
    // Said, not dropped: a typo in a library name would lose the user's work, and a definition of a
    // directory that is no library would take it where no listing shows it.
    emit reportError(tr("Aborted."), 0, QString());
    // An empty dir means the name is unknown, as in "library mylib is not in lib.defs". A
    // non-empty dir also names the directory that failed the check.
    emit reportError(dir.isEmpty() ? tr("library %1 is not in lib.defs").arg(lib)
                                   : tr("library %1 is not a valid OpenAccess library: %2").arg(lib, dir),
                     1, QString());
    return QString();
}

// Layout collectors: a figure named after a pin of the save is that pin's figure; the parameters are
// not part of the stored layout.
void oaNativePlugInMain::saveBox(QRect box, int layer, int datatype, QString pin)
{
    layoutSaver.saveBox(box, layer, datatype, pin);
}

void oaNativePlugInMain::savePolygon(int layer, int datatype, QPolygon points, QString pin)
{
    // The host passes layer and datatype before the points, but the saver takes the points first.
    layoutSaver.savePolygon(points, layer, datatype, pin);
}

void oaNativePlugInMain::savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString pin)
{
    layoutSaver.savePath(points, width, layer, datatype, pathType, pin);
}

void oaNativePlugInMain::saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                                  int height)
{
    layoutSaver.saveText(layer, datatype, text, pos, alignment, trans, height);
}

// Placements name their master as the host holds it: a host cell name this plug-in gave places the
// cell view it stands for.
void oaNativePlugInMain::saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                 QString devicename, QStringList paramNames, QStringList paramValues, QStringList,
                                 QStringList)
{
    // No library is the form of a standard via: the name is its definition's, not a cell's.
    const CellViewName master = lib.isEmpty() ? CellViewName{lib, cell, view} : hostCellView(lib, cell, view);
    // The host's last two lists are unnamed and dropped, so a via is stored with its parameters
    // only.
    layoutSaver.saveVia(master.lib, master.cell, master.view, pos, trans, devicename, paramNames, paramValues);
}

void oaNativePlugInMain::saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                          QString name, QStringList paramNames, QStringList paramValues, int sx,
                                          int sy, int nx, int ny)
{
    // Arrays always go through hostCellView; only saveVia keeps an empty library as given.
    const CellViewName master = hostCellView(lib, cell, view);
    layoutSaver.saveCellrefArray(master.lib, master.cell, master.view, pos, trans, name, paramNames, paramValues, sx,
                                 sy, nx, ny);
}

void oaNativePlugInMain::saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                               QString devicename, QStringList paramNames, QStringList paramValues,
                                               QStringList ports, QStringList nets)
{
    // Each device name counts its own placements: the first "I1" gets 0 and stores 1, and the next
    // gets 1. The count advances even when no saver is active.
    const qint32 count = placementCounts.value(devicename, 0);
    placementCounts.insert(devicename, count + 1);
    const CellViewName master = hostCellView(lib, cell, view);
    // An active schematic save takes precedence over an active layout save. A schematic gets the
    // count as both start and stop.
    if (schematicSaver.active) {
        schematicSaver.saveVectorInstance(master.lib, master.cell, master.view, devicename, pos, trans, count, count);
        // Ports and nets are paired by position up to the shorter list, so three ports and two
        // nets give two connections.
        for (qsizetype i = 0; i < ports.size() && i < nets.size(); ++i)
            schematicSaver.saveVectorPlacementConnection(ports[i], nets[i]);
    } else if (layoutSaver.active) {
        layoutSaver.saveCellrefMultiplier(master.lib, master.cell, master.view, pos, trans, devicename, paramNames,
                                          paramValues, count);
    } else {
        trace("zo22.xx: %s not implemented\n", "saveCellrefMultiplier");
    }
}

void oaNativePlugInMain::abandonSaves()
{
    // Every begin, and a begin that failed once more, leaves no earlier save collecting: what follows
    // belongs to the new view, and closing would write it into the earlier one (a save the host left
    // unclosed, of the same kind or the other).
    layoutSaver.abandon();
    schematicSaver.abandon();
}

// Closes at most one save, checking layout first, which is the reverse of the order in
// saveCellrefMultiplier.
void oaNativePlugInMain::saveClose()
{
    if (layoutSaver.active)
        layoutSaver.saveClose();
    else if (schematicSaver.active)
        schematicSaver.saveClose();
    else
        trace("zo22.xx: %s not implemented\n", "saveClose");
}

void oaNativePlugInMain::savePrBoundary(QPolygon boundary)
{
    // The boundary is taken only by an active layout save; otherwise it is just traced.
    if (layoutSaver.active)
        layoutSaver.savePrBoundary(boundary);
    else
        trace("zo22.xx: %s not implemented\n", "savePrBoundary");
}

// Schematic and symbol collectors: forwarded as they come; each saver ignores them while inactive.
void oaNativePlugInMain::saveColorPolygon(QPolygon points, QString color)
{
    schematicSaver.saveColorPolygon(points, color);
}
void oaNativePlugInMain::saveColorText(QString text, QPoint pos, QString color, int rotation, int height)
{
    schematicSaver.saveColorText(text, pos, color, rotation, height);
}
// Wires and wire dots refer to nets by the integer id also passed to saveNet, while saveBus names
// the net directly.
void oaNativePlugInMain::saveNet(int id, QString name, int kind) { schematicSaver.saveNet(id, name, kind); }
void oaNativePlugInMain::saveWire(QPolygon points, int net) { schematicSaver.saveWire(points, net); }
void oaNativePlugInMain::saveBus(QPolygon points, QString netName)
{
    schematicSaver.saveBus(points, netName);
}
void oaNativePlugInMain::saveWireDot(QPoint pos, int net) { schematicSaver.saveWireDot(pos, net); }
void oaNativePlugInMain::saveWireLabel(QString name, QPoint pos, QPoint offset, int net, int height)
{
    schematicSaver.saveWireLabel(name, pos, offset, net, height);
}
void oaNativePlugInMain::saveColorRect(int x1, int y1, int x2, int y2, QString color)
{
    schematicSaver.saveColorRect(x1, y1, x2, y2, color);
}
void oaNativePlugInMain::saveColorEllipse(int x1, int y1, int x2, int y2, QString color)
{
    schematicSaver.saveColorEllipse(x1, y1, x2, y2, color);
}
void oaNativePlugInMain::saveColorLine(QPolygon points, QString color)
{
    schematicSaver.saveColorLine(points, color);
}
void oaNativePlugInMain::saveEvalText(QString text, QPoint pos, QStringList)
{
    // The host's trailing list is unnamed and not forwarded.
    schematicSaver.saveEvalText(text, pos);
}
void oaNativePlugInMain::savePinInstance(int net, QPoint pos, bool onNet, QString name, QString type)
{
    schematicSaver.savePinInstance(net, pos, onNet, name, type);
}
void oaNativePlugInMain::saveTermText(QString text, QPoint pos, QString type)
{
    schematicSaver.saveTermText(text, pos, type);
}
void oaNativePlugInMain::saveGlobalNet(QString name) { schematicSaver.saveGlobalNet(name); }
void oaNativePlugInMain::saveTermPolygonLabel(QPolygon points, QString name, QString type)
{
    schematicSaver.saveTermPolygonLabel(points, name, type);
}
void oaNativePlugInMain::saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type)
{
    schematicSaver.saveTermRectLabel(x1, y1, x2, y2, name, type);
}
void oaNativePlugInMain::busport(QString name, QPoint pos, bool flag, QString type, QString text)
{
    schematicSaver.busport(name, pos, flag, type, text);
}
void oaNativePlugInMain::saveNetDot(int net, QPoint pos) { schematicSaver.saveNetDot(net, pos); }
void oaNativePlugInMain::saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                                      QString trans)
{
    // Schematic instances keep the host's lib, cell and view as given, with no hostCellView here,
    // unlike the layout placements and saveCellrefMultiplier.
    schematicSaver.saveInstance(lib, cell, view, name, pos, trans);
}
void oaNativePlugInMain::saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                                            QString trans, int start, int stop)
{
    schematicSaver.saveVectorInstance(lib, cell, view, name, pos, trans, start, stop);
}
void oaNativePlugInMain::saveStringProperty(QString name, QString value)
{
    // The property savers differ only in the value's type; the Design variants further down go to
    // separate saver calls.
    schematicSaver.saveStringProperty(name, value);
}
void oaNativePlugInMain::saveIntProperty(QString name, int value)
{
    schematicSaver.saveIntProperty(name, value);
}
void oaNativePlugInMain::saveDoubleProperty(QString name, double value)
{
    schematicSaver.saveDoubleProperty(name, value);
}
void oaNativePlugInMain::saveBoolProperty(QString name, bool value)
{
    schematicSaver.saveBoolProperty(name, value);
}
void oaNativePlugInMain::savePointProperty(QString name, QPoint value)
{
    schematicSaver.savePointProperty(name, value);
}
void oaNativePlugInMain::savePlacementConnection(int net, QString port)
{
    // A placement connection names the net by id, while the vector form names it by string with
    // the port first.
    schematicSaver.savePlacementConnection(net, port);
}
void oaNativePlugInMain::saveVectorPlacementConnection(QString port, QString net)
{
    schematicSaver.saveVectorPlacementConnection(port, net);
}
void oaNativePlugInMain::saveDesignStringProperty(QString name, QString value)
{
    schematicSaver.saveDesignStringProperty(name, value);
}
void oaNativePlugInMain::saveDesignIntProperty(QString name, int value)
{
    schematicSaver.saveDesignIntProperty(name, value);
}
