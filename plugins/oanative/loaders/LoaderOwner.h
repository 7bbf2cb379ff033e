// The plug-in object as its loaders and savers see it: the host's signals they send, the host's
// answer to the last existCell, and where a library lies. The loaders and savers depend on this, not
// on the plug-in object, so that the object can hold them.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

// An abstract interface: every member is pure virtual, so an implementer has to define each of
// them. Loaders and savers call only through this interface. The signal calls carry no result back
// to the caller. The one answer the host gives, whether a cell exists, comes back through
// cellExistsAnswer after existCell has been called.
class LoaderOwner
{
public:
    // The directory of the named library (registered with the plug-in as it is found); empty when
    // there is none.
    virtual QString resolveLibraryDir(const QString &name, const QString &hint) = 0;
    // The host's answer to the existCell sent last.
    virtual bool cellExistsAnswer() const = 0;

    // The plug-in object's signals of the same names and arguments, each sent as it is called.
    virtual void clearLayerMap() = 0;
    virtual void setLayerMap(int layer, const QString &name) = 0;
    virtual void disableLayer(int layer) = 0;
    virtual void enableLayer(int layer) = 0;
    virtual void setLayerName(int layer, const QString &name) = 0;
    virtual void removeTechnologyLayer() = 0;
    virtual void technologyLayerConductor(int layerNum, const QString &layerName, int count, int width, int space) = 0;
    virtual void technologyLayerVia(int layerNum, const QString &layerName, int count, int width, int space,
                                    int lastWidth) = 0;
    virtual void reportError(const QString &text, int level, const QString &detail) = 0;
    virtual void setUnits(double userUnits, double metersPerUnit) = 0;
    // addCell begins the cell that the shapes, references, pins and data sent after it belong to,
    // up to endCell. A master's addCellData entries are sent right after addCell, before its
    // contents.
    virtual void addCell(const QString &cellname) = 0;
    virtual void addCellData(const QString &name, const QString &value) = 0;
    virtual void addCellNumData(int code, const QString &text) = 0;
    // The layer/datatype forms address layout layers by number, as the layer map numbers them. The
    // colour-string overloads further down address drawing colours instead, so the two families of
    // overloads must not be mixed up by argument type.
    virtual void addBox(int left, int bottom, int width, int height, int layer, int datatype) = 0;
    virtual void addPath(const QPolygon &pa, int layer, int datatype, int width, int caps, int bExt, int eExt) = 0;
    virtual void addPolygon(const QPolygon &pa, int layer, int datatype) = 0;
    virtual void addText(const QString &text, const QPoint &pos, int height, int layer, int datatype, int alignment,
                         const QString &trans) = 0;
    // devicename names the placed instance. The array form places nx by ny copies at steps sx and
    // sy; a loader may instead expand an array into single addCellRef calls.
    virtual void addCellRef(const QString &cell, const QPoint &pos, const QString &trans,
                            const QString &devicename) = 0;
    virtual void addCellRefArray(const QString &cell, const QPoint &pos, int sx, int sy, int nx, int ny,
                                 const QString &trans, const QString &devicename) = 0;
    virtual void addPin(const QString &name) = 0;
    // Sent before a master is loaded, so the host can say whether it already has that cell. The
    // reply is read through cellExistsAnswer.
    virtual void existCell(const QString &cellname) = 0;
    virtual void endCell() = 0;
    virtual void addPolygon(const QPolygon &pa, const QString &color) = 0;
    virtual void addPolyline(const QPolygon &pa, const QString &color) = 0;
    virtual void addPort(const QPoint &pos, const QString &name) = 0;
    virtual void addText(const QPoint &pos, const QString &color, const QString &text, int rotation, int height) = 0;
    virtual void addCircle(const QPoint &p1, const QPoint &p2, const QString &color) = 0;
    virtual void addRect(const QPoint &p1, const QPoint &p2, const QString &color) = 0;
    virtual void addArc(const QPolygon &pa, const QString &color) = 0;
    virtual void addWireLabel(const QPoint &pos, const QString &name, const QPoint &offset) = 0;
    virtual void addWire(const QPolygon &pa, const QString &net) = 0;
    virtual void addBus(const QPolygon &pa) = 0;
    virtual void addWireDot(const QPoint &pos) = 0;
    virtual void addGround(const QPoint &pos) = 0;
    virtual void addPlacement(const QString &component, const QString &library, const QPoint &pos,
                              const QString &trans) = 0;
    virtual void upgradeToVectorPlacement(int start, int stop) = 0;
    virtual void setVectorPlacementConnection(const QString &port, const QString &net) = 0;
    virtual void setDataString(const QString &key, const QString &value) = 0;
    virtual void compPolygon(const QPolygon &pa, const QString &color) = 0;
    virtual void compPolyline(const QPolygon &pa, const QString &color) = 0;
    virtual void compPort(const QPoint &pos, const QString &name, const QString &type) = 0;
    virtual void compText(const QPoint &pos, const QString &color, const QString &text, int height) = 0;
    virtual void compCircle(const QPoint &p1, const QPoint &p2, const QString &color) = 0;
    virtual void compRect(const QPoint &p1, const QPoint &p2, const QString &color) = 0;
    virtual void compOffset(const QPoint &offset) = 0;
    virtual void compSetGlobal(bool global) = 0;
    virtual void netlistAddNode(const QString &name, int nodeCount, bool external) = 0;
    virtual void netlistAddDevice(const QString &devicename, const QString &cellname, const QStringList &connections,
                                  const QList<int> &toNode, const QStringList &parameter,
                                  const QStringList &parameterValue) = 0;
    virtual void compData(const QString &data, int type) = 0;
    virtual void addProperty(const QString &name, const QString &value) = 0;
    virtual void prBoundary(const QPolygon &boundary) = 0;
    // Sent for a parameterised variant whose evaluator cannot run here, together with existCell.
    // The three parameter lists run in parallel, one entry per parameter.
    virtual void pcellPluginMissing(const QString &cacheCellName, const QString &displayCellName,
                                    const QString &evaluatorName, const QString &libName, const QString &viewName,
                                    const QString &libPath, const QStringList &parameter,
                                    const QStringList &parameterValue, const QStringList &parameterType) = 0;

protected:
    // Protected and non-virtual: the object cannot be deleted through a LoaderOwner pointer, so
    // loaders holding one never own the plug-in object.
    ~LoaderOwner() = default;
};
