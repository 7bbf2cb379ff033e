// The technology's layers, layer map and routing stack, sent to the host.
#include "loaders/LayoutLoader.h"

#include "loaders/LoaderOwner.h"
#include "loaders/TechnologyStack.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>

#include <QtCore/QObject>

#include <cstdio>

using namespace OaLibFs;

// Returns the problem as text, or empty on success. Every check comes before emitTechnology, so a
// failed load sends the host nothing.
QString LayoutLoader::loadTechnology(const QString &libraryDir, int layerCount, bool mapOnly)
{
    const QString file = techDbPath(libraryDir);
    if (file.isEmpty())
        return QObject::tr("No tech.db in library");
    oa::OaDbReader reader;
    if (!reader.open(file))
        return reader.lastError();
    try {
        reader.decodeTables(oa::kDecodeTech);
        // A technology read only in part would give the host a smaller (or empty) layer table.
        const QString shortfall = oa::incompleteDecodeReason(reader);
        if (!shortfall.isEmpty())
            return QStringLiteral("%1: %2").arg(file, shortfall);
        QList<TechLayerName> names;
        // Layer numbers, masks, widths and spacings are narrowed to int for the host.
        for (const auto &row : reader.techLayerNames())
            names.append(TechLayerName{int(row.number), row.name});
        QList<TechLayerDetail> details;
        for (const auto &row : reader.techLayers())
            details.append(TechLayerDetail{int(row.number), row.name, int(row.maskNumber), row.material,
                                           row.routingDirection, int(row.minWidth), int(row.minSpacing)});
        emitTechnology(owner, names, details, layerCount, mapOnly, verbose);
    } catch (const std::exception &e) {
        // A thrown read or decode error comes back as its bare message, without the file name that
        // the shortfall text carries.
        return QString::fromUtf8(e.what());
    }
    return QString();
}
