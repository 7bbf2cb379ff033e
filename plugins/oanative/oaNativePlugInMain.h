// The plug-in object of oanative: answers oaPlugInCore and delivers loads through its 59 signals.
#pragma once

#include "oaPlugInCore.h"
#include "oaPlugInSignals.h"

#include "PlugInLoaderOwner.h"
#include "loaders/ComponentLoader.h"
#include "loaders/LayoutLoader.h"
#include "loaders/NetlistLoader.h"
#include "loaders/SchematicLoader.h"
#include "savers/LayoutSaver.h"
#include "savers/SchematicSaver.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <oaLibraries/HostCellNames.h>
#include <oaLibraries/LibDefs.h>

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
    OA_PLUGIN_CORE_OVERRIDES

    // Used through loaderOwner by the loaders: library lookup for instance masters and technology,
    // and the host's answer to the last existCell.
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
    // and the failure reported. change answers false when nothing is to be written, with why set
    // when it refuses the change (reported as a failure); with onlyWith, a file without that
    // property is left alone before anything else is asked of it.
    void updateCellData(const char *operation, const QString &lib, const QString &cell,
                        const std::function<bool(QList<oa::WritePropRecord> &, QString &why)> &change,
                        const QString &onlyWith = QString());
    void trace(const char *format, ...) const;
    // The cell view a save, a placement or a data write means by the host's names: a host cell name
    // the layout loader gave stands for its cell view (HostCellNames::resolve).
    CellViewName hostCellView(const QString &lib, const QString &cell, const QString &view);
    // The directory of the library a save or a data write goes into. Empty when lib.defs defines no
    // such library or its directory is no library (missing, or without ".oalib"): nothing is made
    // there, and the host hears "Aborted." and why.
    QString writeLibraryDir(const char *operation, const QString &lib);
    // Ends every open save without writing (a begin that failed).
    void abandonSaves();

    LibDefs libDefs;
    // What the loaders and savers are given of this object; made before them.
    PlugInLoaderOwner loaderOwner{*this};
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
