// The plug-in object of the link plug-ins: answers oaPlugInCore through the OpenAccess kit and
// delivers loads through its 59 signals. One source, three builds (see release/ReleaseForms.h).
#pragma once

#include "Conversions.h"
#include "oaPlugInCore.h"
#include "oaPlugInSignals.h"

#include <oakit/oaKit.h>

#include <QtCore/QHash>
#include <QtCore/QObject>

class oaPlugInMain : public QObject, public oaPlugInCore, public oaConvert
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.quillory.Plandrel.oaPlugInCore/1.8" FILE "oalink.json")
    Q_INTERFACES(oaPlugInCore)

public:
    oaPlugInMain();
    ~oaPlugInMain() override;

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
    void getPcellParameters(QString lib, QString cell, QString view, QStringList &names, QStringList &types,
                            QStringList &defaults) override;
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
    void saveLayout(QString lib, QString cell, QString view, bool withConnectivity, QStringList netNames,
                    QStringList pinNames) override;
    void saveSchematic(QString lib, QString cell, QString view) override;
    void saveSymbol(QString lib, QString cell, QString view) override;
    void saveBox(QRect box, int layer, int datatype, QString pin) override;
    void saveColorPolygon(QPolygon points, QString color) override;
    void savePolygon(int layer, int datatype, QPolygon points, QString pin) override;
    void savePath(QPolygon points, int width, int layer, int datatype, int pathType, QString pin) override;
    void saveColorText(QString text, QPoint pos, QString color, int rotation, int height) override;
    void saveText(int layer, int datatype, QString text, QPoint pos, int alignment, QString trans,
                  int height) override;
    void saveVia(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,
                 QStringList paramNames, QStringList paramValues, QStringList ports, QStringList nets) override;
    void saveCellrefArray(QString lib, QString cell, QString view, QPoint pos, QString trans, QString name,
                          QStringList paramNames, QStringList paramValues, int sx, int sy, int nx, int ny) override;
    void saveCellrefMultiplier(QString lib, QString cell, QString view, QPoint pos, QString trans,
                               QString devicename, QStringList paramNames, QStringList paramValues,
                               QStringList ports, QStringList nets) override;
    void saveClose() override;
    void savePrBoundary(QPolygon boundary) override;
    void loadNetlist(QString lib, QString cell, QString view) override;
    void loadComponent(QString component, QString lib) override;
    void openSchematic(QString lib, QString cell, QString view, QString libPath) override;
    void saveNet(int id, QString name, int kind) override;
    void saveWire(QPolygon points, int netId) override;
    void saveBus(QPolygon points, QString name) override;
    void saveWireDot(QPoint pos, int netId) override;
    void saveWireLabel(QString name, QPoint pos, QPoint offset, int netId, int height) override;
    void saveColorRect(int x1, int y1, int x2, int y2, QString color) override;
    void saveColorEllipse(int x1, int y1, int x2, int y2, QString color) override;
    void saveColorLine(QPolygon points, QString color) override;
    void saveEvalText(QString text, QPoint pos, QStringList paramNames) override;
    void savePinInstance(int netId, QPoint pos, bool isGlobal, QString type, QString symbolName) override;
    void saveTermText(QString name, QPoint pos, QString type) override;
    void saveGlobalNet(QString name) override;
    void saveTermPolygonLabel(QPolygon points, QString name, QString type) override;
    void saveTermRectLabel(int x1, int y1, int x2, int y2, QString name, QString type) override;
    void busport(QString name, QPoint pos, bool isGlobal, QString type, QString symbolName) override;
    void saveNetDot(int netId, QPoint pos) override;
    void saveInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans) override;
    void saveVectorInstance(QString lib, QString cell, QString view, QString name, QPoint pos, QString trans,
                            int start, int stop) override;
    void saveStringProperty(QString name, QString value) override;
    void saveIntProperty(QString name, int value) override;
    void saveDoubleProperty(QString name, double value) override;
    void saveBoolProperty(QString name, bool value) override;
    void savePointProperty(QString name, QPoint value) override;
    void savePlacementConnection(int netId, QString term) override;
    void saveVectorPlacementConnection(QString port, QString net) override;
    void saveDesignStringProperty(QString name, QString value) override;
    void saveDesignIntProperty(QString name, int value) override;
    void setSaveMode(int mode) override;

    // --- shared by every operation ---------------------------------------------------------------
    // Sets the kit up once per process and makes sure a library definition list is open.
    void initOpenAccess();

    // Library definitions and lookups.
    void findLibDefs();
    bool addLibToLibDefs(const OpenAccess_4::oaScalarName &name, const OpenAccess_4::oaString &path, bool create);
    bool defineLibrary(const QString &name, const QString &path, bool create);
    OpenAccess_4::oaLib *findOrOpenLibrary(const OpenAccess_4::oaScalarName &name, const OpenAccess_4::oaString &path);
    QStringList collectLibraries(OpenAccess_4::oaLibDefList *list);

    // Tcl bridge.
    void attachTclEngine(Tcl_Interp *interp);
    Tcl_Obj *toTclObject(OpenAccess_4::oaObject *object);

    // The end of a layout, schematic or symbol save: saves and closes what the save opened.
    void closeActiveSave();

    // --- fields: the host's settings and the state of an active save -------------------------------
    // Every operation of the plug-in reads or writes them; they are public so that the helpers of
    // the reading and writing operations can too.
    QString currentLibraryName;
    qint32 layerLimit = 256;
    qint32 datatypeLimit = 256;
    QString globalNetPattern;
    bool cellExistsAnswer = false;
    OpenAccess_4::oaDesign *activeDesign = nullptr;
    OpenAccess_4::oaBlock *activeBlock = nullptr;
    OpenAccess_4::oaTech *activeTech = nullptr;
    OpenAccess_4::oaScalarName techLibraryName;
    OpenAccess_4::oaScalarInst *lastScalarInst = nullptr;
    OpenAccess_4::oaVectorInst *lastVectorInst = nullptr;
    OpenAccess_4::oaInst *currentInst = nullptr;
    QHash<QString, OpenAccess_4::oaPin *> pinsByName;
    QHash<QString, OpenAccess_4::oaTerm *> termsByName;
    QHash<QString, OpenAccess_4::oaNet *> netsByName;
    QHash<int, OpenAccess_4::oaPin *> pinsByNetId;
    QHash<int, OpenAccess_4::oaTerm *> termsByNetId;
    QHash<int, OpenAccess_4::oaNet *> netsById;
    QHash<QString, int> deviceBitCounts;
    qint32 saveMode = 0;
    bool technologyWarnings = true;

signals:
    OA_PLUGIN_CORE_SIGNALS

private:
    bool libraryOfExistingDesign(const QString &path, QString *libName, QString *libPath);
    void writeCellProperty(const char *operation, const QString &lib, const QString &cell, const char *property,
                           const char *appType, const QString &data, bool writeWhenEmpty);
};
