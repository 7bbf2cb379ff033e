// Times the general shape builder on growing figure counts (run on demand, not a test).
#include <diZedeLib/writer/GeneralShapeTables.h>

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Figures cycle by i % 4: a 50×80 box, a 40×40 square polygon, a three-point path of width 10, and
// a two-point line. The layer is i % pairs and the purpose flips every `pairs` figures. They sit
// on a grid 1000 wide with cells 100 apart, so i = 1234 stands at (23400, 100).
QList<oa::WriteShapeRecord> makeFigures(int count, int pairs)
{
    QList<oa::WriteShapeRecord> figs;
    figs.reserve(count);
    for (int i = 0; i < count; ++i) {
        oa::WriteShapeRecord s;
        s.layer = i % pairs;
        s.purpose = (i / pairs) % 2;
        const qint32 x = (i % 1000) * 100, y = (i / 1000) * 100;
        switch (i % 4) {
        case 0: s.box = {x, y, x + 50, y + 80}; break;
        case 1:
            s.kind = oa::WriteShapeKind::Polygon;
            s.points = {{x, y}, {x, y + 40}, {x + 40, y + 40}, {x + 40, y}};
            break;
        case 2:
            s.kind = oa::WriteShapeKind::Path;
            s.points = {{x, y}, {x + 90, y}, {x + 90, y + 90}};
            s.width = 10;
            break;
        default:
            s.kind = oa::WriteShapeKind::Line;
            s.points = {{x, y}, {x + 30, y + 70}};
        }
        figs.append(s);
    }
    return figs;
}

} // namespace

int main(int argc, char **argv)
{
    const int top = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // Counts double from top/8; with the default this gives 125000, 250000, 500000 and 1000000.
    for (int count = top / 8; count <= top; count *= 2) {
        const QList<oa::WriteShapeRecord> figs = makeFigures(count, 12);
        oa::GeneralShapeTables out;
        QString error;
        QElapsedTimer timer;
        // The figures are made before the timer starts, so only the table build is timed.
        timer.start();
        const bool ok = oa::buildGeneralShapeTables(figs, {}, out, error);
        const qint64 ms = timer.elapsed();
        // The byte count sums the three tables even when the build failed. A failure only adds
        // "(failed)" and the run goes on.
        std::printf("%8d figures: %6lld ms, %10lld bytes%s\n", count, static_cast<long long>(ms),
                    static_cast<long long>(out.shape.size() + out.lppHeader.size() + out.layerHeader.size()),
                    ok ? "" : " (failed)");
        if (count == top)
            break;
        // When doubling would pass top, count is set to top/2 so that the next doubling lands on
        // top: top = 1002 gives 125, 250, 500, 1000, then 1002.
        if (count * 2 > top)
            count = top / 2;
    }
    return 0;
}
