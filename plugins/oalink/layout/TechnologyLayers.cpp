// Which physical layers the host takes as its routing layers.
#include "layout/TechnologyLayers.h"

#include <map>

// The map orders layers by mask number, and a later layer with the same mask replaces an earlier
// one. count numbers only the conductors and cuts emitted. A cut gets the width of the last
// conductor before it, or 0. For example, metal1 (mask 1, width 90), a cut (mask 2) and metal2
// (mask 3) give counts 0, 1 and 2, and the cut's lastWidth is 90.
RoutingLayers routingLayers(const QList<PhysicalLayerInfo> &layers)
{
    std::map<std::uint32_t, const PhysicalLayerInfo *> byMask;
    for (const PhysicalLayerInfo &layer : layers)
        byMask[layer.mask] = &layer;
    RoutingLayers out;
    int count = 0, lastWidth = 0;
    for (const auto &[mask, layer] : byMask) {
        if (layer->name.left(6) == QLatin1String("LOCKED"))
            continue;
        out.any = true;
        const bool conductor = layer->material == QLatin1String("poly") || layer->material == QLatin1String("metal");
        const bool routed = layer->direction == QLatin1String("vertical") || layer->direction == QLatin1String("horizontal");
        if (conductor && routed) {
            out.layers << RoutingLayer{false, layer->number, layer->name, count++, layer->width, layer->space, 0};
            lastWidth = layer->width;
        } else if (layer->material == QLatin1String("cut")) {
            out.layers << RoutingLayer{true, layer->number, layer->name, count++, layer->width, layer->space, lastWidth};
        }
    }
    return out;
}
