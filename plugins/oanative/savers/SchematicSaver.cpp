// Collects a schematic or symbol view the host saves and writes it on saveClose.
#include "savers/SchematicSaver.h"

#include "oaNativePlugInMain.h"
#include "savers/SaveTarget.h"

#include <cstdio>

void SchematicSaver::begin(const char *what, const QString &fileName, const QString &lib, const QString &cell,
                           const QString &view, const QString &libraryDir)
{
    items.clear();
    target = oanative::saveTargetFile(libraryDir, cell, view, fileName);
    if (target.isEmpty()) {
        active = false;
        oanative::reportSaveFailure(owner, QStringLiteral("invalid cell or view name: \"%1/%2\"").arg(cell, view));
        return;
    }
    active = true;
    if (verbose) {
        std::printf("zo22.xx: save%s -> %s\n", what, target.toUtf8().constData());
        std::fflush(stdout);
    }
    Q_UNUSED(lib);
}

void SchematicSaver::saveSchematic(const QString &lib, const QString &cell, const QString &view,
                                   const QString &libraryDir)
{
    begin("Schematic", QStringLiteral("schematic.oa"), lib, cell, view, libraryDir);
}

void SchematicSaver::saveSymbol(const QString &lib, const QString &cell, const QString &view,
                                const QString &libraryDir)
{
    begin("Symbol", QStringLiteral("symbol.oa"), lib, cell, view, libraryDir);
}

void SchematicSaver::collect(const char *kind, QVariantList args)
{
    if (active)
        items.append(CollectedItem{QString::fromLatin1(kind), std::move(args)});
}

bool SchematicSaver::saveClose()
{
    if (!active)
        return false;
    oanative::failSave(owner, verbose, "zo22.xx: component saveClose failed: %s\n",
                       oanative::writerUnavailableMessage());
    active = false;
    items.clear();
    return false;
}
