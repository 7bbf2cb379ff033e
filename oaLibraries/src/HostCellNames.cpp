// The host cell names a layout loader hands out: one cell view per name for the plug-in's life.
#include <oaLibraries/HostCellNames.h>

QString HostCellNames::identity(const QString &lib, const QString &cell, const QString &view, const QString &variant)
{
    // Made for every instance placed: one allocation, not one per part.
    QString id;
    id.reserve(lib.size() + cell.size() + view.size() + variant.size() + 3);
    return id.append(lib).append(u'\n').append(cell).append(u'\n').append(view).append(u'\n').append(variant);
}

QStringList HostCellNames::identityParts(const QString &identity)
{
    QStringList parts = identity.split(u'\n');
    parts.resize(4);
    return parts;
}

QString HostCellNames::claim(const QString &preferred, const QString &identity)
{
    QString name = preferred;
    for (qsizetype n = 2;; ++n) {
        const auto owner = owners.constFind(name);
        if (owner == owners.constEnd()) {
            owners.insert(name, identity);
            return name;
        }
        if (*owner == identity)
            return name;
        name = QStringLiteral("%1#%2").arg(preferred).arg(n);
    }
}
