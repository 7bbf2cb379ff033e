// Save operations: begin a save, forward every collected item to the active saver, close it.
#include "oaNativePlugInMain.h"

void oaNativePlugInMain::saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                                    QStringList terminals)
{
    const QString dir = resolveLibraryDir(lib, QString());
    if (dir.isEmpty()) {
        trace("zo22.xx: saveLayout: unknown library %s\n", lib.toUtf8().constData());
        return;
    }
    layoutSaver.verbose = verbose;
    placementCounts.clear();
    layoutSaver.saveLayout(lib, cell, view, dir, withNets, nets, terminals);
}

void oaNativePlugInMain::saveSchematic(QString lib, QString cell, QString view)
{
    const QString dir = resolveLibraryDir(lib, QString());
    if (dir.isEmpty()) {
        trace("zo22.xx: saveSchematic: unknown library %s\n", lib.toUtf8().constData());
        return;
    }
    schematicSaver.verbose = verbose;
    schematicSaver.mode = saveMode;
    placementCounts.clear();
    schematicSaver.saveSchematic(lib, cell, view, dir);
}

void oaNativePlugInMain::saveSymbol(QString lib, QString cell, QString view)
{
    const QString dir = resolveLibraryDir(lib, QString());
    if (dir.isEmpty()) {
        trace("zo22.xx: saveSymbol: unknown library %s\n", lib.toUtf8().constData());
        return;
    }
    schematicSaver.verbose = verbose;
    schematicSaver.mode = saveMode;
    placementCounts.clear();
    schematicSaver.saveSymbol(lib, cell, view, dir);
}

// Layout collectors: the pin name and parameters are not part of the stored layout.
void oaNativePlugInMain::saveBox(QRect box, int layer, int datatype, QString)
{
    layoutSaver.saveBox(box, layer, datatype);
}

void oaNativePlugInMain::savePolygon(int layer, int datatype, QPolygon points, QString)
{
    layoutSaver.savePolygon(points, layer, datatype);
}

void oaNativePlugInMain::savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString)
{
    layoutSaver.savePath(points, width, layer, datatype, pathType);
}

void oaNativePlugInMain::saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                                  int height)
{
    layoutSaver.saveText(layer, datatype, text, pos, alignment, trans, height);
}

void oaNativePlugInMain::saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                 QString devicename, QStringList, QStringList, QStringList, QStringList)
{
    layoutSaver.saveVia(lib, cell, view, pos, trans, devicename);
}

void oaNativePlugInMain::saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                          QString name, QStringList, QStringList, int sx, int sy, int nx, int ny)
{
    layoutSaver.saveCellrefArray(lib, cell, view, pos, trans, name, sx, sy, nx, ny);
}

void oaNativePlugInMain::saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                                               QString devicename, QStringList, QStringList, QStringList ports,
                                               QStringList nets)
{
    const qint32 count = placementCounts.value(devicename, 0);
    placementCounts.insert(devicename, count + 1);
    if (schematicSaver.active) {
        schematicSaver.collect("saveVectorInstance", {lib, cell, view, devicename, pos, trans, count, count});
        for (qsizetype i = 0; i < ports.size() && i < nets.size(); ++i)
            schematicSaver.collect("saveVectorPlacementConnection", {ports[i], nets[i]});
    } else if (layoutSaver.active) {
        layoutSaver.saveCellrefMultiplier(lib, cell, view, pos, trans, devicename, count);
    } else {
        trace("zo22.xx: %s not implemented\n", "saveCellrefMultiplier");
    }
}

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
    if (layoutSaver.active)
        layoutSaver.savePrBoundary(boundary);
    else
        trace("zo22.xx: %s not implemented\n", "savePrBoundary");
}

