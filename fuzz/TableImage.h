// The input form of the table targets: a recipe of database type, string texts and table blocks,
// which the target wraps in a well-formed container (header, TOC, string table, data-table map) so
// that every mutation lands in the tables themselves rather than in the container around them.
//
//   byte 0        database type (low 3 bits); bit 7: the container is stored opposite-endian
//   byte 1        number of strings n, then n texts, each ended by NUL
//   then tables   u16 dataID (0x100 is added to the low 12 bits), u16 object code, u16 length, bytes
//                 (at most kMaxTables; a table cut short keeps what is there)
//
// fuzzSeeds writes recipes from the test image builder, our writer and the tables of real files.
#pragma once

#include "FuzzTarget.h"

#include <ImageBuilder.h>

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

namespace fuzzing {

constexpr int kMaxTables = 24;

struct TableRecipe {
    quint8 flags = 0;
    QList<QByteArray> strings;
    QList<oatest::MapPair> map;
    QList<oatest::BodySection> tables;
};

inline TableRecipe readTableRecipe(const uint8_t *data, size_t size)
{
    InputCursor in(data, size);
    TableRecipe r;
    r.flags = in.u8();
    const int stringCount = in.u8();
    for (int i = 0; i < stringCount && !in.atEnd(); ++i)
        r.strings.append(in.until('\0'));
    while (!in.atEnd() && r.tables.size() < kMaxTables) {
        const quint64 dataID = 0x100 | (in.u16() & 0xfff);
        const quint32 code = in.u16();
        const QByteArray bytes = in.bytes(in.u16());
        r.map.append({dataID, code});
        r.tables.append({dataID, bytes});
    }
    return r;
}

// The database image the recipe describes.
inline QByteArray buildTableImage(const TableRecipe &r)
{
    oatest::ImageBuilder b;
    b.dbType = r.flags & 7;
    b.swapped = (r.flags & 0x80) != 0;
    b.strings = r.strings;
    b.primary = r.map;
    b.body = r.tables;
    return b.build();
}

// The inverse of readTableRecipe, for the seed maker.
inline QByteArray writeTableRecipe(const TableRecipe &r)
{
    QByteArray out;
    auto u16 = [&out](quint32 v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    out.append(char(r.flags));
    out.append(char(std::min<qsizetype>(r.strings.size(), 255)));
    for (const QByteArray &s : r.strings.mid(0, 255)) {
        out.append(s);
        out.append('\0');
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(r.tables.size(), kMaxTables); ++i) {
        const QByteArray &bytes = r.tables[i].bytes;
        u16(quint32(r.tables[i].dataID & 0xfff));
        u16(r.map[i].code);
        u16(quint32(std::min<qsizetype>(bytes.size(), 0xffff)));
        out.append(bytes.left(0xffff));
    }
    return out;
}

// Opens the recipe's image in reader (expansions bounded well inside the fuzzer's memory limit).
inline bool openTableRecipe(oa::OaDbReader &reader, const uint8_t *data, size_t size)
{
    reader.impl().limits.maxExpandedBytes = qint64(16) << 20;
    return reader.openImage(buildTableImage(readTableRecipe(data, size)));
}

} // namespace fuzzing

namespace fuzzing {

// Opens the recipe and runs the decode steps of flags; a damaged table may stop a step with an
// OaError (asking again runs it again), anything else is a finding. Returns the opened reader's
// state through reader; false when the container did not open.
inline bool decodeTableRecipe(oa::OaDbReader &reader, const uint8_t *data, size_t size, quint32 flags)
{
    if (!openTableRecipe(reader, data, size))
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            reader.decodeTables(flags);
            break;
        } catch (const oa::OaError &) {
        }
    }
    oa::incompleteDecodeReason(reader);
    return true;
}

} // namespace fuzzing
