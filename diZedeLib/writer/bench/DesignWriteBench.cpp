// On-demand benchmark: assembles designs of growing size and prints time per shape and peak memory.
#include <diZedeLib/writer/DesignWriter.h>

#include <QElapsedTimer>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

// Processor time of this process in milliseconds: on a shared machine it varies less than the
// wall clock.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

// Assembles designs of top/4, top/2 and top shapes (top from the first argument, 1000000 by
// default: 250000, 500000, 1000000) and prints one timing line for each.
int main(int argc, char **argv)
{
    const qint64 largest = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    for (qint64 n = largest / 4; n <= largest; n *= 2) {
        oa::WriteDesign d;
        d.cellName = QStringLiteral("bench");
        d.shapes.reserve(n);
        for (qint64 i = 0; i < n; ++i) {
            oa::WriteShapeRecord s;
            // Every seventh shape, starting at 0, is a triangle polygon; for 250000 shapes that
            // makes 35715 polygons.
            const bool polygon = i % 7 == 0;
            s.kind = polygon ? oa::WriteShapeKind::Polygon : oa::WriteShapeKind::Rect;
            s.layer = qint32(i % 5);
            // Boxes move along x by i, so no two shapes share a box, and layers cycle through 0 to
            // 4.
            s.box = {qint32(i), 0, qint32(i) + 10, 10};
            if (polygon)
                s.points = {{qint32(i), 0}, {qint32(i) + 10, 3}, {qint32(i), 9}};
            d.shapes.append(s);
        }
        QElapsedTimer t;
        // Both clocks start after the records are built, so only the assembly is timed.
        t.start();
        const double cpuStart = cpuMs();
        QByteArray image;
        QString error;
        if (!oa::assembleDesignFile(d, false, 0, image, error)) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(error));
            // A failed size ends the run, so larger sizes are not tried.
            return 1;
        }
        const qint64 ms = t.elapsed();
        const double cpu = cpuMs() - cpuStart;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The time per shape comes from wall time: 500 ms for 250000 shapes prints 2.000 us. The
        // peak RSS is the highest so far in the process, so it includes earlier sizes.
        std::printf("%lld shapes: %lld ms (%.0f ms cpu, %.3f us/shape), %lld bytes, peak RSS %ld KiB\n",
                    static_cast<long long>(n), static_cast<long long>(ms), cpu, n ? 1000.0 * double(ms) / double(n) : 0.0,
                    static_cast<long long>(image.size()), usage.ru_maxrss);
    }
    return 0;
}
