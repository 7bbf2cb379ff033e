// Where the vias of a saved layout find their definitions when it is read again: in the technology
// its library uses, checked before the save writes anything.
#include "savers/ViaTechnology.h"

#include "loaders/DataSideFile.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"
#include "loaders/TechnologyLibrary.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/tables/ObjectTables.h>
#include <diZedeLib/writer/FileUpdateLock.h>

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <exception>

using namespace OaLibFs;

namespace oanative {

namespace {

// The via definitions the vias name, each once, in order.
struct NeededDefinitions {
    QStringList standard;
    QStringList custom;
};

NeededDefinitions definitionsOf(const QList<oa::WriteViaRecord> &vias)
{
    NeededDefinitions names;
    for (const oa::WriteViaRecord &via : vias) {
        QStringList &ofKind = via.custom ? names.custom : names.standard;
        if (!via.viaDefName.isEmpty() && !ofKind.contains(via.viaDefName))
            ofKind << via.viaDefName;
    }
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

// Whether the standard definitions are defined, on the layers given for them; the reason if not.
bool definesStandard(oa::OaDbReader &reader, const QString &techDb, const QString &techLib,
                     const QStringList &definitions, const StdViaLayers &layers, QString &error)
{
    const QList<oa::ViaDefRecord> defined = readTechViaDefs(reader);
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

// Whether the custom definitions are defined as custom ones (found by name, as a custom via's
// definition is found); the reason if not.
bool definesCustom(oa::OaDbReader &reader, const QString &techDb, const QString &techLib,
                   const QStringList &definitions, QString &error)
{
    if (definitions.isEmpty())
        return true;
    // A technology keeps every via definition as a named row, and a standard one's values beside
    // it: the named rows without values are the custom ones.
    QStringList named, standard;
    try {
        const oa::ObjectTableLists &tables = reader.objectTables(oa::ObjectList::Technology);
        for (const oa::NamedTechRow &row : tables.namedTechRows.value(oa::code(oa::TechCode::ViaDef)))
            named << row.name;
        for (const oa::ViaDefRecord &def : tables.viaDefs)
            standard << def.name;
    } catch (const std::exception &e) {
        error = QStringLiteral("%1: %2").arg(techDb, QString::fromUtf8(e.what()));
        return false;
    }
    for (const QString &name : definitions) {
        if (standard.contains(name)) {
            error = QObject::tr("via definition %1 of the technology of %2 is a standard one, the saved via a custom "
                                "via (%3)")
                        .arg(name, techLib, techDb);
            return false;
        }
        if (!named.contains(name)) {
            error =
                QObject::tr("custom via definition %1 is not in the technology of %2 (%3)").arg(name, techLib, techDb);
            return false;
        }
    }
    return true;
}

// Whether the technology file reads whole and defines every one of definitions as its kind; the
// reason if not.
bool definesAll(const QString &techDb, const QString &techLib, const NeededDefinitions &definitions,
                const StdViaLayers &layers, QString &error)
{
    // Opened as the reader of the saved design will open it.
    QString problem;
    const std::shared_ptr<oa::OaDbReader> reader = openWholeTechnology(techDb, problem);
    if (!reader) {
        error = QStringLiteral("%1: %2").arg(techDb, problem);
        return false;
    }
    return definesCustom(*reader, techDb, techLib, definitions.custom, error) &&
           definesStandard(*reader, techDb, techLib, definitions.standard, layers, error);
}

} // namespace

bool findViaTechnology(LoaderOwner *owner, const QString &libraryDir, const QString &library,
                       const QString &sessionTechnology, const QList<oa::WriteViaRecord> &vias,
                       const StdViaLayers &layers, ViaTechnology &found, QString &error)
{
    found = ViaTechnology();
    const NeededDefinitions definitions = definitionsOf(vias);
    if (definitions.standard.isEmpty() && definitions.custom.isEmpty())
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
        error = definitions.standard.isEmpty()
                    ? QObject::tr("library %1 has no technology (no tech.db, no techLibName in data.dm) to define "
                                  "custom via %2")
                          .arg(library, definitions.custom.first())
                    : QObject::tr("library %1 has no technology (no tech.db, no techLibName in data.dm) to define "
                                  "standard via %2")
                          .arg(library, definitions.standard.first());
        return false;
    }
    return !techDb.isEmpty() && definesAll(techDb, found.library, definitions, layers, error);
}

bool attachTechnologyLibrary(const QString &libraryDir, const QString &techLib, QString &error)
{
    const QString file = joinPath(libraryDir, QStringLiteral("data.dm"));
    // Another session may attach the library, or change its data, at the same time.
    const oa::FileUpdateLock lock(file);
    if (!lock.locked()) {
        error = lock.error();
        return false;
    }
    QList<oa::WritePropRecord> properties;
    if (!readSideFileForRewrite(file, properties, error)) {
        error = QObject::tr("%1 is left unchanged: %2").arg(file, error);
        return false;
    }
    // Only a library that names no technology is attached; one another session attached meanwhile
    // keeps what it names.
    for (const oa::WritePropRecord &p : properties) {
        if (p.name != techLibNameProperty())
            continue;
        if (p.stringValue.trimmed() == techLib)
            return true;
        error = QObject::tr("%1 now names the technology library %2, not %3").arg(file, p.stringValue, techLib);
        return false;
    }
    oa::WritePropRecord named;
    named.name = techLibNameProperty();
    named.valueType = oa::code(oa::PropValueType::String); // as real libraries store the name
    named.stringValue = techLib;
    properties.append(named);
    return writeSideFile(file, properties, error);
}

} // namespace oanative
