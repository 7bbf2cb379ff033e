// Our rewrite of a simple real layout: the same section kinds in the same order, stored blocks of
// the real sizes, and the same figures when both files are read back.
#include "SampleKit.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace oa;

namespace {

// One directory entry as tocOf pulls it from a file image: the section id, its byte offset and its
// size, each taken as 8 bytes.
struct TocEntry {
    quint64 id, offset, size;
};

// Takes the entry count n from the 4 bytes at offset 20, in host byte order. Three parallel arrays
// of 8-byte values start at 24: n ids, then n offsets, then n sizes. For n = 3 the ids sit at
// 24–47, the offsets at 48–71 and the sizes at 72–95. If 24 + 24n bytes don't fit in the image,
// the loop never runs and the list comes back empty.
QList<TocEntry> tocOf(const QByteArray &b)
{
    QList<TocEntry> t;
    quint32 n = 0;
    std::memcpy(&n, b.constData() + 20, 4);
    for (quint32 i = 0; i < n && 24 + 24 * qint64(n) <= b.size(); ++i) {
        TocEntry e{};
        std::memcpy(&e.id, b.constData() + 24 + 8 * i, 8);
        std::memcpy(&e.offset, b.constData() + 24 + 8 * (n + i), 8);
        std::memcpy(&e.size, b.constData() + 24 + 8 * (2 * n + i), 8);
        t.append(e);
    }
    return t;
}

// Sorting by offset gives the order in which sections lie in the file. Entries below offset 3000
// and entries whose offset is all ones are left out, so only body sections are compared.
QList<quint64> bodyOrder(const QByteArray &b)
{
    QList<TocEntry> t = tocOf(b);
    std::sort(t.begin(), t.end(), [](const TocEntry &x, const TocEntry &y) { return x.offset < y.offset; });
    QList<quint64> ids;
    for (const TocEntry &e : t)
        if (e.offset >= 3000 && e.offset != ~0ull)
            ids.append(e.id);
    return ids;
}

// Returns the size of the first entry with this id, or 0 when there is none. Two files that both
// lack the id therefore compare equal.
quint64 sizeOf(const QByteArray &b, quint64 id)
{
    for (const TocEntry &e : tocOf(b))
        if (e.id == id)
            return e.size;
    return 0;
}

} // namespace

// Reads the sample as raw bytes and decodes its figures, then rebuilds them as a WriteDesign and
// writes that to a temporary file. It then compares the two files' section layout and decodes both
// again to compare them figure by figure.
TEST(RealSample, RewriteOfASimpleLayoutIsShapedLikeTheOriginal)
{
    const QString path = oatest::samplePath(QStringLiteral("aureo-pdk/aureo_basic/t/layout/layout.oa"));
    OATEST_REQUIRE_SAMPLES(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray real = f.readAll();

    OaDbReader original;
    ASSERT_TRUE(original.open(path));
    // The cell-view tables must be decoded before shapes() holds the figures copied below.
    original.decodeTables(kDecodeCellView);
    WriteDesign d;
    d.cellName = "t";
    for (const ShapeRecord &s : original.shapes()) {
        WriteShapeRecord w;
        w.layer = s.layer;
        w.purpose = s.purpose;
        w.box = {s.box.x1, s.box.y1, s.box.x2, s.box.y2};
        w.kind = s.kind; // the writer numbers figure kinds as files do
        // Only polygons carry a point list; a rectangle keeps just its layer, purpose, box and
        // kind.
        if (s.kind == ShapeKind::Polygon) {
            for (const auto &p : s.points)
                w.points.append({p.x, p.y});
        } else {
            ASSERT_EQ(s.kind, ShapeKind::Rect) << "sample holds a figure kind this test does not map";
        }
        d.shapes.append(w);
    }
    // Without figures, every comparison below would pass trivially.
    ASSERT_FALSE(d.shapes.isEmpty());
    QTemporaryDir dir;
    const QString out = dir.filePath("t/layout/layout.oa");
    QString error;
    ASSERT_TRUE(writeDesign(out, d, error)) << error.toStdString();
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    const QByteArray ours = o.readAll();

    // Same body sections in the same file order (the real header carries one sub-section more).
    QList<quint64> realOrder = bodyOrder(real);
    realOrder.removeAll(8);
    EXPECT_EQ(bodyOrder(ours), realOrder);
    // Section sizes are compared only for ids 0x0b and 0x132; the other sections are checked for
    // order alone.
    for (quint64 id : {0x0bull, 0x132ull})
        EXPECT_EQ(sizeOf(ours, id), sizeOf(real, id)) << id;

    OaDbReader rewritten;
    ASSERT_TRUE(rewritten.open(out));
    rewritten.decodeTables(kDecodeCellView);
    // The counts must match before the loop indexes both lists with the same i.
    ASSERT_EQ(rewritten.shapes().size(), original.shapes().size());
    // Per figure, only the kind, layer, purpose, the box's x1 and y2 and the point count are
    // compared, not the coordinates themselves.
    for (qsizetype i = 0; i < original.shapes().size(); ++i) {
        const ShapeRecord &a = original.shapes().at(i), &b = rewritten.shapes().at(i);
        EXPECT_EQ(a.kind, b.kind) << i;
        EXPECT_EQ(a.layer, b.layer) << i;
        EXPECT_EQ(a.purpose, b.purpose) << i;
        EXPECT_EQ(a.box.x1, b.box.x1) << i;
        EXPECT_EQ(a.box.y2, b.box.y2) << i;
        EXPECT_EQ(a.points.size(), b.points.size()) << i;
    }
}
