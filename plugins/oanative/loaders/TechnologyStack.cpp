// The technology's layers and routing stack as the host takes them.
#include "loaders/TechnologyStack.h"

#include "PlugInTrace.h"
#include "loaders/LoaderOwner.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

#include <cstdio>

QString materialName(quint8 code)
{
    // Indexed by the material code; codes past the table read as "other".
    static const char *const names[] = {"other", "nWell", "pWell", "nDiff", "pDiff", "nImplant", "pImplant",
                                        "poly", "cut", "metal", "contactlessMetal", "diffusion", "recognition"};
    return QString::fromLatin1(code < std::size(names) ? names[code] : "other");
}

QString routingDirectionName(quint8 code)
{
    static const char *const names[] = {"notApplicable", "none", "horizontal", "vertical", "leftDiag", "rightDiag"};
    // Code 0 is "notApplicable", but codes past the table give "none".
    return QString::fromLatin1(code < std::size(names) ? names[code] : "none");
}

void emitTechnology(LoaderOwner *owner, const QList<TechLayerName> &names,
                    const QList<TechLayerDetail> &details, int layerCount, bool mapOnly, bool verbose)
{
    // A map-only load clears the layer map and leaves enabled layers alone. Otherwise every layer
    // below layerCount is disabled once, just before the first name in range, so a technology
    // without such names disables nothing.
    if (mapOnly) {
        emit owner->clearLayerMap();
    } else {
        bool first = true;
        for (const TechLayerName &row : names) {
            if (row.number < 0 || row.number >= layerCount)
                continue;
            if (first) {
                for (int i = 0; i < layerCount; ++i)
                    emit owner->disableLayer(i);
                first = false;
            }
            emit owner->enableLayer(row.number);
            emit owner->setLayerName(row.number, row.name);
        }
    }
    // The map receives every name, including those outside 0..layerCount - 1.
    for (const TechLayerName &row : names)
        emit owner->setLayerMap(row.number, row.name);

    QMap<int, int> layerOfMask;
    QHash<int, const TechLayerDetail *> firstRowOf;
    // layerOfMask keeps the last layer seen for each mask and iterates in rising mask order.
    // firstRowOf points into details, which outlives the loop below.
    for (const TechLayerDetail &row : details) {
        if (row.mask >= 0)
            layerOfMask.insert(row.mask, row.number);
        if (!firstRowOf.contains(row.number))
            firstRowOf.insert(row.number, &row);
    }

    // count is the stack position shared by conductors and vias. lastWidth is the width of the
    // latest conductor, or 100 before any.
    int count = 0;
    int lastWidth = 100;
    bool first = true;
    for (auto it = layerOfMask.cbegin(); it != layerOfMask.cend(); ++it) {
        const TechLayerDetail *row = firstRowOf.value(it.value(), nullptr);
        if (!row || row->name.isEmpty() || row->name.startsWith(QLatin1String("LOCKED")))
            continue;
        const QString material = materialName(row->material);
        const QString direction = routingDirectionName(row->direction);
        PlugInTrace::print(verbose, "zo22.xx tech layer %d mask %d %s mat=%s dir=%s w=%d s=%d\n", row->number,
                           it.key(), row->name.toUtf8().constData(), material.toUtf8().constData(),
                           direction.toUtf8().constData(), row->minWidth, row->minSpacing);
        // The old stack is removed only once a usable layer is found, so a technology without one
        // keeps it.
        if (first) {
            emit owner->removeTechnologyLayer();
            first = false;
        }
        const int width = row->minWidth >= 1 ? row->minWidth : 100;
        const int space = row->minSpacing >= 1 ? row->minSpacing : 100;
        const bool routing = direction == QLatin1String("vertical") || direction == QLatin1String("horizontal");
        // Other materials, and poly or metal without a horizontal or vertical direction, are
        // skipped and take no position.
        if ((material == QLatin1String("poly") || material == QLatin1String("metal")) && routing) {
            emit owner->technologyLayerConductor(row->number, row->name, count, width, space);
            lastWidth = width;
            ++count;
        } else if (material == QLatin1String("cut")) {
            // For example, metal at mask 1 with width 50 becomes conductor 0, and a cut at mask 2
            // becomes via 1 with lastWidth 50.
            emit owner->technologyLayerVia(row->number, row->name, count, width, space, lastWidth);
            ++count;
        }
    }
}
