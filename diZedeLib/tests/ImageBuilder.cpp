// Test-only builder of hand-made database images (header, TOC, sections, tables, zlib chunks).
#include "ImageBuilder.h"

#include <diZedeLib/ByteReader.h>

#include <zlib.h>

#include <cstring>

namespace oatest {

// Byte-reversed first when swapped, then the value's in-memory bytes are appended.
void Sink::u16(quint16 v)
{
    if (m_swapped)
        v = oa::swap16(v);
    bytes.append(reinterpret_cast<const char *>(&v), 2);
}
void Sink::u32(quint32 v)
{
    if (m_swapped)
        v = oa::swap32(v);
    bytes.append(reinterpret_cast<const char *>(&v), 4);
}
void Sink::u64(quint64 v)
{
    if (m_swapped)
        v = oa::swap64(v);
    bytes.append(reinterpret_cast<const char *>(&v), 8);
}
// Appends zeros until base + size is a multiple of n; e.g. size 5, n 8, base 0 adds 3.
void Sink::alignTo(int n, qint64 base)
{
    while ((base + bytes.size()) % n)
        bytes.append('\0');
}
void Sink::cstring(const QByteArray &s)
{
    bytes.append(s);
    // (len + 8) & ~7 is always greater than len, so at least one NUL follows: 9 chars take 16
    // bytes, 30 take 32, 8 take 16.
    bytes.append(QByteArray(((s.size() + 8) & ~7) - s.size(), '\0'));
}

// Overwrites in place; the caller keeps offset + 4 inside image.
void putU32(QByteArray &image, qint64 offset, quint32 v, bool swapped)
{
    if (swapped)
        v = oa::swap32(v);
    std::memcpy(image.data() + offset, &v, 4);
}
void putU64(QByteArray &image, qint64 offset, quint64 v, bool swapped)
{
    oa::storeU64(image.data() + offset, v, swapped);
}

// 11 ids from 0x0C with codes 0-10, then 0x18 with 11, then 61 ids 0x101-0x13D with codes 12-72:
// 73 pairs.
QList<MapPair> designPrimaryMap()
{
    QList<MapPair> m;
    for (quint32 i = 0; i <= 10; ++i)
        m.append({0x0C + i, i});
    m.append({0x18, 11});
    for (quint32 i = 0; i <= 60; ++i)
        m.append({0x101 + i, 12 + i});
    return m;
}

// Primary count, total count, primary ids then codes, second ids then codes: 8 + 73 * 12 + 24 * 12
// = 1,172 bytes for the design map.
QByteArray dataTblMapSection(const QList<MapPair> &primary, const QList<MapPair> &second, bool swapped)
{
    Sink s(swapped);
    s.u32(quint32(primary.size()));
    s.u32(quint32(primary.size() + second.size()));
    for (const MapPair &p : primary)
        s.u64(p.dataID);
    for (const MapPair &p : primary)
        s.u32(p.code);
    for (const MapPair &p : second)
        s.u64(p.dataID);
    for (const MapPair &p : second)
        s.u32(p.code);
    return s.bytes;
}

// Four zero bytes, a u64 count, the ids, then the codes: 4 + 8 + 8 * 8 + 8 * 4 = 108 bytes for
// eight pairs.
QByteArray fixedMapSection(const QList<MapPair> &fixed, bool swapped)
{
    Sink s(swapped);
    s.zeros(4);
    s.u64(quint64(fixed.size()));
    for (const MapPair &p : fixed)
        s.u64(p.dataID);
    for (const MapPair &p : fixed)
        s.u32(p.code);
    return s.bytes;
}

QByteArray stringTableSection(const QList<QByteArray> &texts, bool swapped, quint32 extraCapacity)
{
    QByteArray data;
    for (const QByteArray &t : texts) {
        data.append(t);
        data.append('\0');
    }
    const quint32 capacity = quint32(data.size()) + extraCapacity;
    // As written files do: one page-table slot per whole 128 KiB page plus one, so a capacity
    // of exactly 131,072 has two.
    const quint32 pages = capacity / 131072 + 1;
    Sink s(swapped);
    s.u32(capacity);
    s.u32(quint32(data.size()));
    s.u32(0);
    // One u32 and one byte per page slot, then padding to 4: capacity 128 gives 1 page, 12 + 5 =
    // 17, data at 20; 1,179,648 gives 10 pages, 12 + 50 = 62, data at 64.
    s.zeros(4 * pages + pages);
    s.alignTo(4);
    s.raw(data);
    return s.bytes;
}

QByteArray columnArray(quint32 width, const QList<quint32> &values, bool swapped)
{
    Sink s(swapped);
    s.u32(0xC0000000u);
    s.u32(width);
    // Width 3 is stored in 4-byte elements.
    const int step = width == 3 ? 4 : int(width);
    for (quint32 v : values) {
        // An element of width 1, 2 or 4 in file order; other widths keep the value's low bytes.
        if (step == 2)
            s.u16(quint16(v));
        else if (step == 4)
            s.u32(v);
        else if (step == 1)
            s.raw(QByteArray(1, char(v)));
        else {
            // Copies the first min(step, 4) in-memory bytes of the value, zero-filled to step,
            // without byte reversal.
            QByteArray e(step, '\0');
            std::memcpy(e.data(), &v, std::min(step, 4));
            s.raw(e);
        }
    }
    return s.bytes;
}

QByteArray tableBlock(quint32 rowCount, const QList<Column> &columns, bool swapped)
{
    Sink s(swapped);
    s.u32(0); // headerOffset, patched below
    QList<quint64> offsets, sizes;
    for (const Column &c : columns) {
        // Column offsets count from just after the leading u32, so the first column's offset is 0.
        offsets.append(quint64(s.size() - 4));
        sizes.append(quint64(c.bytes.size()));
        s.raw(c.bytes);
    }
    s.alignTo(8);
    const qint64 header = s.size();
    s.u64(0);
    s.u32(rowCount);
    s.u32(quint32(columns.size()));
    for (const Column &c : columns)
        s.u64(c.member);
    for (quint64 o : offsets)
        s.u64(o);
    for (quint64 z : sizes)
        s.u64(z);
    QByteArray out = s.bytes;
    // The leading u32 now holds the header's position: one 10-byte column sits at 4-14, aligns to
    // 16, and 16 is patched in.
    putU32(out, 0, quint32(header), swapped);
    return out;
}

QByteArray packedUnsigned(quint32 v)
{
    if (v == 0)
        return QByteArray(1, char(0x01));
    // Low nibble in the high half of the first byte, then the rest 8 bits per byte; 0x123 gives
    // 0x30, then 0x12, and the count 1 in bits 1-3 makes the first byte 0x32.
    QByteArray b(1, char((v & 0xF) << 4));
    for (quint64 rest = v >> 4; rest != 0; rest >>= 8)
        b.append(char(rest & 0xFF));
    b[0] = char(quint8(b[0]) | ((b.size() - 1) << 1));
    return b;
}

NameEntry scalarName(quint64 key)
{
    NameEntry e;
    e.key = key;
    return e;
}

NameEntry recordName(quint8 form, const QList<quint32> &numbers)
{
    NameEntry e;
    e.form = form;
    e.numbers = numbers;
    return e;
}

QList<Column> nameTableColumns(const QList<NameEntry> &entries)
{
    Sink forms, records;
    forms.u32(0xC0000000u);
    QList<quint32> words;
    for (const NameEntry &e : entries) {
        forms.u8(e.form);
        // Scalars get 2 * key + 2 (key 5 gives 12); other forms get their record's 1-based offset,
        // so the first record gets 1.
        quint32 word = quint32(2 * e.key + 2);
        if (e.form != 1) {
            word = quint32(records.size() + 1);
            records.raw(e.rawRecord);
            for (quint32 n : e.numbers)
                records.raw(packedUnsigned(n));
        }
        words.append(e.word.value_or(word));
    }
    forms.alignTo(4);
    Sink head;
    // Capacity is the records' length plus 16, then the length used, then 12 zero bytes.
    head.u32(quint32(records.size() + 16));
    head.u32(quint32(records.size()));
    head.zeros(12);
    head.raw(records.bytes);
    head.alignTo(4);
    return {{0x100, forms.bytes}, {0x101, columnArray(4, words)}, {0x102, head.bytes}};
}

QByteArray zlibChunk(const QByteArray &plain, bool swapped)
{
    uLongf len = compressBound(uLong(plain.size()));
    QByteArray z(qsizetype(len), '\0');
    // Compresses into a buffer of compressBound bytes, which is then cut to the length compress
    // reports.
    compress(reinterpret_cast<Bytef *>(z.data()), &len, reinterpret_cast<const Bytef *>(plain.constData()),
             uLong(plain.size()));
    z.truncate(qsizetype(len));
    Sink s(swapped);
    s.u64(quint64(plain.size()));
    s.u64(quint64(z.size()));
    s.raw(z);
    s.alignTo(8);
    return s.bytes;
}

namespace {

// One TOC entry; build writes the entries as three parallel arrays of ids, offsets and sizes.
struct TocSlot {
    quint64 id;
    quint64 offset;
    quint64 size;
};

QList<MapPair> defaultFixed()
{
    return {{0x1A, 73}, {0x1B, 74}, {0x13F, 75}, {0x140, 76}, {0x26, 77}, {0x27, 78}, {0x141, 79}, {0x142, 80}};
}

} // namespace

QByteArray ImageBuilder::build() const
{
    const bool whole = compressWhole;
    QList<MapPair> secondGroup = second;
    // The second group always holds at least 24 pairs, unused ones being zero.
    while (secondGroup.size() < 24)
        secondGroup.append({0, 0});
    const QByteArray map = dataTblMapSection(primary, secondGroup, swapped);
    const QByteArray fixedMap = fixedMapSection(fixed.isEmpty() ? defaultFixed() : fixed, swapped);

    // Header sub-sections in the writer's order, offsets relative to the header section.
    QList<TocSlot> headerSlots;
    Sink h(swapped);
    // Pads each sub-section with zeros to exactly size and records its start within the header;
    // the written bytes must fit in size.
    auto sub = [&](quint64 id, auto write, qint64 size) {
        const qint64 at = h.size();
        write();
        h.zeros(at + size - h.size());
        headerSlots.append({id, quint64(at), quint64(size)});
    };
    sub(42, [&] { h.u32(zFlags); }, 4);
    sub(28, [&] { h.u16(1); h.cstring("22.60.091"); }, 28);
    sub(29, [&] {
        h.u16(2); h.u16(3); h.u16(60); h.u16(4);
        h.cstring("IC6.1.8"); h.cstring("22.60.091"); h.cstring("linux_rhel70_64 gcc_9.3.x");
    }, 72);
    sub(4, [&] { h.u32(0x11); }, 4);
    sub(5, [&] { h.u32(77); }, 4);
    sub(25, [&] { h.zeros(4); h.u64(1600000000); }, 12);
    sub(6, [&] { h.u64(1700000000); }, 8);
    // A TOC slot with an all-ones offset and size 0 and no bytes, which the reader reports as
    // empty.
    headerSlots.append({37, ~quint64(0), 0});
    // The map lives in the header only when uncompressed; with whole compression it moves to the
    // body.
    if (withMap && !whole)
        sub(7, [&] { h.raw(map); }, map.size());
    // Whole compression stores the fixed map without its first four zero bytes.
    sub(31, [&] { h.raw(whole ? fixedMap.mid(4) : fixedMap); }, whole ? fixedMap.size() - 4 : fixedMap.size());
    sub(0x13E, [&] { h.u32(0); }, 4);

    // Body sections: map (compressed files only), string table, data sections, end marker.
    QList<BodySection> sections;
    if (withMap && whole)
        sections.append({7, map});
    if (withStringTable)
        sections.append({10, stringTableSection(strings, swapped, stringExtraCapacity)});
    sections.append(body);
    Sink eod(swapped);
    eod.u32(0x01234567);
    sections.append({40, eod.bytes});

    // Header sub-sections, plus the header section itself (id 1), plus the body sections.
    const quint32 count = quint32(headerSlots.size() + 1 + sections.size());
    const quint32 capacity = count + tocSpare;
    // Defaults: 14 entries plus 10 spare give 24 slots, so H = 24 + 576 + 4 = 604, which is 4 mod
    // 8.
    const qint64 H = 24 + 24 * qint64(capacity) + 4;
    const qint64 S = h.size();
    headerOffset = H;
    headerSize = S;

    // Lay out the body uncompressed, 8-aligned, from the end of the header section.
    // (Reserved up front: the fuzz targets build an image for every input.)
    qint64 bodyReserve = 8;
    for (const BodySection &b : sections)
        bodyReserve += b.bytes.size() + 8;
    QByteArray bodyBytes;
    bodyBytes.reserve(compressMembers ? 0 : bodyReserve);
    QList<TocSlot> bodySlots;
    // The body starts at align8(H + S): 604 + 1,416 = 2,020 becomes 2,024.
    qint64 pos = oa::align8(H + S);
    bodyBytes.append(QByteArray(pos - (H + S), '\0'));
    for (const BodySection &b : sections) {
        pos = H + S + bodyBytes.size();
        const qint64 aligned = oa::align8(pos);
        bodyBytes.append(QByteArray(aligned - pos, '\0'));
        QByteArray stored = b.bytes;
        // Expanded sections follow each other without the stored padding, so keep their sizes
        // multiples of 8 to keep the tables behind them 8-aligned.
        if (compressMembers && b.dataID != 40)
            stored = zlibChunk(b.bytes + QByteArray(oa::align8(b.bytes.size()) - b.bytes.size(), '\0'), swapped);
        // Whole compression gives offsets relative to H + S in the expanded body, otherwise
        // absolute file offsets.
        const quint64 offset = whole ? quint64(aligned - (H + S)) : quint64(aligned);
        bodySlots.append({b.dataID, offset, quint64(stored.size())});
        bodyBytes.append(stored);
    }

    Sink out(swapped);
    out.bytes.reserve(whole ? 0 : H + S + bodyBytes.size());
    out.u32(0x01234567);
    out.u16(dbType);
    out.u16(schemaRev);
    out.u64(0);
    out.u32(capacity);
    out.u32(count);
    QList<TocSlot> toc;
    toc.append({1, quint64(H), quint64(S)});
    toc.append(headerSlots);
    toc.append(bodySlots);
    for (const TocSlot &t : toc)
        out.u64(t.id);
    for (const TocSlot &t : toc)
        out.u64(t.offset);
    for (const TocSlot &t : toc)
        out.u64(t.size);
    // Unused TOC slots are zero, followed by four more zero bytes before the header section.
    out.zeros(24 * (capacity - count) + 4);
    out.raw(h.bytes);
    if (!whole) {
        out.raw(bodyBytes);
        return out.bytes;
    }
    // The expanded body starts exactly at H + S; stored, it is a run of chunks from align8(H + S).
    out.alignTo(8);
    // The body, including its leading alignment padding, is split into chunks of chunkSize plain
    // bytes.
    for (qint64 at = 0; at < bodyBytes.size(); at += chunkSize)
        out.raw(zlibChunk(bodyBytes.mid(at, chunkSize), swapped));
    // A chunk header whose two sizes are zero.
    out.zeros(16); // terminating chunk header
    return out.bytes;
}

} // namespace oatest
