// The technology library a library without a tech.db of its own names in its data side file.
#include "loaders/TechnologyLibrary.h"

#include "loaders/DataSideFile.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>

#include <QtCore/QHash>

QString techLibNameProperty() { return QStringLiteral("techLibName"); }

// A missing or unreadable data.dm leaves properties empty and so gives ""; the read error is not
// passed on.
QString attachedTechnologyLibrary(const QString &libraryDir)
{
    QHash<QString, QString> properties;
    QString error;
    readDataDm(OaLibFs::joinPath(libraryDir, QStringLiteral("data.dm")), properties, error);
    QString name = properties.value(techLibNameProperty()).trimmed();
    // Only a pair of quotes around the whole value is removed, and the rest is trimmed again. A
    // quoted " tech " gives tech, while a lone quote is kept.
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).trimmed();
    return name;
}

std::shared_ptr<oa::OaDbReader> openWholeTechnology(const QString &techFile, QString &problem, bool *missing)
{
    auto reader = std::make_shared<oa::OaDbReader>();
    reader->setIndexesObjectTables(false);
    // On failure, missing comes from the reader's own flag, and only when the caller passed a
    // pointer.
    if (!reader->openRegularFile(techFile)) {
        problem = reader->lastError();
        if (missing)
            *missing = reader->impl().fileMissing;
        return nullptr;
    }
    // A file that opened is still refused when the decode reports it incomplete. problem is then
    // that reason, and it is empty on success.
    problem = oa::indexedIncompleteDecodeReason(*reader);
    return problem.isEmpty() ? reader : nullptr;
}
