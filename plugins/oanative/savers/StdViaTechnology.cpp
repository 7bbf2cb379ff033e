// Where the standard vias of a saved layout find their definitions when it is read again: in the
// technology its library uses, checked before the save writes anything.
#include "savers/StdViaTechnology.h"

#include "loaders/DataSideFile.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/TechnologyLibrary.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/tables/ObjectTables.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

using namespace OaLibFs;

namespace oanative {

namespace {

// The definitions the standard vias name, each once, in order.
QStringList definitionsOf(const QList<oa::WriteViaRecord> &vias)
{
    QStringList names;
    for (const oa::WriteViaRecord &via : vias)
        if (!via.custom && !via.viaDefName.isEmpty() && !names.contains(via.viaDefName))
            names << via.viaDefName;
    return names;
}

// The tech.db of the technology library named, or "" with the reason.
QString techDbOfLibrary(LoaderOwner *owner, const QString &techLib, QString &error)
{
    const QString dir = owner->resolveLibraryDir(techLib, QString());
    if (dir.isEmpty()) {
        error = QObject::tr("technology library %1 is not in lib.defs").arg(techLib);
        return QString();
    }
    const QString file = techDbPath(dir);
    if (file.isEmpty())
        error = QObject::tr("technology library %1 has no tech.db (%2)").arg(techLib, dir);
    return file;
}

// Whether the technology file reads whole and defines every one of definitions, on the layers given
// for it; the reason if not.
bool definesAll(const QString &techDb, const QString &techLib, const QStringList &definitions,
                const StdViaLayers &layers, QString &error)
{
    // Opened as the reader of the saved design will open it.
    QString problem;
    const std::shared_ptr<oa::OaDbReader> reader = openWholeTechnology(techDb, problem);
    if (!reader) {
        error = QStringLiteral("%1: %2").arg(techDb, problem);
        return false;
    }
    const QList<oa::ViaDefRecord> defined = readTechViaDefs(*reader);
    for (const QString &name : definitions) {
        // Found as the reader of the saved design finds it.
        const oa::ViaDefRecord *def = oa::findStdViaDef(defined, name);
        if (!def) {
            error = QObject::tr("standard via definition %1 is not in the technology of %2 (%3)")
                        .arg(name, techLib, techDb);
            return false;
        }
        // A definition of that name on other layers would draw the vias elsewhere.
        const auto drawn = layers.constFind(name);
        if (drawn != layers.constEnd() && *drawn != std::make_pair(def->layer1, def->layer2)) {
            error = QObject::tr("standard via definition %1 of the technology of %2 joins layers %3 and %4, the "
                                "saved vias %5 and %6 (%7)")
                        .arg(name, techLib)
                        .arg(def->layer1)
                        .arg(def->layer2)
                        .arg(drawn->first)
                        .arg(drawn->second)
                        .arg(techDb);
            return false;
        }
    }
    return true;
}

} // namespace

bool findStdViaTechnology(LoaderOwner *owner, const QString &libraryDir, const QString &library,
                          const QString &sessionTechnology, const QList<oa::WriteViaRecord> &vias,
                          const StdViaLayers &layers, StdViaTechnology &found, QString &error)
{
    found = StdViaTechnology();
    const QStringList definitions = definitionsOf(vias);
    if (definitions.isEmpty())
        return true;
    QString techDb = techDbPath(libraryDir);
    if (!techDb.isEmpty()) {
        found.library = library;
    } else if (const QString named = attachedTechnologyLibrary(libraryDir); !named.isEmpty()) {
        found.library = named;
        techDb = techDbOfLibrary(owner, named, error);
    } else if (!sessionTechnology.isEmpty()) {
        // A library made without a technology takes the one the layouts loaded in this session use,
        // as a library attached to a technology library does.
        found.library = sessionTechnology;
        found.attachTo = sessionTechnology;
        techDb = techDbOfLibrary(owner, sessionTechnology, error);
    } else {
        error = QObject::tr("library %1 has no technology (no tech.db, no techLibName in data.dm) to define "
                            "standard via %2")
                    .arg(library, definitions.first());
        return false;
    }
    return !techDb.isEmpty() && definesAll(techDb, found.library, definitions, layers, error);
}

bool attachTechnologyLibrary(const QString &libraryDir, const QString &techLib, QString &error)
{
    const QString file = joinPath(libraryDir, QStringLiteral("data.dm"));
    QList<oa::WritePropRecord> properties;
    if (!readSideFileForRewrite(file, properties, error)) {
        error = QObject::tr("%1 is left unchanged: %2").arg(file, error);
        return false;
    }
    // Only a library that names no technology is attached, so the property is new to the file.
    oa::WritePropRecord named;
    named.name = techLibNameProperty();
    named.valueType = oa::code(oa::PropValueType::String); // as real libraries store the name
    named.stringValue = techLib;
    properties.append(named);
    return writeSideFile(file, properties, error);
}

} // namespace oanative
