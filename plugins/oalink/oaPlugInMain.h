// The plug-in object of the link plug-ins: answers oaPlugInCore through the OpenAccess kit and
// delivers loads through its 59 signals. One source, three builds (see release/ReleaseForms.h).
#pragma once

#include "kit/Conversions.h"
#include "oaPlugInCore.h"
#include "oaPlugInSignals.h"
#include "save/SaveSession.h"
#include "save/SaveSteps.h"

#include <oaLibraries/HostCellNames.h>

#include <oakit/oaKit.h>

#include <QtCore/QObject>

#include <memory>

class oaPlugInMain : public QObject, public oaPlugInCore, public oaConvert, public oalink::SaveOwner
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

    // --- the save in progress -----------------------------------------------------------------------
    // Null between saves: a begin that succeeds starts one, its saveClose or the next begin ends it.
    oalink::SaveSession *activeSave() const override { return save.get(); }
    void reportSaveError(const QString &text, int level) override { emit reportError(text, level, QString()); }
    // A begin's first step: a save begun before and never ended is given up, its design unsaved.
    void abandonSave();
    // A begin's last step, once the view is emptied and its names are set up: later steps go into it.
    void startSave(std::unique_ptr<oalink::SaveSession> session);
    // The end of a layout, schematic or symbol save: saves and closes what the save opened.
    void closeActiveSave();

    // --- fields: the host's settings and what the reads learn for later saves ------------------------
    // They are public so that the helpers of the reading and writing operations can use them.
    QString currentLibraryName;
    qint32 layerLimit = 256;
    qint32 datatypeLimit = 256;
    QString globalNetPattern;
    bool cellExistsAnswer = false;
    // The technology library of the last layer mapping read: a new layout view is attached to it.
    OpenAccess_4::oaScalarName techLibraryName;
    qint32 saveMode = 0;
    bool technologyWarnings = true;
    // The host keeps every cell it was sent for the session: a name stays with its cell view from
    // one load to the next, and saves under a name made unique find that cell view again.
    HostCellNames hostNames;

signals:
    OA_PLUGIN_CORE_SIGNALS

private:
    std::unique_ptr<oalink::SaveSession> save;

    bool libraryOfExistingDesign(const QString &path, QString *libName, QString *libPath);
    void writeCellProperty(const char *operation, const QString &lib, const QString &cell, const char *property,
                           const char *appType, const QString &data, bool writeWhenEmpty);
};
