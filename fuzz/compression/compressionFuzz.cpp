// Compressed database bodies through the reader handle, two ways. Input byte 0 even: the rest is a
// whole file image (seeds: compressed images). Odd: the rest describes an image that the target
// compresses itself, so every stream is valid and the expansion must give back what was built:
//   u8 flags (1 swapped, 2 whole database else per member, 4 small chunks), then sections of
//   u8 table id, u16 length, bytes (ids 0x100 + id, never the header trailer: tables,
//   which may hold chunks of their own).
#include "FuzzTarget.h"

#include <ImageBuilder.h>

#include <diZedeLib/OaDbReader.h>

namespace {

constexpr qint64 kMaxExpanded = qint64(16) << 20;

bool openWithLimit(oa::OaDbReader &reader, const QByteArray &image)
{
    reader.impl().limits.maxExpandedBytes = kMaxExpanded;
    return reader.openImage(image);
}

QStringList texts(const QList<oa::StringEntry> &strings)
{
    QStringList out;
    for (const oa::StringEntry &s : strings)
        out.append(s.text);
    return out;
}

void expandBuiltImage(fuzzing::InputCursor &in)
{
    const quint8 flags = in.u8();
    oatest::ImageBuilder b;
    b.swapped = flags & 1;
    b.compressWhole = flags & 2;
    b.compressMembers = !b.compressWhole;
    b.zFlags = b.compressWhole ? 0x101 : 0x100;
    b.chunkSize = flags & 4 ? 512 : 4096;
    while (!in.atEnd() && b.body.size() < 16) {
        quint64 table = 0x100 + in.u8();
        if (table == oa::kHeaderTrailerTable) // a header sub-section even in a compressed file
            table = 0x1FF;
        const quint16 length = in.u16();
        b.body.append({table, in.bytes(length)});
    }
    oa::OaDbReader reader;
    FUZZ_CHECK(openWithLimit(reader, b.build()));
    const oa::OaDbReaderImpl &d = reader.impl();
    FUZZ_CHECK(d.warning.isEmpty() && d.bodyExpanded);
    QStringList strings;
    for (const QByteArray &s : b.strings)
        strings.append(QString::fromUtf8(s));
    FUZZ_CHECK(d.stringTableParsed && texts(d.strings.entries()) == strings);
    // The map is the one the same image has uncompressed.
    oatest::ImageBuilder plain = b;
    plain.compressWhole = plain.compressMembers = false;
    plain.zFlags = 0;
    oa::OaDbReader reference;
    FUZZ_CHECK(openWithLimit(reference, plain.build()));
    FUZZ_CHECK(d.dataTblMapParsed && d.dataTblMap == reference.impl().dataTblMap);
    if (b.compressWhole) {
        // Every section reads back as built (the TOC lists them in order, the end marker last).
        const qsizetype first = d.toc.size() - 1 - b.body.size();
        FUZZ_CHECK(first >= 0);
        for (qsizetype i = 0; i < b.body.size(); ++i) {
            const oa::FileTocEntry &e = d.toc[first + i];
            FUZZ_CHECK(e.dataID == b.body[i].dataID && e.size == quint64(b.body[i].bytes.size()));
            FUZZ_CHECK(d.fileImage.mid(e.offset, qint64(e.size)) == b.body[i].bytes);
        }
    }
    reader.pcellSource();
}

} // namespace

PLANDREL_FUZZ_TARGET(compression)
{
    fuzzing::InputCursor in(data, size);
    if (in.u8() & 1) {
        expandBuiltImage(in);
        return 0;
    }
    oa::OaDbReader reader;
    if (openWithLimit(reader, in.rest()) && reader.impl().bodyExpanded)
        FUZZ_CHECK(reader.impl().fileImage.size() <= qint64(size) + kMaxExpanded);
    reader.pcellSource();
    return 0;
}
