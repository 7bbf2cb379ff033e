// Benchmark (run on demand): a synthetic cell of N rectangles and polygons, written by our writer,
// streamed through the plug-in to a host that ignores every signal, next to decoding it alone.
// The write, the decode and the stream each run in a process of their own (this program started
// again with --write-only, --decode-only or --stream-only): what one step leaves resident or
// returns to the allocator does not change the next one's memory figure.
// With a library name, directory and cell after the plug-in file, that cell's layout is streamed
// instead (three runs). Either OpenAccess plug-in can be measured; HOME is a temporary directory,
// so a plug-in that keeps its library definitions there leaves the user's alone.
#include "oaPlugInCore.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPluginLoader>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 where there is none.
long statusKilobytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak of the resident set (Linux); false where that is not possible.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

oa::WriteDesign syntheticDesign(int count)
{
    oa::WriteDesign design;
    design.cellName = QStringLiteral("big");
    design.shapes.reserve(count);
    for (int i = 0; i < count; ++i) {
        oa::WriteShapeRecord s;
        const qint32 x = (i % 1000) * 200, y = (i / 1000) * 200;
        s.layer = 1 + i % 8;
        s.box = oa::ObjBox{x, y, x + 100, y + 100};
        if (i % 4 == 3) {
            s.kind = oa::WriteShapeKind::Polygon;
            s.points = {{x, y}, {x + 100, y}, {x + 50, y + 100}};
        } else {
            s.kind = oa::WriteShapeKind::Rect;
        }
        design.shapes.append(s);
    }
    return design;
}

oaPlugInCore *loadCore(QPluginLoader &loader, const QString &pluginFile)
{
    auto *core = qobject_cast<oaPlugInCore *>(loader.instance());
    if (!core)
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(pluginFile), qPrintable(loader.errorString()));
    return core;
}

// Times the write alone: the design is assembled first, as a host's save hands it over.
int writeOnly(const QString &file, int count)
{
    const oa::WriteDesign design = syntheticDesign(count);
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!oa::writeDesign(file, design, error)) {
        std::fprintf(stderr, "write failed: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("shapes %d: write %lld ms, file %.1f MB\n", count, timer.elapsed(), QFileInfo(file).size() / 1e6);
    return 0;
}

int decodeOnly(const QString &file)
{
    const long before = statusKilobytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    oa::OaDbReader reader;
    if (!reader.open(file)) {
        std::fprintf(stderr, "open failed: %s\n", reader.lastError().toUtf8().constData());
        return 1;
    }
    reader.decodeTables(oa::kDecodeCellView);
    const qint64 decodeMs = timer.elapsed();
    std::printf("decode %lld ms (decoded %lld shapes), decode peak +%.1f MB\n", decodeMs,
                qlonglong(reader.shapes().size()), (statusKilobytes("VmHWM") - before) * 1024 / 1e6);
    return 0;
}

// The stream's own peak: from the resident size with the plug-in loaded to the highest mark after.
int streamOnly(const QString &pluginFile, const QString &lib, int count)
{
    QPluginLoader loader(pluginFile);
    oaPlugInCore *core = loadCore(loader, pluginFile);
    if (!core)
        return 1;
    const long before = statusKilobytes("VmRSS");
    const bool peakKnown = resetPeak();
    QElapsedTimer timer;
    timer.start();
    core->openLayout(QStringLiteral("benchlib"), QStringLiteral("big"), QStringLiteral("layout"), lib);
    const qint64 streamMs = timer.elapsed();
    const long streamPeak = peakKnown ? statusKilobytes("VmHWM") - before : -1;
    const qint64 fileBytes = QFileInfo(lib + QStringLiteral("/big/layout/layout.oa")).size();
    std::printf("stream to a no-op host %lld ms, process peak %ld MB\n", streamMs, peakMegabytes());
    // The goal of a large cell: the stream's own peak within twice the file and 64 bytes a shape.
    std::printf("file %.1f MB; stream peak +%.1f MB; goal 2x file + 64 B/shape = %.1f MB\n", fileBytes / 1e6,
                streamPeak * 1024 / 1e6, (2.0 * double(fileBytes) + 64.0 * count) / 1e6);
    return 0;
}

// Runs this program again with args, its output passed through; false when it failed.
bool runStep(const QStringList &args)
{
    QProcess step;
    step.setProcessChannelMode(QProcess::ForwardedChannels);
    step.start(QCoreApplication::applicationFilePath(), args);
    if (!step.waitForFinished(-1) || step.exitStatus() != QProcess::NormalExit || step.exitCode() != 0) {
        std::fprintf(stderr, "step %s failed\n", qPrintable(args.value(0)));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("--write-only") && args.size() == 4)
        return writeOnly(args[2], args[3].toInt());
    if (mode == QLatin1String("--decode-only") && args.size() == 3)
        return decodeOnly(args[2]);
    if (mode == QLatin1String("--stream-only") && args.size() == 5)
        return streamOnly(args[2], args[3], args[4].toInt());
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const QString pluginFile = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                        : QStringLiteral(PLANDREL_DEFAULT_PLUGIN_DIR "/liboanative.so");
    QTemporaryDir temp;
    qputenv("HOME", temp.path().toLocal8Bit());
    if (argc > 5) {
        QPluginLoader loader(pluginFile);
        oaPlugInCore *core = loadCore(loader, pluginFile);
        if (!core)
            return 1;
        QDir::setCurrent(temp.path());
        core->init(false);
        const QString libName = QString::fromLocal8Bit(argv[3]), libDir = QString::fromLocal8Bit(argv[4]),
                      cell = QString::fromLocal8Bit(argv[5]);
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            core->openLayout(libName, cell, QStringLiteral("layout"), libDir);
            std::printf("%s/%s: stream to a no-op host %lld ms, peak %ld MB\n", qPrintable(libName), qPrintable(cell),
                        timer.elapsed(), peakMegabytes());
        }
        return 0;
    }
    const QString lib = temp.path() + QStringLiteral("/benchlib");
    QDir().mkpath(lib + QStringLiteral("/big/layout"));
    QFile(lib + QStringLiteral("/.oalib")).open(QIODevice::WriteOnly);
    const QString file = lib + QStringLiteral("/big/layout/layout.oa");
    const QString n = QString::number(count);
    QDir::setCurrent(temp.path()); // the steps run there, with HOME there too
    std::fflush(stdout);
    const bool ok = runStep({QStringLiteral("--write-only"), file, n}) && runStep({QStringLiteral("--decode-only"), file})
                 && runStep({QStringLiteral("--stream-only"), pluginFile, lib, n});
    return ok ? 0 : 1;
}
