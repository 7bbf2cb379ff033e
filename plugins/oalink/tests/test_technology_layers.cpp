// The routing layers a technology gives the host: mask order, the last of one mask, cuts carrying
// the conductor width before them, and the layers that are passed over.
#include "layout/TechnologyLayers.h"

#include <gtest/gtest.h>

namespace {

PhysicalLayerInfo layer(std::uint32_t mask, int number, const char *name, const char *material,
                        const char *direction = "none", int width = 100, int space = 100)
{
    return PhysicalLayerInfo{mask, number, QString::fromLatin1(name), QString::fromLatin1(material),
                             QString::fromLatin1(direction), width, space};
}

QStringList described(const RoutingLayers &r)
{
    QStringList out;
    for (const RoutingLayer &l : r.layers)
        out << QStringLiteral("%1 %2 %3 #%4 w%5 s%6 last%7")
                   .arg(l.cut ? QStringLiteral("cut") : QStringLiteral("cond"))
                   .arg(l.number)
                   .arg(l.name)
                   .arg(l.count)
                   .arg(l.width)
                   .arg(l.space)
                   .arg(l.lastWidth);
    return out;
}

} // namespace

TEST(TechnologyLayers, ConductorsAndCutsInMaskOrder)
{
    const RoutingLayers r = routingLayers({
        layer(30, 3, "M2", "metal", "vertical", 300, 310),
        layer(5, 9, "CONT", "cut", "none", 50, 60), // a cut before any conductor: last width 0
        layer(10, 1, "PO", "poly", "horizontal", 100, 120),
        layer(20, 2, "VIA1", "cut", "none", 80, 90),
        layer(25, 7, "M1diag", "metal", "leftDiag"), // a metal in another direction: not announced
        layer(40, 8, "LOCKEDM3", "metal", "vertical"),
    });
    EXPECT_TRUE(r.any);
    EXPECT_EQ(described(r), (QStringList{"cut 9 CONT #0 w50 s60 last0", "cond 1 PO #1 w100 s120 last0",
                                         "cut 2 VIA1 #2 w80 s90 last100", "cond 3 M2 #3 w300 s310 last0"}));
}

TEST(TechnologyLayers, OfOneMaskNumberTheLastLayerCounts)
{
    const RoutingLayers r = routingLayers({layer(1, 1, "A", "metal", "vertical"), layer(1, 2, "B", "metal", "vertical")});
    EXPECT_EQ(described(r), QStringList{"cond 2 B #0 w100 s100 last0"});
}

TEST(TechnologyLayers, AFirstLayerOfNoRoutingKindStillResetsTheHostsList)
{
    EXPECT_TRUE(routingLayers({layer(1, 1, "NWELL", "nWell")}).any);
    EXPECT_TRUE(routingLayers({layer(1, 1, "NWELL", "nWell")}).layers.isEmpty());
    EXPECT_FALSE(routingLayers({layer(1, 1, "LOCKED1", "metal", "vertical")}).any);
    EXPECT_FALSE(routingLayers({}).any);
}
