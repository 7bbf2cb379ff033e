// The host cell names a layout loader hands out: one cell view per name for the plug-in's life.
#include <oaLibraries/HostCellNames.h>

namespace {

const QLatin1String kLayoutView("layout");

// Whether a name claimed for cell view (lib, cell, view) carries its library: it was composed with
// "~lib" (a cell of a library other than the top one), perhaps made unique with "#n" after it.
bool namesItsLibrary(const QString &name, const QString &lib, const QString &cell, const QString &view)
{
    QString composed = cell;
    if (!view.isEmpty() && view != kLayoutView)
        composed += u'_' + view;
    composed += u'~' + lib;
    if (!name.startsWith(composed))
        return false;
    if (name.size() == composed.size())
        return true;
    const QStringView unique = QStringView(name).sliced(composed.size());
    if (unique.size() < 2 || unique.front() != u'#')
        return false;
    for (const QChar c : unique.sliced(1))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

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

CellViewName HostCellNames::resolve(const QString &lib, const QString &cell, const QString &view) const
{
    const CellViewName asGiven{lib, cell, view};
    const auto owner = owners.constFind(cell);
    if (owner == owners.constEnd())
        return asGiven;
    const QStringList parts = identityParts(*owner);
    const QString &ownLib = parts[0], &ownCell = parts[1], &ownView = parts[2];
    // A parameterised variant or a generated via cell is no cell view of its own to save or place.
    if (!parts[3].isEmpty() || ownCell.isEmpty())
        return asGiven;
    // The same name in another library is that library's cell, unless the name says its library.
    if (!lib.isEmpty() && lib != ownLib && !namesItsLibrary(cell, ownLib, ownCell, ownView))
        return asGiven;
    // A name composed with its view ("pc_lay2") stands for that view alone: with another view (a
    // schematic or symbol save, a schematic placement) it is the name of a cell, which may well exist.
    if (!view.isEmpty() && view != kLayoutView && view != ownView && ownView != kLayoutView)
        return asGiven;
    return CellViewName{ownLib, ownCell, view == kLayoutView ? ownView : view};
}
