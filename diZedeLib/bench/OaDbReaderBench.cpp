// Benchmark (run on demand): open cost of large database files against the cost of reading
// (and inflating) their bytes. Usage: oaDbReaderBench [file ...]
#include "ImageBuilder.h"

#include <diZedeLib/Compression.h>
#include <diZedeLib/OaDbReader.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Each timed step runs this many times and only the fastest counts, so one-off costs such as a
// cold file cache drop out.
constexpr int kRounds = 5;

// Best of kRounds, in seconds.
double best(const std::function<void()> &f)
{
    // Starts far above any real time so the first round always replaces it.
    double t = 1e30;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        // Nanoseconds over 1e9 give seconds; rounds of 0.012 s and then 0.009 s leave 0.009.
        t = std::min(t, timer.nsecsElapsed() / 1e9);
    }
    return t;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, which report treats as unreadable.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void report(const QString &label, const QString &path)
{
    const QByteArray bytes = readAll(path);
    if (bytes.isEmpty()) {
        std::printf("%-28s cannot read %s\n", qPrintable(label), qPrintable(path));
        return;
    }
    const double mb = bytes.size() / 1e6;
    // The reread bytes are thrown away; only the time of reading the file counts.
    const double readTime = best([&] { readAll(path); });
    oa::OaDbReader probe;
    // The probe open supplies the compression mode, byte order, zFlags and TOC that the inflate
    // timing below reuses.
    if (!probe.open(path)) {
        std::printf("%-28s open failed: %s\n", qPrintable(label), qPrintable(probe.lastError()));
        return;
    }
    // The floor is reading the bytes plus, for a compressed file, expanding them.
    double floor = readTime;
    const auto &d = probe.impl();
    if (d.wholeDatabaseCompressed || d.perMemberCompressed) {
        floor += best([&] {
            // Fresh copies each round, because both expanders rewrite the image (and per member
            // the TOC) in place.
            QByteArray image = bytes;
            QList<oa::FileTocEntry> toc = d.toc;
            QString error;
            if (d.wholeDatabaseCompressed)
                oa::expandWholeDatabase(image, d.swapped, d.zFlags, error);
            else
                oa::expandPerMember(image, d.swapped, d.zFlags, toc, error);
        });
    }
    // A new reader each round, so nothing kept from an earlier open is reused.
    const double openTime = best([&] {
        oa::OaDbReader r;
        r.open(path);
    });
    // Throughput is MB over seconds: 40 MB opened in 0.1 s gives 400 MB/s, and open/floor 1.25
    // means the open costs a quarter more than read plus inflate.
    std::printf("%-28s %8.2f MB  read+inflate %8.3f ms (%8.1f MB/s)  open %8.3f ms (%8.1f MB/s)  open/floor %5.2f\n",
                qPrintable(label), mb, floor * 1e3, mb / floor, openTime * 1e3, mb / openTime, openTime / floor);
}

// A large design image: a big string table and many table blocks.
QByteArray syntheticImage(bool compressed)
{
    oatest::ImageBuilder b;
    // Clears the builder's own strings so the table holds exactly the 400000 generated names.
    b.strings.clear();
    for (int i = 0; i < 400000; ++i)
        b.strings.append("net_" + QByteArray::number(i) + "_of_a_long_design_name");
    QList<quint32> values;
    for (quint32 v = 0; v < 50000; ++v)
        values.append(v * 7);
    // One shape table (type 26, whose boxes the index copies) among many other object tables.
    for (int t = 0; t < 120; ++t) {
        const quint64 id = 0x200 + t;
        b.second.append({id, t == 0 ? 26u : 40u});
        b.body.append({id, oatest::tableBlock(50000, {{1, oatest::columnArray(4, {50000})},
                                                      {2, oatest::columnArray(4, values)},
                                                      {0x304, oatest::columnArray(4, values)}}, false)});
    }
    // Of the 120 entries, 24 stay in second and the last 96 move to primary.
    while (b.second.size() > 24)
        b.primary.append(b.second.takeLast());
    if (compressed) {
        b.compressWhole = true;
        b.zFlags = 0x101;
        b.dbType = 1;
        // Whole-database compression in chunks of 1 MiB.
        b.chunkSize = 1 << 20;
    }
    return b.build();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    // Writes and reports the plain image, then the compressed one; a file that cannot be created
    // ends the run with 1.
    for (bool compressed : {false, true}) {
        const QString path = dir.filePath(compressed ? "synthetic-z.oa" : "synthetic.oa");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(syntheticImage(compressed));
        f.close();
        report(compressed ? "synthetic (whole-db zlib)" : "synthetic", path);
    }
    QStringList files;
    for (int i = 1; i < argc; ++i)
        files << QString::fromLocal8Bit(argv[i]);
    // Without arguments, falls back to design files below the samples folder.
    if (files.isEmpty()) {
        // The layout the sample notes call the largest, and the largest design file actually there.
        const QString root = QStringLiteral(PLANDREL_SAMPLES_DIR "/aureo-pdk");
        const QString named = root + "/aureo_mask_run/a_04_01/layout/layout.oa";
        if (QFile::exists(named))
            files << named;
        QString largest;
        qint64 largestSize = 0;
        for (QDirIterator it(root, {QStringLiteral("*.oa")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QFileInfo info(it.next());
            if (info.size() > largestSize) {
                largestSize = info.size();
                largest = info.filePath();
            }
        }
        // The largest file is added only when it is not the named one already, so no file is
        // reported twice.
        if (!largest.isEmpty() && !files.contains(largest))
            files << largest;
    }
    for (const QString &f : files)
        report(f.section('/', -3), f);
    return 0;
}
