// The plug-in object's side of LoaderOwner: each call sends the object's own signal.
#include "PlugInLoaderOwner.h"

#include "oaNativePlugInMain.h"

// One of the two calls that return an answer to the loader. It asks the plug-in itself to resolve
// name with hint, so loaders see the same directories as the plug-in's load operations.
QString PlugInLoaderOwner::resolveLibraryDir(const QString &name, const QString &hint)
{
    return plugin.resolveLibraryDir(name, hint);
}

// Like resolveLibraryDir, this returns the plug-in's own answer rather than emitting anything.
bool PlugInLoaderOwner::cellExistsAnswer() const { return plugin.cellExistsAnswer(); }

// Every method from here on returns nothing and passes its arguments in the order received.
// Whether the host handles them at once or later depends on how it connected to these signals.
void PlugInLoaderOwner::clearLayerMap() { emit plugin.clearLayerMap(); }
void PlugInLoaderOwner::setLayerMap(int layer, const QString &name) { emit plugin.setLayerMap(layer, name); }
void PlugInLoaderOwner::disableLayer(int layer) { emit plugin.disableLayer(layer); }
void PlugInLoaderOwner::enableLayer(int layer) { emit plugin.enableLayer(layer); }
void PlugInLoaderOwner::setLayerName(int layer, const QString &name) { emit plugin.setLayerName(layer, name); }
void PlugInLoaderOwner::removeTechnologyLayer() { emit plugin.removeTechnologyLayer(); }
void PlugInLoaderOwner::technologyLayerConductor(int layerNum, const QString &layerName, int count, int width,
                                                 int space)
{
    emit plugin.technologyLayerConductor(layerNum, layerName, count, width, space);
}
void PlugInLoaderOwner::technologyLayerVia(int layerNum, const QString &layerName, int count, int width, int space,
                                           int lastWidth)
{
    emit plugin.technologyLayerVia(layerNum, layerName, count, width, space, lastWidth);
}
// Loaders report through the same reportError signal that runLoad and writeLibraryDir use, so the
// host sees one stream of messages.
void PlugInLoaderOwner::reportError(const QString &text, int level, const QString &detail)
{
    emit plugin.reportError(text, level, detail);
}
void PlugInLoaderOwner::setUnits(double userUnits, double metersPerUnit)
{
    emit plugin.setUnits(userUnits, metersPerUnit);
}
void PlugInLoaderOwner::addCell(const QString &cellname) { emit plugin.addCell(cellname); }
void PlugInLoaderOwner::addCellData(const QString &name, const QString &value) { emit plugin.addCellData(name, value); }
void PlugInLoaderOwner::addCellNumData(int code, const QString &text) { emit plugin.addCellNumData(code, text); }
// The four numbers are forwarded untouched in the order left, bottom, width, height.
void PlugInLoaderOwner::addBox(int left, int bottom, int width, int height, int layer, int datatype)
{
    emit plugin.addBox(left, bottom, width, height, layer, datatype);
}
// The path end style and extensions are forwarded as plain ints with no checking.
void PlugInLoaderOwner::addPath(const QPolygon &pa, int layer, int datatype, int width, int caps, int bExt, int eExt)
{
    emit plugin.addPath(pa, layer, datatype, width, caps, bExt, eExt);
}
// This layer-and-datatype addPolygon is the layout form. The overload taking a color further down
// feeds schematics, and overload resolution alone picks between them.
void PlugInLoaderOwner::addPolygon(const QPolygon &pa, int layer, int datatype)
{
    emit plugin.addPolygon(pa, layer, datatype);
}
// This is layout text, with trans and alignment forwarded as given. The schematic addText below
// takes a color and a rotation instead.
void PlugInLoaderOwner::addText(const QString &text, const QPoint &pos, int height, int layer, int datatype,
                                int alignment, const QString &trans)
{
    emit plugin.addText(text, pos, height, layer, datatype, alignment, trans);
}
void PlugInLoaderOwner::addCellRef(const QString &cell, const QPoint &pos, const QString &trans,
                                   const QString &devicename)
{
    emit plugin.addCellRef(cell, pos, trans, devicename);
}
void PlugInLoaderOwner::addCellRefArray(const QString &cell, const QPoint &pos, int sx, int sy, int nx, int ny,
                                        const QString &trans, const QString &devicename)
{
    emit plugin.addCellRefArray(cell, pos, sx, sy, nx, ny, trans, devicename);
}
void PlugInLoaderOwner::addPin(const QString &name) { emit plugin.addPin(name); }
void PlugInLoaderOwner::existCell(const QString &cellname) { emit plugin.existCell(cellname); }
void PlugInLoaderOwner::endCell() { emit plugin.endCell(); }
// Schematic drawing calls carry a color string instead of a layer and datatype.
void PlugInLoaderOwner::addPolygon(const QPolygon &pa, const QString &color) { emit plugin.addPolygon(pa, color); }
void PlugInLoaderOwner::addPolyline(const QPolygon &pa, const QString &color) { emit plugin.addPolyline(pa, color); }
void PlugInLoaderOwner::addPort(const QPoint &pos, const QString &name) { emit plugin.addPort(pos, name); }
void PlugInLoaderOwner::addText(const QPoint &pos, const QString &color, const QString &text, int rotation, int height)
{
    emit plugin.addText(pos, color, text, rotation, height);
}
// Circles and rectangles are sent as two points each, exactly as the loader gives them.
void PlugInLoaderOwner::addCircle(const QPoint &p1, const QPoint &p2, const QString &color)
{
    emit plugin.addCircle(p1, p2, color);
}
void PlugInLoaderOwner::addRect(const QPoint &p1, const QPoint &p2, const QString &color)
{
    emit plugin.addRect(p1, p2, color);
}
void PlugInLoaderOwner::addArc(const QPolygon &pa, const QString &color) { emit plugin.addArc(pa, color); }
void PlugInLoaderOwner::addWireLabel(const QPoint &pos, const QString &name, const QPoint &offset)
{
    emit plugin.addWireLabel(pos, name, offset);
}
void PlugInLoaderOwner::addWire(const QPolygon &pa, const QString &net) { emit plugin.addWire(pa, net); }
void PlugInLoaderOwner::addBus(const QPolygon &pa) { emit plugin.addBus(pa); }
void PlugInLoaderOwner::addWireDot(const QPoint &pos) { emit plugin.addWireDot(pos); }
void PlugInLoaderOwner::addGround(const QPoint &pos) { emit plugin.addGround(pos); }
void PlugInLoaderOwner::addPlacement(const QString &component, const QString &library, const QPoint &pos,
                                     const QString &trans)
{
    emit plugin.addPlacement(component, library, pos, trans);
}
// upgradeToVectorPlacement and setVectorPlacementConnection are separate signals, so the host gets
// them in the order the loader makes the calls.
void PlugInLoaderOwner::upgradeToVectorPlacement(int start, int stop)
{
    emit plugin.upgradeToVectorPlacement(start, stop);
}
void PlugInLoaderOwner::setVectorPlacementConnection(const QString &port, const QString &net)
{
    emit plugin.setVectorPlacementConnection(port, net);
}
void PlugInLoaderOwner::setDataString(const QString &key, const QString &value)
{
    emit plugin.setDataString(key, value);
}
// The comp* group mirrors the schematic drawing calls under separate signal names. compPort adds a
// type, and compText has no rotation.
void PlugInLoaderOwner::compPolygon(const QPolygon &pa, const QString &color) { emit plugin.compPolygon(pa, color); }
void PlugInLoaderOwner::compPolyline(const QPolygon &pa, const QString &color) { emit plugin.compPolyline(pa, color); }
void PlugInLoaderOwner::compPort(const QPoint &pos, const QString &name, const QString &type)
{
    emit plugin.compPort(pos, name, type);
}
void PlugInLoaderOwner::compText(const QPoint &pos, const QString &color, const QString &text, int height)
{
    emit plugin.compText(pos, color, text, height);
}
void PlugInLoaderOwner::compCircle(const QPoint &p1, const QPoint &p2, const QString &color)
{
    emit plugin.compCircle(p1, p2, color);
}
void PlugInLoaderOwner::compRect(const QPoint &p1, const QPoint &p2, const QString &color)
{
    emit plugin.compRect(p1, p2, color);
}
void PlugInLoaderOwner::compOffset(const QPoint &offset) { emit plugin.compOffset(offset); }
void PlugInLoaderOwner::compSetGlobal(bool global) { emit plugin.compSetGlobal(global); }
// Nodes carry a count and an external flag. Devices below pass connections, toNode, parameter and
// parameterValue as separate lists forwarded unchanged; nothing here pairs them or checks their
// lengths.
void PlugInLoaderOwner::netlistAddNode(const QString &name, int nodeCount, bool external)
{
    emit plugin.netlistAddNode(name, nodeCount, external);
}
void PlugInLoaderOwner::netlistAddDevice(const QString &devicename, const QString &cellname,
                                         const QStringList &connections, const QList<int> &toNode,
                                         const QStringList &parameter, const QStringList &parameterValue)
{
    emit plugin.netlistAddDevice(devicename, cellname, connections, toNode, parameter, parameterValue);
}
void PlugInLoaderOwner::compData(const QString &data, int type) { emit plugin.compData(data, type); }
void PlugInLoaderOwner::addProperty(const QString &name, const QString &value) { emit plugin.addProperty(name, value); }
void PlugInLoaderOwner::prBoundary(const QPolygon &boundary) { emit plugin.prBoundary(boundary); }
// Most arguments here are QStrings or QStringLists, so the compiler cannot catch a swapped pair;
// the order must match the signal's declaration.
void PlugInLoaderOwner::pcellPluginMissing(const QString &cacheCellName, const QString &displayCellName,
                                           const QString &evaluatorName, const QString &libName,
                                           const QString &viewName, const QString &libPath,
                                           const QStringList &parameter, const QStringList &parameterValue,
                                           const QStringList &parameterType)
{
    emit plugin.pcellPluginMissing(cacheCellName, displayCellName, evaluatorName, libName, viewName, libPath, parameter,
                                   parameterValue, parameterType);
}
