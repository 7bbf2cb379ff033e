// The plug-in object of oanative: answers oaPlugInCore and delivers loads through its 59 signals.
#pragma once

#include "oaPlugInCore.h"
#include "oaPlugInSignals.h"

#include "LibDefs.h"
#include "loaders/ComponentLoader.h"
#include "loaders/LayoutLoader.h"
#include "loaders/NetlistLoader.h"
#include "loaders/SchematicLoader.h"
#include "savers/LayoutSaver.h"
#include "savers/SchematicSaver.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <diZedeLib/writer/WriteRecords.h>

#include <functional>

class oaNativePlugInMain : public QObject, public oaPlugInCore
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.quillory.Plandrel.oaPlugInCore/1.8" FILE "oanative.json")
    Q_INTERFACES(oaPlugInCore)

public:
    oaNativePlugInMain();
    ~oaNativePlugInMain() override;

    // oaPlugInCore, in slot order.
    void init(bool verbose) override;
    QString getInfo() override;
    QString getLibDefsFile() override;
    QStringList getLibraries() override;
    QStringList getCells(QString lib) override;
    QStringList getViews(QString lib, QString cell) override;
    QStringList getComponents(QString lib, QString libPath) override;
    QString getViewType(QString lib, QString cell, QString view) override;
    QString getLibraryPath(QString lib) override;
    QString dumpView(QString lib, QString cell, QString view) override;
    void getPcellParameters(QString lib, QString cell, QString view, QStringList &names,
                            QStringList &types, QStringList &defaults) override;
    bool isLibrary(QString path) override;
    void removeView(QString lib, QString cell, QString view) override;
    void removeCell(QString lib, QString cell) override;
    void removeLayoutData(QString lib, QString cell) override;
    void writeLayoutData(QString lib, QString cell, QString data) override;
    void writeCdfData(QString lib, QString cell, QString data) override;
    bool findLibraryOfPath(QString path, QString *libName, QString *libPath) override;
    bool existComponent(QString component, QString lib) override;
    QString registerLibrary(QString path) override;
    bool addLibrary(QString name, QString path, bool create) override;
    QString openTechnology(QString lib, int layerCount, bool mapOnly) override;
    QString loadCell(QString lib, QString cell, QString view, QString libPath, QStringList paramNames,
                     QStringList paramValues) override;
    void openLayout(QString lib, QString cell, QString view, QString libPath) override;
    void initTcl(Tcl_Interp *interp) override;
    int evalTclFile(Tcl_Interp *interp, QString file) override;
    int evalTcl(Tcl_Interp *interp, QString script) override;
    void *findInstance(QString lib, QString cell, QString view, QString inst) override;
    void setTechnologyWarnings(bool on) override;
    void setLayerLimits(int layerCount, int datatypeCount) override;
    void setGlobalNetPattern(QString regexp) override;
    void setCellExists(bool exists) override;
    void saveLayout(QString lib, QString cell, QString view, bool withNets, QStringList nets,
                    QStringList terminals) override;
    void saveSchematic(QString lib, QString cell, QString view) override;
    void saveSymbol(QString lib, QString cell, QString view) override;
    void saveBox(QRect box, int layer, int datatype, QString pin) override;
    void saveColorPolygon(QPolygon points, QString color) override;
    void savePolygon(int layer, int datatype, QPolygon points, QString pin) override;
    void savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString pin) override;
    void saveColorText(QString text, QPoint pos, QString color, int rotation, int height) override;
    void saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                  int height) override;
    void saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans, QString devicename,
                 QStringList paramNames, QStringList paramValues, QStringList ports,
                 QStringList nets) override;
    void saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,
                          QStringList paramNames, QStringList paramValues, int sx, int sy, int nx,
                          int ny) override;
    void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                               QString devicename, QStringList paramNames, QStringList paramValues,
                               QStringList ports, QStringList nets) override;
    void saveClose() override;
    void savePrBoundary(QPolygon boundary) override;
    void loadNetlist(QString lib, QString cell, QString view) override;
    void loadComponent(QString component, QString lib) override;
    void openSchematic(QString lib, QString cell, QString view, QString libPath) override;
    void saveNet(int id, QString name, int kind) override;
    void saveWire(QPolygon points, int net) override;
    void saveBus(QPolygon points, QString netName) override;
    void saveWireDot(QPoint pos, int net) override;
    void saveWireLabel(QString name, QPoint pos, QPoint offset, int net, int height) override;
    void saveColorRect(int x1, int y1, int x2, int y2, QString color) override;
    void saveColorEllipse(int x1, int y1, int x2, int y2, QString color) override;
    void saveColorLine(QPolygon points, QString color) override;
    void saveEvalText(QString text, QPoint pos, QStringList parameters) override;
    void savePinInstance(int net, QPoint pos, bool onNet, QString name, QString type) override;
    void saveTermText(QString text, QPoint pos, QString type) override;
    void saveGlobalNet(QString name) override;
    void saveTermPolygonLabel(QPolygon points, QString name, QString type) override;
    void saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type) override;
    void busport(QString name, QPoint pos, bool flag, QString type, QString text) override;
    void saveNetDot(int net, QPoint pos) override;
    void saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                      QString trans) override;
    void saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos,
                            QString trans, int start, int stop) override;
    void saveStringProperty(QString name, QString value) override;
    void saveIntProperty(QString name, int value) override;
    void saveDoubleProperty(QString name, double value) override;
    void saveBoolProperty(QString name, bool value) override;
    void savePointProperty(QString name, QPoint value) override;
    void savePlacementConnection(int net, QString term) override;
    void saveVectorPlacementConnection(QString port, QString net) override;
    void saveDesignStringProperty(QString name, QString value) override;
    void saveDesignIntProperty(QString name, int value) override;
    void setSaveMode(int mode) override;

    // Used by the loaders: library lookup for instance masters and technology, and the
    // host's answer to the last existCell.
    void ensureLibDefsLoaded();
    QString resolveLibraryDir(const QString &name, const QString &hint);
    bool cellExistsAnswer() const { return cellExists; }
    bool isVerbose() const { return verbose; }

