// Hostile inputs: truncated and byte-flipped real and synthetic images must give the handle's
// error or warning and nothing else (sanitizer builds catch memory faults), and what they decode
// must keep the properties every decode shows (DecodedProperties.h).
#include "DecodedProperties.h"
#include "ImageBuilder.h"
#include "TestFiles.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

using namespace oa;
using namespace oatest;

namespace {

// Opens and runs everything the handle offers; only OaError may come out of a decode step.
void exercise(const QByteArray &image)
{
    OaDbReader r;
    r.impl().limits.maxExpandedBytes = qint64(64) << 20;
    const bool ok = r.openImage(image);
    if (!ok) {
        EXPECT_FALSE(r.lastError().isEmpty());
        return;
    }
    try {
        r.decodeTables(kDecodeCellView);
    } catch (const OaError &) {
    }
    r.pcellSource();
    // Whatever the bytes, the records keep their shape: rows and ids in order and in range.
    QStringList faults;
    try {
        faults = decodedPropertyFaults(r);
    } catch (const OaError &) {
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

QList<QByteArray> syntheticImages()
{
    QList<QByteArray> out;
    for (int kind = 0; kind < 3; ++kind) {
        for (bool swapped : {false, true}) {
            ImageBuilder b;
            b.swapped = swapped;
            b.primary.append({0x150, 26});
            Sink used(swapped);
            used.u32(3);
            b.body.append({0x150, tableBlock(3, {{1, used.bytes}, {2, used.bytes}, {0x304, QByteArray(48, 1)}}, swapped)});
            b.body.append({0x1f0, QByteArray("\7\0\0\0pkg:lib\0\10\0\0\0a.b.Cell", 24)});
            if (kind == 1) {
                b.compressWhole = true;
                b.zFlags = 0x101;
                b.chunkSize = 256;
            } else if (kind == 2) {
                b.compressMembers = true;
                b.zFlags = 0x100;
            }
            out.append(b.build());
        }
    }
    return out;
}

void truncations(const QByteArray &image, int spread)
{
    const qint64 n = image.size();
    for (qint64 len = 0; len < std::min<qint64>(n, 4096); len += 8)
        exercise(image.left(len));
    for (int i = 0; i < spread; ++i)
        exercise(image.left(n * i / spread));
}

void flips(const QByteArray &image, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<qint64> at(0, image.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    // The first few kilobytes hold the header, TOC and map: flip them more often.
    std::uniform_int_distribution<qint64> head(0, std::min<qint64>(image.size(), 8192) - 1);
    for (int i = 0; i < count; ++i) {
        QByteArray m = image;
        for (int k = 0; k < 1 + i % 4; ++k) {
            const qint64 p = (i % 2) ? head(rng) : at(rng);
            m[p] = char(m[p] ^ (1 << bit(rng)));
        }
        exercise(m);
    }
}

QStringList sampleFiles()
{
    const QString root = samplesRoot();
    if (root.isEmpty())
        return {};
    return {root + "/aureo_scumv22/data.dm", root + "/aureo_scumv22/contact_pad/symbol/symbol.oa",
            root + "/aureo_test_structure/crosshair/layout/layout.oa", root + "/aureo_basic/tech.db",
            root + "/aureo_lib/bridge/layout/layout.oa"};
}

} // namespace

TEST(Robustness, SyntheticImagesTruncatedAndFlipped)
{
    unsigned seed = 1;
    for (const QByteArray &img : syntheticImages()) {
        exercise(img);
        truncations(img, 64);
        flips(img, 400, seed++);
    }
}

TEST(Robustness, HugeCountsEverywhere)
{
    // Set every aligned u32 in turn to a huge value: counts, sizes and offsets all get hit.
    const QByteArray img = syntheticImages().first();
    for (qint64 p = 0; p + 4 <= std::min<qint64>(img.size(), 6000); p += 4) {
        for (quint32 v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u}) {
            QByteArray m = img;
            putU32(m, p, v, false);
            exercise(m);
        }
    }
}

TEST(Robustness, RealFilesTruncatedAndFlipped)
{
    OATEST_REQUIRE_SAMPLES(samplesRoot());
    const QStringList files = sampleFiles();
    unsigned seed = 100;
    for (const QString &f : files) {
        const QByteArray img = readFile(f);
        ASSERT_FALSE(img.isEmpty()) << f.toStdString();
        truncations(img, 48);
        flips(img, 300, seed++);
    }
}
