// Collects a layout view the host saves and writes it on saveClose.
#include "savers/LayoutSaver.h"

#include "oaNativePlugInMain.h"
#include "savers/SaveTarget.h"

#include <cstdio>

void LayoutSaver::saveLayout(const QString &lib, const QString &cell, const QString &view, const QString &libraryDir,
                             bool withNets, const QStringList &nets, const QStringList &terminals)
{
    items.clear();
    target = oanative::saveTargetFile(libraryDir, cell, view, QStringLiteral("layout.oa"));
    if (target.isEmpty()) {
        // A name that would lead outside the library: no save begins.
        active = false;
        oanative::reportSaveFailure(owner, QStringLiteral("invalid cell or view name: \"%1/%2\"").arg(cell, view));
        return;
    }
    active = true;
    if (verbose) {
        std::printf("zo22.xx: saveLayout -> %s\n", target.toUtf8().constData());
        std::fflush(stdout);
    }
    if (withNets) {
        for (const QString &net : nets) {
            if (!net.isEmpty())
                add("net", {net, terminals.contains(net)});
        }
    }
    Q_UNUSED(lib);
}

void LayoutSaver::add(const char *kind, QVariantList args)
{
    if (active)
        items.append(CollectedItem{QString::fromLatin1(kind), std::move(args)});
}

void LayoutSaver::saveBox(const QRect &box, int layer, int datatype) { add("saveBox", {box, layer, datatype}); }

void LayoutSaver::savePolygon(const QPolygon &points, int layer, int datatype)
{
    add("savePolygon", {points, layer, datatype});
}

void LayoutSaver::savePath(const QPolygon &points, int width, int layer, int datatype, int pathType)
{
    add("savePath", {points, width, layer, datatype, pathType});
}

void LayoutSaver::saveText(int layer, int datatype, const QString &text, const QPoint &pos, int alignment,
                           const QString &trans, int height)
{
    add("saveText", {layer, datatype, text, pos, alignment, trans, height});
}

void LayoutSaver::saveVia(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                          const QString &trans, const QString &devicename)
{
    add("saveVia", {lib, cell, view, pos, trans, devicename});
}

void LayoutSaver::saveCellrefArray(const QString &lib, const QString &cell, const QString &view, const QPoint &pos,
                                   const QString &trans, const QString &name, int sx, int sy, int nx, int ny)
{
    add("saveCellrefArray", {lib, cell, view, pos, trans, name, sx, sy, nx, ny});
}

void LayoutSaver::saveCellrefMultiplier(const QString &lib, const QString &cell, const QString &view,
                                        const QPoint &pos, const QString &trans, const QString &devicename,
                                        int count)
{
    add("saveCellrefMultiplier", {lib, cell, view, pos, trans, devicename, count});
}

void LayoutSaver::savePrBoundary(const QPolygon &boundary) { add("savePrBoundary", {boundary}); }

bool LayoutSaver::saveClose()
{
    if (!active)
        return false;
    oanative::failSave(owner, verbose, "zo22.xx: saveClose failed: %s\n", oanative::writerUnavailableMessage());
    active = false;
    items.clear();
    return false;
}
