// The writer's bytes held fixed: SHA-256 of the whole image written for fixed synthetic designs that
// reach every column form (each sub-table at one row, a few and many; compact and per-layer pair
// headers; one-, two- and four-byte arrays; figures linked to nets and pins; instances, vias,
// connectivity and properties). A change in any written byte changes a digest: work on the writer's
// speed must leave them all as they are.
#include <diZedeLib/writer/DesignWriter.h>

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <functional>

using namespace oa;

namespace {

// A fixed generator of our own, so the designs do not depend on the standard library's distributions.
class Draw {
public:
    // A zero xorshift state would stay zero forever. The multiply spreads nearby seeds apart, and
    // the added 1 makes seed 0 start at 1.
    explicit Draw(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // Each call moves the state on by three shift-xor steps and maps it into lo..hi, both ends
    // included. The range size is worked out in 64 bits so hi - lo + 1 cannot overflow: for
    // -900000..900000 it is 1800001.
    qint32 between(qint32 lo, qint32 hi)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return lo + qint32(m_state % quint64(qint64(hi) - lo + 1));
    }

private:
    quint64 m_state;
};

// Values are drawn in a fixed order: layer, purpose, corner, box size, then the kind's own values.
// Moving or adding one draw shifts every later figure, and with it every digest. The serial
// number, not the generator, picks variants such as path style, alignment, orientation and font.
WriteShapeRecord figure(Draw &d, WriteShapeKind kind, qint32 layers, qint32 purposes, int serial)
{
    WriteShapeRecord f;
    f.kind = kind;
    f.layer = d.between(0, layers - 1);
    f.purpose = d.between(0, purposes - 1);
    const qint32 x = d.between(-900000, 900000), y = d.between(-900000, 900000);
    f.box = {x, y, x + d.between(1, 5000), y + d.between(1, 5000)};
    // Points start at the box corner. A Manhattan list alternates axes, so the second point moves
    // in x and the third in y. A free list moves x by the step and y by up to 300 each time.
    const auto points = [&](int n, bool manhattan) {
        QList<ObjPoint> pts{{x, y}};
        while (pts.size() < n) {
            ObjPoint p = pts.last();
            // OR with 1 makes the step odd, so it is never 0 and two points in a row never
            // coincide on the axis that moved.
            const qint32 step = d.between(-70000, 70000) | 1;
            if (!manhattan)
                p = {p.x + step, p.y + d.between(-300, 300)};
            else if (pts.size() % 2)
                p.x += step;
            else
                p.y += step;
            pts.append(p);
        }
        return pts;
    };
    switch (kind) {
    case WriteShapeKind::Path:
        f.points = points(d.between(2, 6), serial % 2 == 0);
        // Doubling keeps every path width even, from 0 to 600.
        f.width = 2 * d.between(0, 300);
        f.pathStyle = quint8(serial % 4);
        f.beginExt = d.between(0, 40);
        f.endExt = d.between(0, 40);
        break;
    case WriteShapeKind::Polygon:
        f.points = points(d.between(3, 8), serial % 3 == 0);
        break;
    case WriteShapeKind::Line:
        // Serials 4, 9, 14 and so on give a one-point line, the shortest point list.
        f.points = points(serial % 5 == 4 ? 1 : d.between(2, 5), serial % 2 == 1);
        break;
    case WriteShapeKind::Text:
    case WriteShapeKind::EvalText:
        f.text = QStringLiteral("label%1").arg(serial);
        f.origin = {x, y};
        f.height = d.between(1, 900);
        f.alignment = quint8(serial % 9);
        f.orientation = Orientation(serial % 8);
        f.font = quint8(serial % 9);
        break;
    // A dot's box shrinks to its corner point.
    case WriteShapeKind::Dot: f.box = {x, y, x, y}; break;
    case WriteShapeKind::Arc:
        f.arcStart = d.between(-3141, 3141) / 1000.0;
        // One arc in three (serials divisible by 3) stops where it starts.
        f.arcStop = serial % 3 ? d.between(-3141, 3141) / 1000.0 : f.arcStart;
        break;
    case WriteShapeKind::Donut:
        // Even serials get an outer radius of 0; odd ones get a radius from 2 to 9000.
        f.donutRadius = serial % 2 ? d.between(2, 9000) : 0;
        f.donutHoleRadius = d.between(0, 12000);
        break;
    // Rectangles and ellipses keep only the drawn box.
    default: break;
    }
    return f;
}

// The ten kinds in the order everyKind draws them, so serial numbers run through every kind once
// per round.
constexpr WriteShapeKind kAllKinds[] = {WriteShapeKind::Rect, WriteShapeKind::Path,    WriteShapeKind::Polygon,
                                        WriteShapeKind::Text, WriteShapeKind::Line,    WriteShapeKind::Ellipse,
                                        WriteShapeKind::Dot,  WriteShapeKind::EvalText, WriteShapeKind::Arc,
                                        WriteShapeKind::Donut};

// `each` figures of every kind on the given pairs; every `linkEvery`-th figure linked to a net or a pin.
WriteDesign everyKind(quint64 seed, int each, qint32 layers, qint32 purposes, int linkEvery, qint32 linkIds)
{
    Draw d(seed);
    WriteDesign out;
    out.cellName = QStringLiteral("kinds");
    int serial = 0;
    // The serial keeps counting across rounds. With each = 2, the second path gets serial 11
    // rather than 1 and lands on other variants.
    for (int i = 0; i < each; ++i)
        for (WriteShapeKind k : kAllKinds)
            out.shapes.append(figure(d, k, layers, purposes, serial++));
    // Links are drawn after all the figures, so they do not shift the figures' values. Odd indices
    // get a pin and even ones a net: with linkEvery 3, figures 0, 3 and 6 get net, pin, net. With
    // an even linkEvery, every linked figure gets a net.
    if (linkEvery > 0)
        for (qsizetype i = 0; i < out.shapes.size(); i += linkEvery)
            (i % 2 ? out.shapes[i].pin : out.shapes[i].net) = d.between(0, linkIds - 1);
    return out;
}

// One figure of each kind given, on up to two pairs; every `linkEvery`-th linked.
WriteDesign pick(quint64 seed, std::initializer_list<WriteShapeKind> kinds, int linkEvery)
{
    Draw d(seed);
    WriteDesign out;
    out.cellName = QStringLiteral("few");
    int serial = 0;
    for (WriteShapeKind k : kinds)
        out.shapes.append(figure(d, k, 2, 1, serial++));
    if (linkEvery > 0)
        for (qsizetype i = 0; i < out.shapes.size(); i += linkEvery)
            (i % 2 ? out.shapes[i].pin : out.shapes[i].net) = qint32(i);
    return out;
}

// Rectangles and every `polygonEvery`-th figure a polygon, as the writer benchmark draws them.
WriteDesign rectsAndPolygons(qint64 n, qint32 layers, int polygonEvery)
{
    WriteDesign out;
    out.cellName = QStringLiteral("bulk");
    out.shapes.reserve(n);
    for (qint64 i = 0; i < n; ++i) {
        WriteShapeRecord s;
        // polygonEvery 0 gives only rectangles. With 2, every even index is a polygon, so 140000
        // figures hold 70000 polygons.
        const bool polygon = polygonEvery > 0 && i % polygonEvery == 0;
        s.kind = polygon ? WriteShapeKind::Polygon : WriteShapeKind::Rect;
        // Layers cycle with the index, so 900 figures over 300 layers put three on each layer.
        s.layer = qint32(i % layers);
        s.box = {qint32(i), 0, qint32(i) + 10, 10};
        if (polygon)
            s.points = {{qint32(i), 0}, {qint32(i) + 10, 3}, {qint32(i), 9}};
        out.shapes.append(s);
    }
    return out;
}

// Instances of every kind, nets, terms, pins, connections, a boundary, properties and vias.
WriteDesign placements()
{
    // Twenty figures, two of each kind, on three layers and two purposes, with every third figure
    // linked to an id below 20.
    WriteDesign out = everyKind(11, 2, 3, 2, 3, 20);
    out.cellName = QStringLiteral("top");
    for (int i = 0; i < 12; ++i) {
        WriteNetRecord n;
        // Nets 4 and 9 get an empty name, and net 2 alone is global.
        n.name = i % 5 == 4 ? QString() : QStringLiteral("n%1").arg(i);
        n.global = quint8(i == 2);
        out.connectivity.nets.append(n);
        WriteTermRecord t;
        t.name = QStringLiteral("T%1").arg(i);
        t.net = i;
        // Term i names net i, and pin i names term i. Term types cycle 0, 1, 2.
        t.termType = quint8(i % 3);
        out.connectivity.terms.append(t);
        WritePinRecord p;
        p.name = QStringLiteral("P%1").arg(i);
        p.term = i;
        out.connectivity.pins.append(p);
    }
    WriteInstRecord a;
    a.name = QStringLiteral("I0");
    a.libName = QStringLiteral("lib");
    a.cellName = QStringLiteral("inv");
    a.viewName = QStringLiteral("layout");
    a.origin = {-5, 7};
    a.orientation = Orientation::R270;
    // The array, vector and bit instances are copies of I0, so they keep its library, view, origin
    // and R270; the array also takes cell nand. The unnamed instance copies the array before it is
    // made scalar.
    WriteInstRecord arr = a;
    arr.kind = InstKind::Array;
    arr.name = QStringLiteral("ARR");
    arr.cellName = QStringLiteral("nand");
    arr.rows = 2;
    arr.columns = 3;
    arr.dx = 30;
    arr.dy = 40;
    WriteInstRecord vec = a;
    vec.kind = InstKind::Vector;
    vec.name = vec.baseName = QStringLiteral("V");
    vec.rangeStop = 3;
    WriteInstRecord bit = a;
    bit.kind = InstKind::VectorBit;
    bit.name = bit.baseName = QStringLiteral("B");
    bit.bitIndex = 2;
    WriteInstRecord unnamed = arr;
    unnamed.kind = InstKind::Scalar;
    unnamed.name.clear();
    out.instances << a << arr << vec << bit << unnamed;
    for (int i = 0; i < 4; ++i)
        out.connectivity.instTerms.append({i, i % 2, i});
    out.connectivity.prBoundaries.append({{0, 0}, {1000, 0}, {1000, 800}, {0, 800}});
    WritePropRecord s;
    s.name = QStringLiteral("note");
    s.stringValue = QStringLiteral("hello");
    // n and r are copies of s, so they keep its string value hello while valueType marks them as
    // an integer and a double. s keeps the default value type 4 and owner -1.
    WritePropRecord n = s;
    n.name = QStringLiteral("count");
    n.valueType = 0;
    n.intValue = -42;
    n.ownerType = 26;
    n.owner = 3;
    WritePropRecord r = s;
    r.name = QStringLiteral("ratio");
    r.valueType = 6;
    r.doubleValue = 2.5;
    r.ownerType = 18;
    r.owner = 1;
    out.connectivity.props << s << n << r;
    WriteViaRecord v;
    v.viaDefName = QStringLiteral("M1_M2");
    v.origin = {10, 20};
    WriteViaRecord own = v;
    own.origin = {30, 40};
    own.hasParams = true;
    // The block words are set directly, not through StdViaParams, so the digest also covers the
    // raw words at positions 0, 19, 20 and 21.
    own.params[0] = 5;
    own.params[19] = 2;
    own.params[20] = 3;
    own.params[21] = 0xFFFFFFFEu;
    // The custom via is a copy of v, so it keeps the definition name M1_M2 beside its master.
    WriteViaRecord custom = v;
    custom.custom = true;
    custom.libName = QStringLiteral("vialib");
    custom.cellName = QStringLiteral("cut");
    custom.viewName = QStringLiteral("layout");
    // v appears twice with the same definition and no values of its own, beside one via that has
    // its own values and one custom via.
    out.vias << v << own << custom << v;
    return out;
}

// Each case builds its design only when run. The expected SHA-256 is lower-case hex, as toHex()
// gives it.
struct DigestCase {
    const char *name;
    std::function<WriteDesign()> design;
    const char *sha256;
};

TEST(WrittenBytes, FixedDesignsKeepTheirDigests)
{
    const DigestCase cases[] = {
        {"every kind once, one pair", [] { return everyKind(1, 1, 1, 1, 0, 0); },
         "76453072042c63266b5b34604d9832658c5194015d7323205e118815c04e1425"},
        {"every kind thrice, three pairs, linked", [] { return everyKind(2, 3, 3, 1, 2, 40); },
         "dfb84c171a6501773e445ae501bad69c30270e76c734f39b7132197d62598ceb"},
        {"every kind four times, four pairs", [] { return everyKind(3, 4, 2, 2, 0, 0); },
         "96eedc86dcf495f15a1efd4b2974e344b9afd426afa6cd228da06cb72b58048f"},
        {"every kind 60 times, 36 pairs, wide links", [] { return everyKind(4, 60, 12, 3, 3, 300); },
         "d69db00563dfc379bdb5deecde15d5749fdd43cba7fb75e88c0302111ead2001"},
        {"rectangles on one pair", [] { return rectsAndPolygons(300, 1, 0); },
         "85359ea4986043eb9e072ea011e1b1c23068b02dc2929be21ba80daa961a66a7"},
        {"rectangles on three pairs", [] { return rectsAndPolygons(7, 3, 0); },
         "c8e2490925d07e4145511fd7f1b6613b87f044a5355df983faaa7d77004dc0db"},
        {"300 pairs", [] { return rectsAndPolygons(900, 300, 2); },
         "911ebfe2acd16d1bbaeba97c993c2046691062252fd514ff19c6743948b4087c"},
        {"70,000 polygons among rectangles", [] { return rectsAndPolygons(140000, 5, 2); },
         "708e48352ba4990e8170e929d20bd904899bacd2835c381ede4427cf88866266"},
        {"three figures", [] { return pick(5, {WriteShapeKind::Polygon, WriteShapeKind::Text, WriteShapeKind::Rect}, 0); },
         "77085197193d23f089f05b43f89d0ee51a5768d809d1ba3fe188e09f07af03de"},
        {"four figures, linked", [] {
             return pick(6, {WriteShapeKind::Path, WriteShapeKind::Rect, WriteShapeKind::Line, WriteShapeKind::Donut}, 1);
         },
         "18912ff03e23ca66c8b59b9eab3ecfad04d9afe7f8894a1c0c50353962ac7bc9"},
        {"placements, vias and connectivity", placements,
         "2865ab7bf6456bceffdb2ffdd36671819b7432094070b1235cee0d703d3dee8a"},
    };
    for (const DigestCase &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray image;
        QString error;
        // Every case is assembled uncompressed with the same fixed number, so the image depends on
        // the design alone. ASSERT stops the loop at the first design the writer refuses.
        ASSERT_TRUE(assembleDesignFile(c.design(), false, 1700000000, image, error)) << error.toStdString();
        // The hash covers the whole image held in memory; no file is written.
        EXPECT_EQ(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex().toStdString(), c.sha256);
    }
}

} // namespace
