// Designs written by the writer entry and read back through the reader: shapes, instances,
// connectivity and properties come back as written, plain and compressed.
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>

using namespace oa;

namespace {

// Builds a rectangle with the given layer, purpose and box.
WriteShapeRecord rect(qint32 layer, qint32 purpose, ObjBox box)
{
    WriteShapeRecord s;
    s.kind = WriteShapeKind::Rect;
    s.layer = layer;
    s.purpose = purpose;
    s.box = box;
    return s;
}

// Builds a point-list figure with purpose fixed at 1. The box keeps its default, so tests that
// need one, such as the empty line, set it afterwards.
WriteShapeRecord withPoints(WriteShapeKind kind, qint32 layer, QList<ObjPoint> pts)
{
    WriteShapeRecord s;
    s.kind = kind;
    s.layer = layer;
    s.purpose = 1;
    s.points = std::move(pts);
    return s;
}

// Builds a text on layer 7, purpose 2 and height 40, with a box from the origin to the origin plus
// (100, 40). orient is cast straight to Orientation, and the tests pass 0 to 7.
WriteShapeRecord text(const QString &t, ObjPoint at, quint8 align, quint8 orient, quint8 font)
{
    WriteShapeRecord s;
    s.kind = WriteShapeKind::Text;
    s.layer = 7;
    s.purpose = 2;
    s.text = t;
    s.origin = at;
    s.height = 40;
    s.alignment = align;
    s.orientation = Orientation(orient);
    s.font = font;
    s.box = {at.x, at.y, at.x + 100, at.y + 40};
    return s;
}

// A catalogue of every figure kind, links, instances of every kind, connectivity and properties.
WriteDesign catalogue()
{
    // Later tests rely on the shape indices. 0 is the rectangle, 1 and 2 the polygons, 3 and 4 the
    // paths, 5 the line, 6 to 14 the texts, and 15 to 18 the ellipse, dot, arc and donut. From 19
    // on come 1600 plain rectangles, 1619 shapes in all.
    WriteDesign d;
    d.cellName = QStringLiteral("top");
    d.shapes.append(rect(1, 0, {-100, -200, 50, 60}));
    // A four-point Manhattan square and a triangle, so both kinds of polygon are written.
    d.shapes.append(withPoints(WriteShapeKind::Polygon, 2, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    d.shapes.append(withPoints(WriteShapeKind::Polygon, 2, {{0, 0}, {100, 30}, {-40, 90}}));
    WriteShapeRecord path = withPoints(WriteShapeKind::Path, 3, {{0, 0}, {0, 500}, {300, 500}});
    path.width = 20;
    d.shapes.append(path);
    // A diagonal path with path style 2; PathWidthsFirstPointsAndTextAttributesAgree checks its
    // first point.
    WriteShapeRecord diag = withPoints(WriteShapeKind::Path, 3, {{-10, -10}, {200, 190}});
    diag.width = 10;
    diag.pathStyle = 2;
    d.shapes.append(diag);
    d.shapes.append(withPoints(WriteShapeKind::Line, 4, {{5, 5}, {50, -70}, {90, 10}}));
    // In these nine texts, alignment and font run from 0 to 8 and orientation wraps at 8. The last
    // text, a = 8, gets alignment 8, orientation 0 and font 8.
    for (quint8 a = 0; a < 9; ++a)
        d.shapes.append(text(QStringLiteral("t%1").arg(a), {10 * a, -20}, a, quint8(a % 8), quint8(a)));
    WriteShapeRecord ell = rect(5, 0, {0, 0, 40, 20});
    ell.kind = WriteShapeKind::Ellipse;
    d.shapes.append(ell);
    // A dot has a zero-size box: x1 = x2 = 7 and y1 = y2 = 8.
    WriteShapeRecord dot = rect(5, 0, {7, 8, 7, 8});
    dot.kind = WriteShapeKind::Dot;
    d.shapes.append(dot);
    WriteShapeRecord arc = rect(6, 0, {0, 0, 100, 100});
    arc.kind = WriteShapeKind::Arc;
    arc.arcStart = 0.0;
    arc.arcStop = 3.0;
    d.shapes.append(arc);
    WriteShapeRecord donut = rect(6, 0, {0, 0, 100, 100});
    donut.kind = WriteShapeKind::Donut;
    donut.donutRadius = 50;
    donut.donutHoleRadius = 20;
    d.shapes.append(donut);
    // 1600 rectangles on layers cycling 10, 11, 12. Each box runs from (10i, -i) to (10i + 5, 5),
    // so i = 0 gives 0, 0, 5, 5 and i = 1599 gives 15990, -1599, 15995, 5.
    for (int i = 0; i < 1600; ++i)
        d.shapes.append(rect(10 + i % 3, 0, {i * 10, -i, i * 10 + 5, 5}));

    // Nets, terms and pins are linked by index: term i names net i, and pin i names term i. Every
    // tenth net (i = 9, 19, ...) is left unnamed, only net 3 is global, and term types cycle 0, 1,
    // 2.
    for (int i = 0; i < 50; ++i) {
        WriteNetRecord n;
        n.name = i % 10 == 9 ? QString() : QStringLiteral("n%1").arg(i);
        n.global = i == 3;
        d.connectivity.nets.append(n);
        WriteTermRecord t;
        t.name = QStringLiteral("T%1").arg(i);
        t.net = i;
        t.termType = quint8(i % 3);
        d.connectivity.terms.append(t);
        WritePinRecord p;
        p.name = QStringLiteral("P%1").arg(i);
        p.term = i;
        d.connectivity.pins.append(p);
    }
    // The first rectangle is tied to net 0 and pin 0.
    d.shapes[0].net = 0;
    d.shapes[0].pin = 0;

    // Seven instances: I0 at (-5, 7) with R270, I1, the 2 × 4 array ARR with steps 30 and 40, the
    // vector V over 0 to 3, two bits of B at indices 3 and 1, and an unnamed copy of I1. Each copy
    // starts from I0 or I1, so lib, cell and view stay set.
    WriteInstRecord a;
    a.name = QStringLiteral("I0");
    a.libName = QStringLiteral("lib");
    a.cellName = QStringLiteral("inv");
    a.viewName = QStringLiteral("layout");
    a.origin = {-5, 7};
    a.orientation = Orientation::R270;
    d.instances.append(a);
    WriteInstRecord b = a;
    b.name = QStringLiteral("I1");
    b.cellName = QStringLiteral("nand");
    b.origin = {100, 200};
    b.orientation = Orientation::R0;
    d.instances.append(b);
    WriteInstRecord arr = a;
    arr.kind = InstKind::Array;
    arr.name = QStringLiteral("ARR");
    arr.rows = 2;
    arr.columns = 4;
    arr.dx = 30;
    arr.dy = 40;
    d.instances.append(arr);
    WriteInstRecord vec = a;
    vec.kind = InstKind::Vector;
    vec.name = vec.baseName = QStringLiteral("V");
    vec.rangeStart = 0;
    vec.rangeStop = 3;
    d.instances.append(vec);
    for (int bit : {3, 1}) {
        WriteInstRecord vb = a;
        vb.kind = InstKind::VectorBit;
        vb.name = vb.baseName = QStringLiteral("B");
        vb.bitIndex = bit;
        vb.origin = {bit * 10, -bit};
        d.instances.append(vb);
    }
    WriteInstRecord unnamed = b;
    unnamed.name.clear();
    d.instances.append(unnamed);

    // Instance terminals of instances 0 to 3 sit on nets 0, 1, 0, 1, and the reader reports these
    // nets one higher.
    for (int i = 0; i < 4; ++i) {
        WriteInstTermRecord it;
        it.inst = i;
        it.net = i % 2;
        d.connectivity.instTerms.append(it);
    }
    // One four-point boundary, above the minimum of three points.
    d.connectivity.prBoundaries.append({{0, 0}, {1000, 0}, {1000, 800}, {0, 800}});

    // Four value types: a string, an integer owned through owner type 26 and index 3, a double
    // through owner type 18 and index 1, and a boolean. PropertiesComeBackAsWritten expects the
    // quoted hello, -42, 2.5 and true.
    WritePropRecord sp;
    sp.name = QStringLiteral("note");
    sp.stringValue = QStringLiteral("hello");
    d.connectivity.props.append(sp);
    WritePropRecord ip;
    ip.name = QStringLiteral("count");
    ip.valueType = 0;
    ip.intValue = -42;
    ip.ownerType = 26;
    ip.owner = 3;
    d.connectivity.props.append(ip);
    WritePropRecord dp;
    dp.name = QStringLiteral("ratio");
    dp.valueType = 6;
    dp.doubleValue = 2.5;
    dp.ownerType = 18;
    dp.owner = 1;
    d.connectivity.props.append(dp);
    WritePropRecord bp;
    bp.name = QStringLiteral("flag");
    bp.valueType = 8;
    bp.boolValue = 1;
    d.connectivity.props.append(bp);
    return d;
}

class DesignRoundTrip : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
    // Writes d, opens it and decodes the cell-view tables. The checks use EXPECT because gtest's
    // ASSERT macros only work in functions that return void, so a reader is returned even after a
    // failure. Every call uses the same path, so a later write in one test replaces the earlier
    // file.
    std::unique_ptr<OaDbReader> writeAndOpen(const WriteDesign &d)
    {
        const QString path = dir.filePath(QStringLiteral("lib/top/layout/layout.oa"));
        QString error;
        EXPECT_TRUE(writeDesign(path, d, error, GetParam())) << error.toStdString();
        auto r = std::make_unique<OaDbReader>();
        EXPECT_TRUE(r->open(path)) << r->lastError().toStdString();
        EXPECT_TRUE(r->warning().isEmpty()) << r->warning().toStdString();
        EXPECT_TRUE(r->impl().dataTblMapParsed && r->impl().stringTableParsed);
        r->decodeTables(kDecodeCellView);
        return r;
    }
};

// File shape kind of each figure kind.
// A figure comes back with the kind it was written with: the writer and files number kinds alike.
bool isKind(WriteShapeKind kind, std::initializer_list<WriteShapeKind> kinds)
{
    // True when kind is one of kinds.
    return std::any_of(kinds.begin(), kinds.end(), [kind](WriteShapeKind k) { return kind == k; });
}

TEST_P(DesignRoundTrip, ShapesComeBackAsWritten)
{
    const WriteDesign d = catalogue();
    auto r = writeAndOpen(d);
    const QList<ShapeRecord> &shapes = r->shapes();
    // Shapes are compared index by index: kind, layer and purpose for all, then the box for
    // box-shaped kinds, the point list for paths, polygons and lines, and text, origin and height
    // for texts.
    ASSERT_EQ(shapes.size(), d.shapes.size());
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        const WriteShapeRecord &w = d.shapes.at(i);
        const ShapeRecord &s = shapes.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(s.kind, w.kind);
        EXPECT_EQ(s.layer, w.layer);
        EXPECT_EQ(s.purpose, w.purpose);
        if (isKind(w.kind, {WriteShapeKind::Rect, WriteShapeKind::Ellipse, WriteShapeKind::Dot, WriteShapeKind::Arc, WriteShapeKind::Donut})) {
            EXPECT_EQ(s.box.x1, w.box.x1);
            EXPECT_EQ(s.box.y1, w.box.y1);
            EXPECT_EQ(s.box.x2, w.box.x2);
            EXPECT_EQ(s.box.y2, w.box.y2);
        }
        if (isKind(w.kind, {WriteShapeKind::Path, WriteShapeKind::Polygon, WriteShapeKind::Line})) {
            ASSERT_EQ(s.points.size(), w.points.size());
            for (qsizetype k = 0; k < w.points.size(); ++k) {
                EXPECT_EQ(s.points.at(k).x, w.points.at(k).x);
                EXPECT_EQ(s.points.at(k).y, w.points.at(k).y);
            }
        }
        if (w.kind == WriteShapeKind::Text) {
            EXPECT_EQ(s.text(), w.text);
            EXPECT_EQ(s.origin().x, w.origin.x);
            EXPECT_EQ(s.origin().y, w.origin.y);
            EXPECT_EQ(s.height(), w.height);
        }
    }
}

// Once decoded differently: path widths (stored plus one, as real files do), the first point of
// diagonal paths and Manhattan polygons (the point heap counts from 1), and text attributes when
// the text sub-table stands at phase 0 (real files keep a spare word before every sub-table).
TEST_P(DesignRoundTrip, PathWidthsFirstPointsAndTextAttributesAgree)
{
    const WriteDesign d = catalogue();
    auto r = writeAndOpen(d);
    const QList<ShapeRecord> &shapes = r->shapes();
    ASSERT_EQ(shapes.size(), d.shapes.size());
    // Indices follow the catalogue: 1 is the square polygon, 3 the path of width 20, 4 the
    // diagonal path starting at (-10, -10), and 6 to 14 the texts.
    EXPECT_EQ(shapes.at(1).points.value(0).y, 0);
    EXPECT_EQ(shapes.at(3).width, 20);
    EXPECT_EQ(shapes.at(4).points.value(0).x, -10);
    for (int i = 6; i < 15; ++i) {
        EXPECT_EQ(shapes.at(i).alignment(), d.shapes.at(i).alignment) << i;
        // Text orientation is compared against code() of the written value, while instance
        // orientations are compared directly.
        EXPECT_EQ(shapes.at(i).orientation(), code(d.shapes.at(i).orientation)) << i;
    }
}

TEST_P(DesignRoundTrip, InstancesComeBackAsWritten)
{
    const WriteDesign d = catalogue();
    auto r = writeAndOpen(d);
    const QList<InstRecord> &insts = r->instances();
    // Instances come back in written order. The unnamed last instance skips the name check because
    // it has no name to compare.
    ASSERT_EQ(insts.size(), d.instances.size());
    for (qsizetype i = 0; i < insts.size(); ++i) {
        SCOPED_TRACE(i);
        const WriteInstRecord &w = d.instances.at(i);
        const InstRecord &g = insts.at(i);
        if (!w.name.isEmpty()) {
            EXPECT_EQ(g.name, w.name);
        }
        EXPECT_EQ(g.x, w.origin.x);
        EXPECT_EQ(g.y, w.origin.y);
        EXPECT_EQ(g.orientation, w.orientation);
        EXPECT_EQ(g.libName, w.libName);
        EXPECT_EQ(g.cellName, w.cellName);
        EXPECT_EQ(g.viewName, w.viewName);
        // Only arrays carry rows, columns and steps, and dx and dy come back as spacingX and
        // spacingY.
        if (w.kind == InstKind::Array) {
            EXPECT_EQ(g.rows, w.rows);
            EXPECT_EQ(g.columns, w.columns);
            EXPECT_EQ(g.spacingX, w.dx);
            EXPECT_EQ(g.spacingY, w.dy);
        }
    }
}

TEST_P(DesignRoundTrip, ConnectivityComesBackAsWritten)
{
    const WriteDesign d = catalogue();
    auto r = writeAndOpen(d);
    const QList<NetRecord> &nets = r->nets();
    ASSERT_EQ(nets.size(), d.connectivity.nets.size());
    // An unnamed net gets N__ followed by its 1-based position, so net 9 comes back as N__10.
    // Every net must read as belonging to the block.
    for (qsizetype i = 0; i < nets.size(); ++i) {
        const QString want = d.connectivity.nets.at(i).name;
        EXPECT_EQ(nets.at(i).name, want.isEmpty() ? QStringLiteral("N__%1").arg(i + 1) : want);
        EXPECT_EQ(nets.at(i).isGlobal, i == 3) << i;
        EXPECT_TRUE(nets.at(i).inBlock) << i;
    }
    const QList<TermRecord> &terms = r->terms();
    ASSERT_EQ(terms.size(), d.connectivity.terms.size());
    for (qsizetype i = 0; i < terms.size(); ++i) {
        // Terms keep their names and their term types 0 to 2.
        EXPECT_EQ(terms.at(i).name, d.connectivity.terms.at(i).name);
        EXPECT_EQ(terms.at(i).termType, d.connectivity.terms.at(i).termType);
    }
    const QList<PinRecord> &pins = r->pins();
    ASSERT_EQ(pins.size(), d.connectivity.pins.size());
    for (qsizetype i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(pins.at(i).name, d.connectivity.pins.at(i).name);
        // Pins keep their term index unchanged, unlike the nets of instance terminals below.
        EXPECT_EQ(pins.at(i).term, d.connectivity.pins.at(i).term);
    }
    const QList<InstTermRecord> &its = r->instTerms();
    ASSERT_EQ(its.size(), d.connectivity.instTerms.size());
    for (qsizetype i = 0; i < its.size(); ++i) {
        EXPECT_EQ(its.at(i).inst, d.connectivity.instTerms.at(i).inst);
        // Nets of instance terminals come back one higher: 0 and 1 read as 1 and 2.
        EXPECT_EQ(its.at(i).net, d.connectivity.instTerms.at(i).net + 1);
    }
}

TEST_P(DesignRoundTrip, PropertiesComeBackAsWritten)
{
    const WriteDesign d = catalogue();
    auto r = writeAndOpen(d);
    const QList<PropRecord> &props = r->properties();
    ASSERT_EQ(props.size(), d.connectivity.props.size());
    QHash<QString, QString> byName;
    // Values come back as text: the string in quotes, the integer and the boolean as words, and
    // the double as a number that parses back to 2.5.
    for (const PropRecord &p : props)
        byName.insert(p.name, p.value);
    EXPECT_EQ(byName.value("note"), "\"hello\"");
    EXPECT_EQ(byName.value("count"), "-42");
    EXPECT_EQ(byName.value("ratio").toDouble(), 2.5);
    EXPECT_EQ(byName.value("flag"), "true");
    // Only the integer property's owner type is checked.
    for (const PropRecord &p : props) {
        if (p.name == "count") {
            EXPECT_EQ(p.ownerType, 26);
        }
    }
}

// Application values of every element width (offsets and lengths of 1, 2 and 4 bytes), binary and
// empty values, floats and enums read back byte for byte; too many application bytes are refused.
TEST_P(DesignRoundTrip, ApplicationFloatAndEnumValuesComeBackExactly)
{
    // binary holds every byte value from 0 to 255 once, so a value that is not text is also
    // covered.
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    // The heaps total 6, 560 and 65536 bytes (5 + 0 + 1, 256 + 300 + 4 and 65535 + 1); the last
    // total is more than two bytes can count. The first heap also holds an empty value.
    const QList<QList<QByteArray>> heaps = {
        {"(a b)", QByteArray(), "x"},
        {binary, QByteArray(300, 'q'), "tail"},
        {QByteArray(65535, 'w'), "z"},
    };
    for (const QList<QByteArray> &values : heaps) {
        WriteDesign d;
        d.cellName = QStringLiteral("data");
        for (qsizetype i = 0; i < values.size(); ++i) {
            WritePropRecord p;
            p.name = QStringLiteral("app%1").arg(i);
            p.valueType = 5;
            // Odd entries take ILList and even ones otherApp, so each heap, holding two or three
            // values, has both application types.
            p.appType = i % 2 ? QStringLiteral("ILList") : QStringLiteral("otherApp");
            p.appData = values.at(i);
            d.connectivity.props.append(p);
        }
        WritePropRecord f;
        f.name = QStringLiteral("scale");
        f.valueType = 2;
        f.floatValue = 0.1f;
        d.connectivity.props.append(f);
        WritePropRecord e;
        e.name = QStringLiteral("mode");
        // Value type 12 carries its text in stringValue and reads back quoted, like a string.
        e.valueType = 12;
        e.stringValue = QStringLiteral("fast");
        d.connectivity.props.append(e);
        // Each heap is written to the same path, replacing the previous file.
        auto r = writeAndOpen(d);
        const QList<PropRecord> &props = r->properties();
        ASSERT_EQ(props.size(), d.connectivity.props.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(props.at(i).valueType, 5);
            EXPECT_EQ(props.at(i).appType, d.connectivity.props.at(i).appType);
            EXPECT_EQ(props.at(i).appData, values.at(i));
        }
        // The float and the enum follow the application values, at indices values.size() and
        // values.size() + 1.
        const PropRecord &scale = props.at(values.size());
        float back = 0;
        // The low 32 bits of valueBits are read back as a float, so the comparison is bit for bit.
        const quint32 bits = quint32(scale.valueBits);
        std::memcpy(&back, &bits, sizeof back);
        EXPECT_EQ(scale.valueType, 2);
        EXPECT_EQ(back, 0.1f);
        EXPECT_EQ(props.at(values.size() + 1).valueType, 12);
        EXPECT_EQ(props.at(values.size() + 1).value, "\"fast\"");
    }

    // One byte over kMaxAppPropertyBytes is refused with a message about application property
    // values, before the file exists.
    WriteDesign tooBig;
    tooBig.cellName = QStringLiteral("data");
    WritePropRecord big;
    big.name = QStringLiteral("big");
    big.valueType = 5;
    big.appData = QByteArray(kMaxAppPropertyBytes + 1, 'b');
    tooBig.connectivity.props.append(big);
    const QString path = dir.filePath(QStringLiteral("big/data.dm"));
    QString error;
    EXPECT_FALSE(writeDesign(path, tooBig, error, GetParam()));
    EXPECT_TRUE(error.contains(QStringLiteral("application property values"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    // A property without a name would make the whole file unreadable.
    WriteDesign unnamed;
    // A string property with no name is refused with its own message, again before the file
    // exists.
    unnamed.cellName = QStringLiteral("data");
    WritePropRecord blank;
    blank.stringValue = QStringLiteral("value");
    unnamed.connectivity.props.append(blank);
    EXPECT_FALSE(writeDesign(path, unnamed, error, GetParam()));
    EXPECT_EQ(error, QStringLiteral("property without a name"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// More than four texts use the clipped column forms: every attribute of every text comes back.
TEST_P(DesignRoundTrip, ManyTextsKeepEveryAttribute)
{
    // Heights 30 to 38 and alignments 0 to 8 differ for each text, orientation wraps at 8, and all
    // share font 3, so a value shifted to a neighbouring text would show.
    WriteDesign d;
    d.cellName = QStringLiteral("labels");
    for (int i = 0; i < 9; ++i) {
        WriteShapeRecord t = text(QStringLiteral("L%1").arg(i), {i * 7, -i}, quint8(i), quint8(i % 8), 3);
        t.height = 30 + i;
        d.shapes.append(t);
    }
    auto r = writeAndOpen(d);
    ASSERT_EQ(r->shapes().size(), d.shapes.size());
    for (qsizetype i = 0; i < d.shapes.size(); ++i) {
        const ShapeRecord &s = r->shapes().at(i);
        const WriteShapeRecord &w = d.shapes.at(i);
        EXPECT_EQ(s.text(), w.text) << i;
        EXPECT_EQ(s.height(), w.height) << i;
        EXPECT_EQ(s.alignment(), w.alignment) << i;
        EXPECT_EQ(s.orientation(), code(w.orientation)) << i;
        EXPECT_EQ(s.origin().x, w.origin.x) << i;
        EXPECT_EQ(s.origin().y, w.origin.y) << i;
    }
}

// The geometry index of the last rows stands in the word that opens the next member; it once held
// the largest index instead, so a polygon in rows 5 to 7 of 8 (or the last of 250,000 shapes, at
// two-byte width) lost its geometry and the reader dropped it.
TEST_P(DesignRoundTrip, LastRowsKeepTheirGeometryIndex)
{
    // shapes is the figure count, and figure i is a polygon when i % polygonEvery == polygonEvery
    // - 1. Case {6, 6} gives index 5 only, {8, 2} gives 1, 3, 5 and 7, and {600, 2} and {1204, 4}
    // give 300 and 301 polygons, both past 255.
    struct Case {
        int shapes;
        int polygonEvery;
    };
    // One byte per index: the tail word holds rows 4.. of 5 to 8 rows and 8.. of 9; two bytes
    // (more than 255 polygons): the last two rows.
    for (const Case c : {Case{6, 6}, Case{7, 7}, Case{8, 2}, Case{9, 9}, Case{600, 2}, Case{1204, 4}}) {
        SCOPED_TRACE(c.shapes);
        WriteDesign d;
        d.cellName = QStringLiteral("grid");
        for (int i = 0; i < c.shapes; ++i) {
            // Shapes sit 100 to a row on a 200 grid, each 100 × 100, with layers cycling 1 to 8.
            const qint32 x = (i % 100) * 200, y = (i / 100) * 200;
            WriteShapeRecord s = rect(1 + i % 8, 0, {x, y, x + 100, y + 100});
            if (i % c.polygonEvery == c.polygonEvery - 1) {
                s.kind = WriteShapeKind::Polygon;
                s.points = {{x, y}, {x + 100, y}, {x + 50, y + 100}};
            }
            d.shapes.append(s);
        }
        auto r = writeAndOpen(d);
        ASSERT_EQ(r->shapes().size(), d.shapes.size());
        for (qsizetype i = 0; i < d.shapes.size(); ++i) {
            // A rectangle has no point list and a polygon has its three points, so the counts show
            // whether each polygon kept its geometry.
            EXPECT_EQ(r->shapes().at(i).kind, d.shapes.at(i).kind) << i;
            EXPECT_EQ(r->shapes().at(i).points.size(), d.shapes.at(i).points.size()) << i;
        }
    }
}

// A one-point or empty line once made every list of the line sub-table unreadable: they now come
// back from their boxes (the reader's form of a line without a list), the other lines keep theirs.
TEST_P(DesignRoundTrip, OnePointLineSparesTheOtherLines)
{
    // Four lines: two points, one point, three points, and an empty list with box 3, 4, 30, 40.
    WriteDesign d;
    d.cellName = QStringLiteral("lines");
    d.shapes.append(withPoints(WriteShapeKind::Line, 1, {{0, 0}, {10, 20}}));
    d.shapes.append(withPoints(WriteShapeKind::Line, 1, {{-5, 7}}));
    d.shapes.append(withPoints(WriteShapeKind::Line, 1, {{100, 0}, {100, 50}, {180, 50}}));
    WriteShapeRecord empty = withPoints(WriteShapeKind::Line, 1, {});
    empty.box = {3, 4, 30, 40};
    d.shapes.append(empty);
    auto r = writeAndOpen(d);
    ASSERT_EQ(r->shapes().size(), 4);
    EXPECT_EQ(r->shapes().at(0).points, (QList<Point>{{0, 0}, {10, 20}}));
    // The one-point line comes back as its point twice.
    EXPECT_EQ(r->shapes().at(1).points, (QList<Point>{{-5, 7}, {-5, 7}}));
    EXPECT_EQ(r->shapes().at(2).points, (QList<Point>{{100, 0}, {100, 50}, {180, 50}}));
    // The box 3, 4, 30, 40 gives (x1, y2) = (3, 40) and (x2, y1) = (30, 4).
    EXPECT_EQ(r->shapes().at(3).points, (QList<Point>{{3, 40}, {30, 4}})); // no list: the box's diagonal
}

// Arrays among plain instances, with no vector instance in the design: each keeps its own step.
TEST_P(DesignRoundTrip, ArraysAfterPlainInstancesKeepTheirSteps)
{
    WriteDesign d;
    d.cellName = QStringLiteral("arrays");
    WriteInstRecord plain;
    plain.libName = QStringLiteral("lib");
    plain.cellName = QStringLiteral("inv");
    plain.viewName = QStringLiteral("layout");
    // I0 and I1 are plain instances at x 0 and 100; I2 is a 3 × 5 array stepping 20 in x and 30 in
    // y.
    for (int i = 0; i < 3; ++i) {
        WriteInstRecord w = plain;
        w.name = QStringLiteral("I%1").arg(i);
        w.origin = {i * 100, 0};
        if (i == 2) {
            w.kind = InstKind::Array;
            w.rows = 3;
            w.columns = 5;
            w.dx = 20;
            w.dy = 30;
        }
        d.instances.append(w);
    }
    auto r = writeAndOpen(d);
    const QList<InstRecord> &insts = r->instances();
    ASSERT_EQ(insts.size(), 3);
    EXPECT_FALSE(insts.at(0).isArray);
    EXPECT_FALSE(insts.at(1).isArray);
    ASSERT_TRUE(insts.at(2).isArray);
    EXPECT_EQ(insts.at(2).rows, 3);
    EXPECT_EQ(insts.at(2).columns, 5);
    EXPECT_EQ(insts.at(2).spacingX, 20);
    EXPECT_EQ(insts.at(2).spacingY, 30);
}

// A vector runs in the order its range gives, descending (I[4:1]) as well as ascending, and its
// definition spans its bits and those of the vector bits that share its name, whatever the order.
TEST_P(DesignRoundTrip, VectorsKeepTheOrderOfTheirBits)
{
    struct Case {
        qint32 start, stop;
    };
    QList<VectorInstDefRecord> defs;
    // The range runs 4 to 1 in the first pass and 1 to 4 in the second. A bit of the same name at
    // index 6 lies outside both, so the definition must take it in as well.
    for (const Case &c : {Case{4, 1}, Case{1, 4}}) {
        SCOPED_TRACE(c.start);
        WriteDesign d;
        d.cellName = QStringLiteral("mux");
        WriteInstRecord vector;
        vector.kind = InstKind::Vector;
        vector.name = vector.baseName = QStringLiteral("I");
        vector.libName = QStringLiteral("lib");
        vector.cellName = QStringLiteral("sel");
        vector.viewName = QStringLiteral("symbol");
        vector.rangeStart = c.start;
        vector.rangeStop = c.stop;
        WriteInstRecord bit = vector;
        bit.kind = InstKind::VectorBit;
        bit.bitIndex = 6;
        bit.origin = {0, 100};
        d.instances = {vector, bit};
        auto r = writeAndOpen(d);
        ASSERT_EQ(r->instances().size(), 2);
        EXPECT_EQ(r->instances().at(0).kind, InstKind::Vector);
        // aux1 and aux2 give the range in the order written, so a descending range stays
        // descending.
        EXPECT_EQ(r->instances().at(0).aux1, c.start);
        EXPECT_EQ(r->instances().at(0).aux2, c.stop);
        ASSERT_EQ(r->objectTables().vectorInstDefs.size(), 1);
        defs.append(r->objectTables().vectorInstDefs.first());
    }
    // The definition's bounds come out ascending and equal in both passes, whatever the direction
    // of the range.
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs.at(0).name, QStringLiteral("I"));
    EXPECT_LT(defs.at(0).start, defs.at(0).stop);
    EXPECT_EQ(defs.at(0).start, defs.at(1).start);
    EXPECT_EQ(defs.at(0).stop, defs.at(1).stop);
}

// Placements of a parameterised master keep their values: each distinct set of values is a header
// of its own that owns one parameter row per value, of every type; equal sets share a header.
TEST_P(DesignRoundTrip, VariantParametersComeBackOnTheirHeaders)
{
    // Makes a parameter with only its name and type; the caller sets the matching value field.
    const auto param = [](const char *name, ParamValueType type) {
        WriteParamRecord v;
        v.name = QLatin1String(name);
        v.valueType = type;
        return v;
    };
    WriteParamRecord width = param("xSize", ParamValueType::Double), on = param("pad?", ParamValueType::Boolean),
                     layer = param("layer?", ParamValueType::String), count = param("n", ParamValueType::Int),
                     scale = param("s", ParamValueType::Float);
    width.doubleValue = 250;
    on.boolValue = true;
    layer.stringValue = QStringLiteral("SOI1");
    count.intValue = -3;
    scale.floatValue = 0.5f;
    WriteDesign d;
    d.cellName = QStringLiteral("pads");
    WriteInstRecord pad;
    pad.libName = QStringLiteral("lib");
    pad.cellName = QStringLiteral("contact_pad");
    pad.viewName = QStringLiteral("layout");
    // Sets 0 and 2 are equal and must share one header. Set 1 is empty, and set 3 holds only
    // xSize.
    const QList<QList<WriteParamRecord>> sets = {{width, on, layer, count, scale}, {}, {width, on, layer, count, scale},
                                                 {width}};
    for (qsizetype i = 0; i < sets.size(); ++i) {
        WriteInstRecord w = pad;
        w.name = QStringLiteral("I%1").arg(i);
        w.params = sets.at(i);
        d.instances.append(w);
    }
    // Set 3's xSize becomes 200, so its header differs from set 0's in value as well as in count.
    d.instances.last().params.first().doubleValue = 200;
    auto r = writeAndOpen(d);
    const QList<InstRecord> &insts = r->instances();
    ASSERT_EQ(insts.size(), 4);
    EXPECT_EQ(insts.at(0).headerIndex, insts.at(2).headerIndex);
    EXPECT_NE(insts.at(0).headerIndex, insts.at(1).headerIndex);
    EXPECT_NE(insts.at(0).headerIndex, insts.at(3).headerIndex);
    for (const InstRecord &i : insts)
        EXPECT_EQ(i.cellName, QStringLiteral("contact_pad"));
    QMap<qint32, QStringList> byHeader;
    // Each parameter must have owner type 16. ownerIndex counts from 0 while headerIndex counts
    // from 1, so ownerIndex + 1 selects the instance's header. Each row is recorded as
    // name:type=value.
    for (const ParamRecord &p : r->designParams()) {
        EXPECT_EQ(p.ownerType, 16);
        byHeader[p.ownerIndex + 1] << QStringLiteral("%1:%2=%3").arg(p.name).arg(p.valueType).arg(p.value);
    }
    // Parameters keep their written order. The type numbers read 4, 5, 2, 0 and 1 for double,
    // boolean, string, int and float, and the string comes back quoted.
    EXPECT_EQ(byHeader.value(insts.at(0).headerIndex).join(' '),
              QStringLiteral("xSize:4=250 pad?:5=true layer?:2=\"SOI1\" n:0=-3 s:1=0.5"));
    // The header of the instance without parameters owns no rows.
    EXPECT_TRUE(byHeader.value(insts.at(1).headerIndex).isEmpty());
    EXPECT_EQ(byHeader.value(insts.at(3).headerIndex).join(' '), QStringLiteral("xSize:4=200"));
}

// Runs every DesignRoundTrip test twice, with GetParam() false and then true, which writeAndOpen
// passes on to writeDesign.
INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, DesignRoundTrip, ::testing::Values(false, true));

} // namespace
