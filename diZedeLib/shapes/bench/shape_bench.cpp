// Times the shape step on synthetic layouts of n and 2n rows (rectangles, polygons, paths, texts).
// Usage: diZedeShapesBench [n = 500000] [rounds = 3]. Exit status 1 when 2n rows take over 2.2x the
// processor time of n rows (the best of the rounds each).
// diZedeShapesBench --peak n: one decode of n rows in this fresh process and what the resident set
// grows by while it runs (the timed runs above free and reuse memory between decodes, so their
// peak figure depends on what the rounds before left behind).
#include "ShapeImageBuilder.h"

#include <diZedeLib/shapes/ShapeDecode.h>

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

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

// What one run cost this thread: wall seconds, processor seconds in our code (user) and in the
// kernel on our behalf (system: mostly the first touch of new pages, whose price depends on the
// machine and its load more than on us), and the pages touched first.
struct Cost {
    double wall = 1e30, user = 0, system = 0;
    long faults = 0;
    double cpu() const { return user + system; }
};

struct ThreadUsage {
    double user, system;
    long faults;
};

ThreadUsage threadUsage()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(u.ru_utime), seconds(u.ru_stime), u.ru_minflt};
}

// Best of rounds (by processor time: on a shared machine it varies far less than the wall clock);
// shapes gets the number decoded.
Cost costFor(const ShapeImage &img, int rounds, qint64 &shapes)
{
    Cost best;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const ThreadUsage u0 = threadUsage();
        {
            ShapeDecodeResult r;
            decodeShapes(img.image, false, img.map, img.toc, img.strings, r);
            shapes = r.shapes.size();
            const ThreadUsage u1 = threadUsage();
            const Cost c{t.nsecsElapsed() / 1e9, u1.user - u0.user, u1.system - u0.system, u1.faults - u0.faults};
            if (i == 0 || c.cpu() < best.cpu())
                best = c;
        }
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
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const int rows = std::max(1, std::atoi(argv[2]));
        const ShapeImage img = layout(rows);
        const long before = statusMegabytes("VmRSS");
        const bool peakKnown = resetPeak();
        ShapeDecodeResult r;
        decodeShapes(img.image, false, img.map, img.toc, img.strings, r);
        std::printf("%d rows (%lld shapes, image %.1f MB): decode peak +%ld MB\n", rows, (long long)r.shapes.size(),
                    img.image.size() / 1e6, peakKnown ? statusMegabytes("VmHWM") - before : -1);
        return 0;
    }
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const ShapeImage a = layout(n), b = layout(2 * n);
    qint64 sa = 0, sb = 0;
    const Cost ca = costFor(a, rounds, sa);
    // The decode's own peak: what the resident set grows by while the larger layout decodes.
    const long before = statusMegabytes("VmRSS");
    const bool peakKnown = resetPeak();
    const Cost cb = costFor(b, rounds, sb);
    const long decodePeak = peakKnown ? statusMegabytes("VmHWM") - before : -1;
    QElapsedTimer t;
    t.start();
    quint64 sum = 0;
    for (char c : b.image)
        sum += quint8(c);
    const double touch = t.nsecsElapsed() / 1e9;
    const double floor = outputFloor(sb, rounds);
    const double ratio = cb.cpu() / ca.cpu();
    const auto line = [](int rows, const Cost &c, qint64 shapes) {
        std::printf("%d rows: %.3f s cpu (user %.3f, system %.3f), %.3f s wall, %ld page faults (%lld shapes)\n", rows,
                    c.cpu(), c.user, c.system, c.wall, c.faults, (long long)shapes);
    };
    line(n, ca, sa);
    line(2 * n, cb, sb);
    std::printf("ratio %.2f cpu (user %.2f, system %.2f), %.2f wall\n", ratio, cb.user / ca.user,
                cb.system / std::max(ca.system, 1e-3), cb.wall / ca.wall);
    std::printf("per 1M shapes %.3f s cpu; byte pass %.4f s (%llu, %.1f MB); %lld plain records alone %.3f s; "
                "decode/byte pass %.1f; decode peak +%ld MB\n",
                cb.cpu() * 1e6 / double(std::max<qint64>(sb, 1)), touch, (unsigned long long)sum, b.image.size() / 1e6,
                (long long)sb, floor, cb.cpu() / touch, decodePeak);
    return ratio <= 2.2 ? 0 : 1;
}
