// Benchmark (run on demand): opens every layout view of a kit through the plug-in, to a host that
// ignores every signal, and prints the whole walk's time; with cells named on the command line,
// the best of several opens of each of them instead.
// Usage: oanativeKitWalkBench KIT_DIR [rounds = 5] [LIB/CELL ...]
// KIT_DIR holds cds.lib; the walk runs in a temporary folder whose lib.defs includes it. The
// environment variable OANATIVE_PLUGIN names another build of the plug-in to time.
#include "oaPlugInCore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPluginLoader>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct LayoutView
{
    QString lib, cell, view;
};

QList<LayoutView> layoutViews(oaPlugInCore &core)
{
    QList<LayoutView> views;
    for (const QString &lib : core.getLibraries())
        for (const QString &cell : core.getCells(lib))
            for (const QString &view : core.getViews(lib, cell))
                if (core.getViewType(lib, cell, view) == QLatin1String("maskLayout"))
                    views.append({lib, cell, view});
    return views;
}

// Processor time of this process in milliseconds: on a shared machine it varies less than the
// wall clock.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Best of rounds, in milliseconds of processor time.
double bestOpen(oaPlugInCore &core, const LayoutView &v, int rounds)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const double start = cpuMs();
        core.openLayout(v.lib, v.cell, v.view, QString());
        best = std::min(best, cpuMs() - start);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: oanativeKitWalkBench KIT_DIR [rounds] [LIB/CELL ...]\n");
        return 2;
    }
    const QString kit = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rounds = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    QTemporaryDir temp;
    QFile defs(temp.path() + QStringLiteral("/lib.defs"));
    if (!defs.open(QIODevice::WriteOnly) || defs.write("INCLUDE " + kit.toUtf8() + "/cds.lib\n") < 0)
        return 1;
    defs.close();
    QDir::setCurrent(temp.path());

    const QString plugin = qEnvironmentVariable("OANATIVE_PLUGIN", QStringLiteral(PLANDREL_DEFAULT_PLUGIN_DIR "/liboanative.so"));
    QPluginLoader loader(plugin);
    auto *core = qobject_cast<oaPlugInCore *>(loader.instance());
    if (!core) {
        std::fprintf(stderr, "cannot load the plug-in: %s\n", qPrintable(loader.errorString()));
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char('/'));
        if (parts.size() == 2)
            std::printf("%s: best of %d opens %.3f ms cpu\n", argv[i], rounds,
                        bestOpen(*core, {parts[0], parts[1], QStringLiteral("layout")}, rounds));
    }
    if (argc > 3)
        return 0;
    QElapsedTimer timer;
    timer.start();
    const QList<LayoutView> views = layoutViews(*core);
    const double listMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const double walkStart = cpuMs();
    double slowest = 0;
    QString slowestName;
    for (const LayoutView &v : views) {
        QElapsedTimer one;
        one.start();
        core->openLayout(v.lib, v.cell, v.view, QString());
        const double ms = one.nsecsElapsed() / 1e6;
        if (ms > slowest) {
            slowest = ms;
            slowestName = v.lib + QLatin1Char('/') + v.cell;
        }
    }
    const double walkMs = timer.nsecsElapsed() / 1e6, walkCpu = cpuMs() - walkStart;
    std::printf("kit walk: %lld layout views opened in %.1f ms (%.1f ms cpu; listing %.1f ms); slowest %s %.1f ms\n",
                qlonglong(views.size()), walkMs, walkCpu, listMs, qPrintable(slowestName), slowest);
    return 0;
}
