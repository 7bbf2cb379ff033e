// The plug-in object's side of LoaderOwner: each call sends the object's own signal.
#pragma once

#include "loaders/LoaderOwner.h"

// A forward declaration is enough because only a reference is held here; the full class is needed
// only in the .cpp.
class oaNativePlugInMain;

// This adapter gives loaders the LoaderOwner interface without exposing the plug-in class. Every
// override is defined on top of one plug-in reference, and final stops further overriding.
class PlugInLoaderOwner final : public LoaderOwner
{
public:
    // The adapter keeps a reference, not a copy or an owner, so the plug-in object must outlive
    // it. explicit stops a plug-in from converting to an owner implicitly.
    explicit PlugInLoaderOwner(oaNativePlugInMain &plugin) : plugin(plugin) {}

    // These are the only two members whose results the loader reads back; all the others send data
    // one way.
    QString resolveLibraryDir(const QString &name, const QString &hint) override;
    bool cellExistsAnswer() const override;

    void clearLayerMap() override;
    void setLayerMap(int layer, const QString &name) override;
    void disableLayer(int layer) override;
    void enableLayer(int layer) override;
    void setLayerName(int layer, const QString &name) override;
    void removeTechnologyLayer() override;
    // Conductor and via layers differ only in the via's extra lastWidth.
    void technologyLayerConductor(int layerNum, const QString &layerName, int count, int width, int space) override;
    void technologyLayerVia(int layerNum, const QString &layerName, int count, int width, int space,
                            int lastWidth) override;
    void reportError(const QString &text, int level, const QString &detail) override;
    void setUnits(double userUnits, double metersPerUnit) override;
    void addCell(const QString &cellname) override;
    void addCellData(const QString &name, const QString &value) override;
    void addCellNumData(int code, const QString &text) override;
    // Layout geometry identifies its target by layer and datatype numbers.
    void addBox(int left, int bottom, int width, int height, int layer, int datatype) override;
    void addPath(const QPolygon &pa, int layer, int datatype, int width, int caps, int bExt, int eExt) override;
    void addPolygon(const QPolygon &pa, int layer, int datatype) override;
    void addText(const QString &text, const QPoint &pos, int height, int layer, int datatype, int alignment,
                 const QString &trans) override;
    void addCellRef(const QString &cell, const QPoint &pos, const QString &trans, const QString &devicename) override;
    void addCellRefArray(const QString &cell, const QPoint &pos, int sx, int sy, int nx, int ny, const QString &trans,
                         const QString &devicename) override;
    void addPin(const QString &name) override;
    void existCell(const QString &cellname) override;
    void endCell() override;
    // These are the second overloads of addPolygon and addText; a color string in place of layer
    // and datatype is what selects them.
    void addPolygon(const QPolygon &pa, const QString &color) override;
    void addPolyline(const QPolygon &pa, const QString &color) override;
    void addPort(const QPoint &pos, const QString &name) override;
    void addText(const QPoint &pos, const QString &color, const QString &text, int rotation, int height) override;
    void addCircle(const QPoint &p1, const QPoint &p2, const QString &color) override;
    void addRect(const QPoint &p1, const QPoint &p2, const QString &color) override;
    void addArc(const QPolygon &pa, const QString &color) override;
    void addWireLabel(const QPoint &pos, const QString &name, const QPoint &offset) override;
    void addWire(const QPolygon &pa, const QString &net) override;
    void addBus(const QPolygon &pa) override;
    void addWireDot(const QPoint &pos) override;
    void addGround(const QPoint &pos) override;
    void addPlacement(const QString &component, const QString &library, const QPoint &pos,
                      const QString &trans) override;
    void upgradeToVectorPlacement(int start, int stop) override;
    void setVectorPlacementConnection(const QString &port, const QString &net) override;
    void setDataString(const QString &key, const QString &value) override;
    // The comp* members are separate names, not overloads, so component drawing reaches different
    // host signals than the drawing above.
    void compPolygon(const QPolygon &pa, const QString &color) override;
    void compPolyline(const QPolygon &pa, const QString &color) override;
    void compPort(const QPoint &pos, const QString &name, const QString &type) override;
    void compText(const QPoint &pos, const QString &color, const QString &text, int height) override;
    void compCircle(const QPoint &p1, const QPoint &p2, const QString &color) override;
    void compRect(const QPoint &p1, const QPoint &p2, const QString &color) override;
    void compOffset(const QPoint &offset) override;
    void compSetGlobal(bool global) override;
    // Netlist devices pass their connections, node numbers and parameters as separate lists.
    void netlistAddNode(const QString &name, int nodeCount, bool external) override;
    void netlistAddDevice(const QString &devicename, const QString &cellname, const QStringList &connections,
                          const QList<int> &toNode, const QStringList &parameter,
                          const QStringList &parameterValue) override;
    void compData(const QString &data, int type) override;
    void addProperty(const QString &name, const QString &value) override;
    void prBoundary(const QPolygon &boundary) override;
    // As everywhere in this class, override makes any signature change in LoaderOwner a compile
    // error here rather than a silent new function.
    void pcellPluginMissing(const QString &cacheCellName, const QString &displayCellName, const QString &evaluatorName,
                            const QString &libName, const QString &viewName, const QString &libPath,
                            const QStringList &parameter, const QStringList &parameterValue,
                            const QStringList &parameterType) override;

private:
    // Bound once in the constructor; a reference member also makes the class non-assignable.
    oaNativePlugInMain &plugin;
};
