// Times the shape step on synthetic layouts of n and 2n rows (rectangles, polygons, paths, texts).
// Usage: diZedeShapesBench [n = 500000] [rounds = 3]. Exit status 1 when 2n rows take over 2.2x.
#include "ShapeImageBuilder.h"

#include <diZedeLib/shapes/ShapeDecode.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace oa;
using namespace oa::testing;

namespace {

ShapeImage layout(int n)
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

// Best of rounds, in seconds; shapes gets the number decoded.
double secondsFor(const ShapeImage &img, int rounds, qint64 &shapes)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        ShapeDecodeResult r;
        decodeShapes(img.image, false, img.map, img.toc, img.strings, r);
        best = std::min(best, t.nsecsElapsed() / 1e9);
        shapes = r.shapes.size();
    }
    return best;
}

// What merely holding n records costs: the decode cannot do better than filling its output.
double outputFloor(qint64 n, int rounds)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        QList<ShapeRecord> out;
        out.reserve(n);
        for (qint64 k = 0; k < n; ++k) {
            ShapeRecord r;
            r.row = qint32(k);
            out.append(std::move(r));
        }
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 where there is none.
long statusMegabytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field) && line.size() > qsizetype(std::strlen(field)) && line[std::strlen(field)] == ':')
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// Starts a new peak of the resident set (Linux); false where that is not possible.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const ShapeImage a = layout(n), b = layout(2 * n);
    qint64 sa = 0, sb = 0;
    const double ta = secondsFor(a, rounds, sa);
    // The decode's own peak: what the resident set grows by while the larger layout decodes.
    const long before = statusMegabytes("VmRSS");
    const bool peakKnown = resetPeak();
    const double tb = secondsFor(b, rounds, sb);
    const long decodePeak = peakKnown ? statusMegabytes("VmHWM") - before : -1;
    QElapsedTimer t;
    t.start();
    quint64 sum = 0;
    for (char c : b.image)
        sum += quint8(c);
    const double touch = t.nsecsElapsed() / 1e9;
    const double floor = outputFloor(sb, rounds);
    std::printf("%d rows: %.3f s (%lld shapes); %d rows: %.3f s (%lld shapes); ratio %.2f\n", n, ta,
                (long long)sa, 2 * n, tb, (long long)sb, tb / ta);
    std::printf("per 1M shapes %.3f s; byte pass %.4f s (%llu, %.1f MB); %lld plain records alone %.3f s; "
                "decode/byte pass %.1f; decode peak +%ld MB\n",
                tb * 1e6 / double(std::max<qint64>(sb, 1)), touch, (unsigned long long)sum, b.image.size() / 1e6,
                (long long)sb, floor, tb / touch, decodePeak);
    return tb / ta <= 2.2 ? 0 : 1;
}
