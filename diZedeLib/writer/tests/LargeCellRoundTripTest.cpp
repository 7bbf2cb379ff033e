// A cell larger than any fixed row cap the reader once had, written by the writer and read back:
// every shape comes back, or the reader says why it cannot (never a silently smaller cell).
#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace oa;

namespace {

// Rectangles on eight layers, every tenth a triangle, so both the row columns and the point heap
// grow past two million entries.
WriteDesign largeDesign(int count)
{
    WriteDesign design;
    design.cellName = QStringLiteral("large");
    design.shapes.reserve(count);
    for (int i = 0; i < count; ++i) {
        WriteShapeRecord s;
        const qint32 x = (i % 2000) * 20, y = (i / 2000) * 20;
        s.layer = 1 + i % 8;
        s.purpose = 1;
        s.box = ObjBox{x, y, x + 10, y + 10};
        if (i % 10 == 9) {
            s.kind = WriteShapeKind::Polygon;
            s.points = {{x, y}, {x + 10, y}, {x + 5, y + 10}};
        } else {
            s.kind = WriteShapeKind::Rect;
        }
        design.shapes.append(std::move(s));
    }
    return design;
}

} // namespace

TEST(LargeCellRoundTrip, MoreThanTwoMillionShapesReadBackWhole)
{
    // Some 2 GB under the sanitizers, which the test machines have.
    constexpr int kShapes = 2'100'000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("layout.oa"));
    QString error;
    ASSERT_TRUE(writeDesign(file, largeDesign(kShapes), error)) << error.toStdString();

    OaDbReader reader;
    ASSERT_TRUE(reader.open(file)) << reader.lastError().toStdString();
    reader.decodeTables(kDecodeCellView);
    EXPECT_EQ(incompleteDecodeReason(reader), QString());
    const QList<ShapeRecord> &shapes = reader.shapes();
    ASSERT_EQ(shapes.size(), kShapes);
    // The last rows, past every old cap, hold what was written.
    const ShapeRecord &last = shapes.last();
    const int i = kShapes - 1;
    const qint32 x = (i % 2000) * 20, y = (i / 2000) * 20;
    EXPECT_EQ(last.points.size(), 3);
    EXPECT_EQ(last.box.x1, x);
    EXPECT_EQ(last.box.y2, y + 10);
    EXPECT_EQ(shapes[kShapes - 2].box.x1, x - 20);
}
