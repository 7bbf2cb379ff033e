// Benchmark (run on demand, under farm-bench): opens every database file below a folder and runs
// every decode step on it, ROUNDS times; prints the file count and a checksum of what was decoded
// so that two builds can be seen to do the same work. Usage: oaKitDecodeBench FOLDER [ROUNDS]
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QList<QByteArray> databaseImages(const QString &folder)
{
    QStringList paths;
    QDirIterator it(folder, {QStringLiteral("*.oa")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    QList<QByteArray> images;
    for (const QString &path : paths) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            images << f.readAll();
    }
    return images;
}

// Every step; what they decode summed into one number.
quint64 decodeAll(const QByteArray &image)
{
    oa::OaDbReader reader;
    if (!reader.openImage(image))
        return 0;
    try {
        reader.decodeTables(oa::kDecodeCellView | oa::kDecodeTech | oa::kDecodeDataProps);
    } catch (const oa::OaError &) {
    }
    const oa::ObjectTableLists &t = reader.objectTables();
    return quint64(reader.shapes().size()) + quint64(reader.instances().size()) + quint64(reader.vias().size())
         + quint64(t.properties.size()) + quint64(t.nets.size()) + quint64(t.terms.size())
         + quint64(t.instTerms.size()) + quint64(t.pins.size()) + quint64(t.values.size())
         + quint64(t.constraints.size()) + quint64(t.techLayers.size()) + quint64(t.viaDefs.size());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: oaKitDecodeBench FOLDER [ROUNDS]\n");
        return 2;
    }
    const QList<QByteArray> images = databaseImages(QString::fromLocal8Bit(argv[1]));
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 1;
    quint64 sum = 0;
    for (int r = 0; r < rounds; ++r)
        for (const QByteArray &image : images)
            sum += decodeAll(image);
    std::printf("%lld files, %d rounds, checksum %llu\n", qint64(images.size()), rounds, (unsigned long long)sum);
    return images.isEmpty() ? 1 : 0;
}
