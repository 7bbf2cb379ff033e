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
    OA_PLUGIN_CORE_OVERRIDES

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
