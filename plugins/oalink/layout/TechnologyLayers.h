// Which physical layers the host takes as its routing layers: conductors and the cuts between
// them, in the order of their mask numbers.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

// What the technology says of one physical layer.
struct PhysicalLayerInfo
{
    std::uint32_t mask = 0;
    int number = 0;
    QString name;
    QString material;  // the kit's material name ("metal", "poly", "cut", ...)
    QString direction; // the kit's preferred routing direction name
    int width = 100;   // minimum width, 100 when the rules have none
    int space = 100;   // minimum spacing, 100 when the rules have none
};

// One routing layer for the host: a conductor, or a cut with the width of the conductor before it.
struct RoutingLayer
{
    bool cut = false;
    int number = 0;
    QString name;
    int count = 0;
    int width = 0;
    int space = 0;
    int lastWidth = 0;
};

struct RoutingLayers
{
    bool any = false; // true when a layer got as far as being considered (the host's list is then reset)
    QList<RoutingLayer> layers;
};

// layers in the technology's order; of several with one mask number the last counts. Layers named
// "LOCKED..." are passed over.
RoutingLayers routingLayers(const QList<PhysicalLayerInfo> &layers);