signals:
    OA_PLUGIN_CORE_SIGNALS

private:
    // The library check of the load operations: resolves and registers the library or throws
    // the translated "Not a valid OpenAccess Library".
    QString checkedLibraryDir(const QString &lib, const QString &hint);
    // Runs one load body; a failure becomes "Aborted." plus its cause, never an exception.
    void runLoad(const char *unknownErrorText, const std::function<void()> &body);
    // Reads, changes and rewrites one cell's data side file (the three data operations).
    // A side file that cannot be read whole, or holds what a rewrite would lose, is left as it is
    // and the failure reported. change answers false when nothing is to be written; with onlyWith,
    // a file without that property is left alone before anything else is asked of it.
    void updateCellData(const char *operation, const QString &lib, const QString &cell,
                        const std::function<bool(QList<oa::WritePropRecord> &)> &change,
                        const QString &onlyWith = QString());
    void trace(const char *format, ...) const;
    // Ends every open save without writing (a begin that failed).
    void abandonSaves();

    LibDefs libDefs;
    LayoutLoader layoutLoader;
    LayoutSaver layoutSaver;
    NetlistLoader netlistLoader;
    ComponentLoader componentLoader;
    SchematicLoader schematicLoader;
    SchematicSaver schematicSaver;
    QHash<QString, qint32> placementCounts;
    bool libDefsLoaded = false;
    bool verbose = false;
    bool cellExists = false;
    bool technologyWarnings = true;
    qint32 layerLimit = 256;
    qint32 datatypeLimit = 256;
    qint32 saveMode = 0;
    QString globalNetPattern;
};