// Schematic and symbol collectors: one item each, in the operation's argument order.
void oaNativePlugInMain::saveColorPolygon(QPolygon points, QString color)
{
    schematicSaver.collect("saveColorPolygon", {points, color});
}
void oaNativePlugInMain::saveColorText(QString text, QPoint pos, QString color, int rotation, int height)
{
    schematicSaver.collect("saveColorText", {text, pos, color, rotation, height});
}
void oaNativePlugInMain::saveNet(int id, QString name, int kind) { schematicSaver.collect("saveNet", {id, name, kind}); }
void oaNativePlugInMain::saveWire(QPolygon points, int net) { schematicSaver.collect("saveWire", {points, net}); }
void oaNativePlugInMain::saveBus(QPolygon points, QString netName)
{
    schematicSaver.collect("saveBus", {points, netName});
}
void oaNativePlugInMain::saveWireDot(QPoint pos, int net) { schematicSaver.collect("saveWireDot", {pos, net}); }
void oaNativePlugInMain::saveWireLabel(QString name, QPoint pos, QPoint offset, int net, int height)
{
    schematicSaver.collect("saveWireLabel", {name, pos, offset, net, height});
}
void oaNativePlugInMain::saveColorRect(int x1, int y1, int x2, int y2, QString color)
{
    schematicSaver.collect("saveColorRect", {x1, y1, x2, y2, color});
}
void oaNativePlugInMain::saveColorEllipse(int x1, int y1, int x2, int y2, QString color)
{
    schematicSaver.collect("saveColorEllipse", {x1, y1, x2, y2, color});
}
void oaNativePlugInMain::saveColorLine(QPolygon points, QString color)
{
    schematicSaver.collect("saveColorLine", {points, color});
}
void oaNativePlugInMain::saveEvalText(QString text, QPoint pos, QStringList)
{
    schematicSaver.collect("saveEvalText", {text, pos});
}
void oaNativePlugInMain::savePinInstance(int net, QPoint pos, bool onNet, QString name, QString type)
{
    schematicSaver.collect("savePinInstance", {net, pos, onNet, name, type});
}
void oaNativePlugInMain::saveTermText(QString text, QPoint pos, QString type)
{
    schematicSaver.collect("saveTermText", {text, pos, type});
}
void oaNativePlugInMain::saveGlobalNet(QString name) { schematicSaver.collect("saveGlobalNet", {name}); }
void oaNativePlugInMain::saveTermPolygonLabel(QPolygon points, QString name, QString type)
{
    schematicSaver.collect("saveTermPolygonLabel", {points, name, type});
}
void oaNativePlugInMain::saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type)
{
    schematicSaver.collect("saveTermRectLabel", {x1, y1, x2, y2, name, type});
}
void oaNativePlugInMain::busport(QString name, QPoint pos, bool flag, QString type, QString text)
{
    schematicSaver.collect("busport", {name, pos, flag, type, text});
}
void oaNativePlugInMain::saveNetDot(int net, QPoint pos) { schematicSaver.collect("saveNetDot", {net, pos}); }
void oaNativePlugInMain::saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                                      QString trans)
{
    schematicSaver.collect("saveInstance", {lib, cell, view, name, pos, trans});
}
void oaNativePlugInMain::saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                                            QString trans, int start, int stop)
{
    schematicSaver.collect("saveVectorInstance", {lib, cell, view, name, pos, trans, start, stop});
}
void oaNativePlugInMain::saveStringProperty(QString name, QString value)
{
    schematicSaver.collect("saveStringProperty", {name, value});
}
void oaNativePlugInMain::saveIntProperty(QString name, int value)
{
    schematicSaver.collect("saveIntProperty", {name, value});
}
void oaNativePlugInMain::saveDoubleProperty(QString name, double value)
{
    schematicSaver.collect("saveDoubleProperty", {name, value});
}
void oaNativePlugInMain::saveBoolProperty(QString name, bool value)
{
    schematicSaver.collect("saveBoolProperty", {name, value});
}
void oaNativePlugInMain::savePointProperty(QString name, QPoint value)
{
    schematicSaver.collect("savePointProperty", {name, value});
}
void oaNativePlugInMain::savePlacementConnection(int net, QString)
{
    schematicSaver.collect("savePlacementConnection", {net});
}
void oaNativePlugInMain::saveVectorPlacementConnection(QString port, QString net)
{
    schematicSaver.collect("saveVectorPlacementConnection", {port, net});
}
void oaNativePlugInMain::saveDesignStringProperty(QString name, QString value)
{
    schematicSaver.collect("saveDesignStringProperty", {name, value});
}
void oaNativePlugInMain::saveDesignIntProperty(QString name, int value)
{
    schematicSaver.collect("saveDesignIntProperty", {name, value});
}
