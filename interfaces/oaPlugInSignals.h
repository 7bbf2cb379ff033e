// The 59 signals every OpenAccess plug-in object declares, in index order, and their signatures.
// Both plug-in classes put OA_PLUGIN_CORE_SIGNALS under "signals:"; moc expands it like any
// declaration, so the two objects cannot drift apart.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

// Each line is one signal declaration. Its position is its index in kOaPlugInSignalSignatures, so
// an added, removed or moved signal needs the same change in that table and in
// kOaPlugInSignalCount. addPolygon and addText are each declared twice, once with layer and
// datatype numbers and once with a colour text. Their name alone therefore picks no single signal,
// and only the full parameter list tells them apart (index 18 against 25, 19 against 28). Every
// line but the last ends in a backslash, so a new final entry must add one to the line before it.
#define OA_PLUGIN_CORE_SIGNALS                                                                            \
    void clearLayerMap();                                                                                \
    void setLayerMap(int layer, QString name);                                                           \
    void disableLayer(int layer);                                                                        \
    void enableLayer(int layer);                                                                         \
    void setLayerName(int layer, QString name);                                                          \
    void removeTechnologyLayer();                                                                        \
    void technologyLayerConductor(int layerNum, QString layerName, int count, int width, int space);     \
    void technologyLayerVia(int layerNum, QString layerName, int count, int width, int space,            \
                            int lastWidth);                                                              \
    void reportError(QString text, int level, QString detail);                                           \
    void setUnits(double userUnits, double metersPerUnit);                                               \
    void setCurrentCell(QString cell);                                                                   \
    void addCell(QString cellname);                                                                      \
    void addCellData(QString name, QString value);                                                       \
    void addCellNumData(int code, QString text);                                                         \
    void addCellDataInt(QString name, int value);                                                        \
    void addCellDataFloat(QString name, float value);                                                    \
    void addBox(int left, int bottom, int width, int height, int layer, int datatype);                   \
    void addPath(QPolygon pa, int layer, int datatype, int width, int caps, int bExt, int eExt);         \
    void addPolygon(QPolygon pa, int layer, int datatype);                                               \
    void addText(QString text, QPoint pos, int height, int layer, int datatype, int alignment,           \
                 QString trans);                                                                         \
    void addCellRef(QString cell, QPoint pos, QString trans, QString devicename);                        \
    void addCellRefArray(QString cell, QPoint pos, int sx, int sy, int nx, int ny, QString trans,        \
                         QString devicename);                                                            \
    void addPin(QString name);                                                                           \
    void existCell(QString cellname);                                                                    \
    void endCell();                                                                                      \
    void addPolygon(QPolygon pa, QString color);                                                         \
    void addPolyline(QPolygon pa, QString color);                                                        \
    void addPort(QPoint pos, QString name);                                                              \
    void addText(QPoint pos, QString color, QString text, int rotation, int height);                     \
    void addCircle(QPoint p1, QPoint p2, QString color);                                                 \
    void addRect(QPoint p1, QPoint p2, QString color);                                                   \
    void addArc(QPolygon pa, QString color);                                                             \
    void addWireLabel(QPoint pos, QString name, QPoint offset);                                          \
    void addWire(QPolygon pa, QString net);                                                              \
    void addBus(QPolygon pa);                                                                            \
    void addWireDot(QPoint pos);                                                                         \
    void addGround(QPoint pos);                                                                          \
    void setGlobal(bool global);                                                                         \
    void addPlacement(QString component, QString library, QPoint pos, QString trans);                    \
    void upgradeToVectorPlacement(int start, int stop);                                                  \
    void setVectorPlacementConnection(QString port, QString net);                                        \
    void setDataString(QString key, QString value);                                                      \
    void setDataPoint(int type, QPoint point);                                                           \
    void setDataPointString(int type, QPoint point, QString text);                                       \
    void compPolygon(QPolygon pa, QString color);                                                        \
    void compPolyline(QPolygon pa, QString color);                                                       \
    void compPort(QPoint pos, QString name, QString type);                                               \
    void compText(QPoint pos, QString color, QString text, int height);                                  \
    void compCircle(QPoint p1, QPoint p2, QString color);                                                \
    void compRect(QPoint p1, QPoint p2, QString color);                                                  \
    void compOffset(QPoint offset);                                                                      \
    void compSetGlobal(bool global);                                                                     \
    void netlistAddNode(QString name, int nodeCount, bool external);                                     \
    void netlistAddDevice(QString devicename, QString cellname, QStringList connections,                 \
                          QList<int> toNode, QStringList parameter, QStringList parameterValue);         \
    void compData(QString data, int type);                                                               \
    void addProperty(QString name, QString value);                                                       \
    void netType(QString net, QString type);                                                             \
    void prBoundary(QPolygon boundary);                                                                  \
    void pcellPluginMissing(QString cacheCellName, QString displayCellName, QString evaluatorName,        \
                            QString libName, QString viewName, QString libPath, QStringList parameter,   \
                            QStringList parameterValue, QStringList parameterType);

