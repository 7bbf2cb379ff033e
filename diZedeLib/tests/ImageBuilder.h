// Test-only builder of hand-made database images (header, TOC, sections, tables, zlib chunks).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace oatest {

// Appends integers in little-endian order, or byte-reversed for an opposite-endian twin.
class Sink {
public:
    explicit Sink(bool swapped = false) : m_swapped(swapped) {}
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    void raw(const QByteArray &b) { bytes.append(b); }
    void zeros(qint64 n) { bytes.append(QByteArray(n, '\0')); }
    // Pads to a multiple of n counted from base (the absolute offset of bytes[0]).
    void alignTo(int n, qint64 base = 0);
    // Text, NUL, padding to start + ((length + 8) & ~7).
    void cstring(const QByteArray &s);
    qint64 size() const { return bytes.size(); }
    QByteArray bytes;

private:
    bool m_swapped;
};

struct MapPair {
    quint64 dataID;
    quint32 code;
};

// The data-table map of the stored design images: 73 primary pairs, 24 unused second-group slots.
QList<MapPair> designPrimaryMap();
// Bytes of a DataTblMap section (second group packed after the first group's codes).
QByteArray dataTblMapSection(const QList<MapPair> &primary, const QList<MapPair> &second, bool swapped);
// Bytes of a DataTblMapDM4FixedTbls section placed at an offset = 4 (mod 8).
QByteArray fixedMapSection(const QList<MapPair> &fixed, bool swapped);
// A 32-bit-layout string table section placed at an offset that is a multiple of 8.
QByteArray stringTableSection(const QList<QByteArray> &texts, bool swapped, quint32 extraCapacity = 0);
// A column array in the file's byte order: marker, width, then the values.
QByteArray columnArray(quint32 width, const QList<quint32> &values, bool swapped = false);

struct Column {
    quint64 member;
    QByteArray bytes;
};
// A table block placed at a multiple of 8: headerOffset, the columns packed one after the other
// (each at blockStart + 4 + its stored offset), then the header and directory.
QByteArray tableBlock(quint32 rowCount, const QList<Column> &columns, bool swapped);

// A packed unsigned number of a name record: value bits 0-3 in the high half of the first byte, the
// count of following bytes in its bits 1-3, eight more value bits in each following byte; 0 is
// written 0x01 (zero times 100).
QByteArray packedUnsigned(quint32 v);
// One entry of a hand-made name table: a scalar naming a string key, or a bus bit, bus or bundle
// whose record holds the numbers given (or the raw bytes given). word replaces the entry's member
// 0x101 word when set (the default is 2 * key + 2, or the record's 1-based offset).
struct NameEntry {
    quint8 form = 1; // 1 scalar, 2 bus bit, 3 bus, 4 bundle; any other value is stored as given
    quint64 key = 0;
    QList<quint32> numbers;
    QByteArray rawRecord;
    std::optional<quint32> word;
};
NameEntry scalarName(quint64 key);
NameEntry recordName(quint8 form, const QList<quint32> &numbers);
// The name table's columns 0x100 (marker, one form byte per entry), 0x101 (a column array of the
// words) and 0x102 (capacity, bytes used, three zero words, the records back to back); the caller
// adds the count of entries in use (member 2).
QList<Column> nameTableColumns(const QList<NameEntry> &entries);

// One chunk: u64 uncompressed size, u64 compressed size, the zlib stream, padding to 8.
QByteArray zlibChunk(const QByteArray &plain, bool swapped);

struct BodySection {
    quint64 dataID;
    QByteArray bytes;
};

// A whole database image. Defaults give an uncompressed design file with the header section
// laid out as the writer does (1,416 bytes: map at 132, fixed map at 1,304).
struct ImageBuilder {
    bool swapped = false;
    quint16 dbType = 0;
    quint16 schemaRev = 99;
    quint32 zFlags = 0;
    quint32 tocSpare = 10; // unused TOC slots
    QList<MapPair> primary = designPrimaryMap();
    QList<MapPair> second;  // padded with unused slots up to 24
    QList<MapPair> fixed;   // defaults to the 8 fixed tables of the stored images
    QList<QByteArray> strings{"a_04_01", "cellViewDdId", "net1"};
    quint32 stringExtraCapacity = 0; // string table capacity beyond the data
    QList<BodySection> body; // data sections after the header section, each 8-aligned
    bool withStringTable = true;
    bool withMap = true;
    // Whole-database compression: body stored as zlib chunks of this size after the header.
    bool compressWhole = false;
    int chunkSize = 4096;
    // Per-member compression: each body section is stored as one chunk.
    bool compressMembers = false;

    QByteArray build() const;

    // Layout facts of the last build, for assertions.
    mutable qint64 headerOffset = 0, headerSize = 0;
};

// Patches a u32 or u64 at offset in file order.
void putU32(QByteArray &image, qint64 offset, quint32 v, bool swapped);
void putU64(QByteArray &image, qint64 offset, quint64 v, bool swapped);

} // namespace oatest
