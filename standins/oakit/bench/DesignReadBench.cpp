// What the kit adds to reading a layout: the reader's decode alone against opening the design
// through the kit and walking its shapes with the kit's getters (best of N runs each).
//   oakitDesignReadBench LIBRARY_DIR CELL [VIEW] [RUNS]
#include <oakit/oaKit.h>

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <cstdio>

using namespace OpenAccess_4;

// Exits with code 2 on missing arguments and with code 1 when the reader cannot open the file.
// VIEW defaults to "layout" and RUNS to 3.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: oakitDesignReadBench LIBRARY_DIR CELL [VIEW] [RUNS]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QByteArray cell = argv[2], view = argc > 3 ? argv[3] : "layout";
    // A RUNS value that is not a number or is below 1 gives a single run.
    const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 3;
    const oaNativeNS ns;
    oaDesignInit(oacAPIMajorRevNumber, oacAPIMinorRevNumber);
    // The library is opened under the name "bench", which oaDesign::open below uses to find it.
    oaLib::open(oaScalarName(ns, "bench"), oaString(dir.toUtf8()));

    // A value of −1 means no run has been timed yet; after each run, the best time is the minimum
    // so far.
    qint64 bestReader = -1, bestKit = -1;
    // The checksum adds up values from both paths over every run and is printed at the end, which
    // keeps the reads in both loops in use.
    std::int64_t checksum = 0, shapes = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // The reader's time covers opening DIR/CELL/VIEW/layout.oa, decoding the tables and
        // walking the shape records.
        oa::OaDbReader reader;
        if (!reader.open(dir + QLatin1Char('/') + QString::fromUtf8(cell) + QLatin1Char('/') + QString::fromUtf8(view)
                         + QStringLiteral("/layout.oa"))) {
            std::fprintf(stderr, "%s\n", reader.lastError().toUtf8().constData());
            return 1;
        }
        reader.decodeTables(oa::kDecodeCellView);
        for (const oa::ShapeRecord &s : reader.shapes())
            checksum += s.layer + s.box.x1;
        const qint64 readerTime = t.nsecsElapsed();

        t.restart();
        // The kit's time covers open, fetching the shapes, the walk and close. Only the last run
        // prints this split.
        oaDesign *design = oaDesign::open(oaScalarName(ns, "bench"), oaScalarName(ns, cell.constData()),
                                          oaScalarName(ns, view.constData()), 'r');
        const qint64 opened = t.nsecsElapsed();
        oaIter<oaShape> it(design->getTopBlock()->getShapes());
        const qint64 loaded = t.nsecsElapsed();
        // Reset on each run, so the printed count is that of the last run's kit walk.
        shapes = 0;
        oaBox box;
        while (oaShape *s = it.getNext()) {
            s->getBBox(box);
            checksum += s->getLayerNum() + box.left();
            ++shapes;
        }
        const qint64 walked = t.nsecsElapsed();
        design->close();
        const qint64 kitTime = t.nsecsElapsed();
        if (r == runs - 1)
            std::printf("kit: open %.1f ms, objects %.1f ms, walk %.1f ms, close %.1f ms\n", opened / 1e6,
                        (loaded - opened) / 1e6, (walked - loaded) / 1e6, (kitTime - walked) / 1e6);
        bestReader = bestReader < 0 ? readerTime : std::min(bestReader, readerTime);
        bestKit = bestKit < 0 ? kitTime : std::min(bestKit, kitTime);
    }
    // The ratio is the kit's best time over the reader's best time, so a value above 1 means the
    // kit path was slower.
    std::printf("%lld shapes: reader %.1f ms, kit %.1f ms (%.2fx) [%lld]\n", static_cast<long long>(shapes),
                bestReader / 1e6, bestKit / 1e6, double(bestKit) / double(bestReader), static_cast<long long>(checksum));
    return 0;
}