// The normalised signatures of OA_PLUGIN_CORE_SIGNALS, by signal index.
inline constexpr int kOaPlugInSignalCount = 59;
// Each entry is the signal's declaration in Qt's normalised form: parameter names and blanks are
// dropped, so "setLayerMap(int layer, QString name)" becomes "setLayerMap(int,QString)", the form
// QMetaMethod::methodSignature reports. The array is sized by kOaPlugInSignalCount, so a sixtieth
// initialiser fails to compile. Too few initialisers compile anyway and leave the last slots as
// null pointers. The two addPolygon rows (18, 25) and the two addText rows (19, 28) differ only in
// their parameter lists.
inline constexpr const char *kOaPlugInSignalSignatures[kOaPlugInSignalCount] = {
    "clearLayerMap()", "setLayerMap(int,QString)", "disableLayer(int)", "enableLayer(int)",
    "setLayerName(int,QString)", "removeTechnologyLayer()",
    "technologyLayerConductor(int,QString,int,int,int)", "technologyLayerVia(int,QString,int,int,int,int)",
    "reportError(QString,int,QString)", "setUnits(double,double)", "setCurrentCell(QString)",
    "addCell(QString)", "addCellData(QString,QString)", "addCellNumData(int,QString)",
    "addCellDataInt(QString,int)", "addCellDataFloat(QString,float)", "addBox(int,int,int,int,int,int)",
    "addPath(QPolygon,int,int,int,int,int,int)", "addPolygon(QPolygon,int,int)",
    "addText(QString,QPoint,int,int,int,int,QString)", "addCellRef(QString,QPoint,QString,QString)",
    "addCellRefArray(QString,QPoint,int,int,int,int,QString,QString)", "addPin(QString)",
    "existCell(QString)", "endCell()", "addPolygon(QPolygon,QString)", "addPolyline(QPolygon,QString)",
    "addPort(QPoint,QString)", "addText(QPoint,QString,QString,int,int)", "addCircle(QPoint,QPoint,QString)",
    "addRect(QPoint,QPoint,QString)", "addArc(QPolygon,QString)", "addWireLabel(QPoint,QString,QPoint)",
    "addWire(QPolygon,QString)", "addBus(QPolygon)", "addWireDot(QPoint)", "addGround(QPoint)",
    "setGlobal(bool)", "addPlacement(QString,QString,QPoint,QString)", "upgradeToVectorPlacement(int,int)",
    "setVectorPlacementConnection(QString,QString)", "setDataString(QString,QString)",
    "setDataPoint(int,QPoint)", "setDataPointString(int,QPoint,QString)", "compPolygon(QPolygon,QString)",
    "compPolyline(QPolygon,QString)", "compPort(QPoint,QString,QString)", "compText(QPoint,QString,QString,int)",
    "compCircle(QPoint,QPoint,QString)", "compRect(QPoint,QPoint,QString)", "compOffset(QPoint)",
    "compSetGlobal(bool)", "netlistAddNode(QString,int,bool)",
    "netlistAddDevice(QString,QString,QStringList,QList<int>,QStringList,QStringList)", "compData(QString,int)",
    "addProperty(QString,QString)", "netType(QString,QString)", "prBoundary(QPolygon)",
    "pcellPluginMissing(QString,QString,QString,QString,QString,QString,QStringList,QStringList,QStringList)",
};
