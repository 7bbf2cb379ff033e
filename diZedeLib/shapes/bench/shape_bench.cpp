// Times the shape step on synthetic layouts of n and 2n rows (rectangles, polygons, paths, texts).
#include "ShapeImageBuilder.h"

#include <diZedeLib/shapes/ShapeDecode.h>

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace oa;
using namespace oa::testing;

static ShapeImage layout(int n)
{
    QList<RowSpec> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qint32 x = (i % 1000) * 100, y = (i / 1000) * 100;
        RowSpec r;
        r.box = {x, y, x + 50, y + 50};
        switch (i % 4) {
        case 1: r.kind = 7; r.points = {{x, y}, {x, y + 50}, {x + 50, y + 50}, {x + 50, y}}; break;
        case 2: r.kind = 5; r.points = {{x, y + 25}, {x + 50, y + 25}}; break;
        case 3: r.kind = 9; r.text = QStringLiteral("t%1").arg(i); r.origin = {x, y}; r.height = 10; break;
        default: break;
        }
        rows.append(r);
    }
    return buildShapeImage({{1, -1}}, rows);
}

static double secondsFor(const ShapeImage &img, qint64 &shapes)
{
    QElapsedTimer t;
    t.start();
    ShapeDecodeResult r;
    decodeShapes(img.image, false, img.map, img.toc, img.strings, r);
    shapes = r.shapes.size();
    return t.nsecsElapsed() / 1e9;
}

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 500000;
    const ShapeImage a = layout(n), b = layout(2 * n);
    qint64 sa = 0, sb = 0;
    const double ta = secondsFor(a, sa), tb = secondsFor(b, sb);
    QElapsedTimer t;
    t.start();
    quint64 sum = 0;
    for (char c : b.image)
        sum += quint8(c);
    const double touch = t.nsecsElapsed() / 1e9;
    std::printf("%d rows: %.3f s (%lld shapes); %d rows: %.3f s (%lld shapes); ratio %.2f; byte pass %.4f s (%llu)\n",
                n, ta, (long long)sa, 2 * n, tb, (long long)sb, tb / ta, touch, (unsigned long long)sum);
    return tb / ta <= 2.2 ? 0 : 1;
}
