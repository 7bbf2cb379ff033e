// Expansion of zlib-compressed database bodies (whole database and per member) in memory.
#pragma once

#include <diZedeLib/FileFormat.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// zlib's deflate cannot expand a stream by more than this factor (1032:1 plus a small header).
constexpr qint64 kZlibMaxRatio = 1032;
// Default ceiling for all bytes produced by one expansion.
constexpr qint64 kDefaultMaxExpandedBytes = qint64(1) << 30;

// One piece of an expanded member section: where it was stored and where it now lies.
struct ExpansionSegment {
    qint64 sourceOffset = 0;
    qint64 sourceLength = 0;
    qint64 targetOffset = 0;
    qint64 targetLength = 0;
};

inline bool isCompressed(quint32 zFlags) { return zFlags != 0; }
inline quint8 compressionScheme(quint32 zFlags) { return quint8(zFlags & 0xffu); }

// A chunk's uncompressed size U cannot come from Z compressed bytes when this is true.
bool exceedsZlibRatio(quint64 uncompressed, quint64 compressed);

// Reads the two u64 words of a chunk header at offset; false when fewer than 16 bytes remain.
bool readChunkHeader(const QByteArray &image, qint64 offset, bool swapped, quint64 &uncompressedSize,
                     quint64 &compressedSize);

// Expands one run of chunks starting at start (rounded up to 8) into body.
// maxBytes bounds the total output. False with error on any bad chunk.
bool inflateChunks(const QByteArray &image, qint64 start, bool swapped, QByteArray &body, QString &error,
                   qint64 maxBytes = kDefaultMaxExpandedBytes);

// Replaces the body after the header section by its expansion. The image is unchanged on failure.
bool expandWholeDatabase(QByteArray &image, bool swapped, quint32 zFlags, QString &error,
                         qint64 maxBytes = kDefaultMaxExpandedBytes);

// Expands the chunks inside every eligible section and moves the TOC offsets behind them.
bool expandPerMember(QByteArray &image, bool swapped, quint32 zFlags, QList<FileTocEntry> &toc, QString &error,
                     qint64 maxBytes = kDefaultMaxExpandedBytes);
bool expandMemberSections(QByteArray &image, bool swapped, QList<FileTocEntry> &toc, QString &error,
                          qint64 maxBytes = kDefaultMaxExpandedBytes);

// What a per-member expansion may still spend: bytes of output, and compressed bytes handed to
// zlib for positions that only look like chunks (so that a section full of near-chunks cannot make
// the scan quadratic).
struct MemberBudget {
    qint64 output = kDefaultMaxExpandedBytes;
    qint64 probes = 0;
};

// Expands the chunks of the section [offset, offset + size) into out (the new section bytes),
// spending from budget. False when no chunk was found.
bool expandSectionChunks(const QByteArray &image, qint64 offset, qint64 size, bool swapped, QByteArray &out,
                         MemberBudget &budget);

// Rewrites the column directory of the table block in section so that it matches the expanded layout.
void remapColumnOffsets(QByteArray &section, const QList<ExpansionSegment> &segments, bool swapped);

} // namespace oa
