// Test helper: hand-made images of object tables with their TOC entries, map and string table.
#include "TableFixture.h"

#include <cstring>

namespace tabletest {

// Four bytes of v in host byte order, with no swapping.
QByteArray word(quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }

QByteArray words(const QList<quint32> &stored) { return oatest::columnArray(4, stored); }

// The 0, 1, 2 header is the one the kind-column test accepts; each value then follows as two
// bytes.
QByteArray kinds(const QList<quint16> &values)
{
    QByteArray b = word(0) + word(1) + word(2);
    for (quint16 v : values)
        b.append(reinterpret_cast<const char *>(&v), 2);
    return b;
}

// Lays out a leading word, the 8-aligned column data, then the header. For one 4-byte column the
// data sits at offset 4 after the leading word, the block pads to 16 and the header starts at 16.
QByteArray block(quint32 rowCount, const QList<Column> &columns)
{
    auto pad = [](QByteArray &b) { b.append(QByteArray(oa::align8(b.size()) - b.size(), '\0')); };
    auto u64 = [](QByteArray &b, quint64 v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    QByteArray b = word(0);
    QList<quint64> offsets, sizes;
    for (const Column &c : columns) {
        // Offsets count from byte 4, just after the leading word.
        pad(b); // columns start at multiples of 8 so that nested blocks do too
        offsets << quint64(b.size() - 4);
        sizes << quint64(c.bytes.size());
        b.append(c.bytes);
    }
    pad(b);
    const quint32 header = quint32(b.size());
    u64(b, 0);
    b.append(word(rowCount) + word(quint32(columns.size())));
    for (const Column &c : columns)
        u64(b, c.member);
    for (quint64 o : offsets)
        u64(b, o);
    for (quint64 z : sizes)
        u64(b, z);
    // The leading word is patched last because the header position is known only once every column
    // is placed.
    std::memcpy(b.data(), &header, 4);
    return b;
}

QByteArray subTable(const QByteArray &payload) { return block(1, {{0x300, word(0) + payload}}); }

QByteArray table(quint32 rows, QList<Column> columns, bool withCount)
{
    if (withCount)
        columns.prepend({2, word(rows)});
    // The block's row count is never below its column count, so table(1, …) with three columns and
    // a count column records 4.
    return block(std::max<quint32>(rows, quint32(columns.size())), columns);
}

oa::FileTocEntry TestImage::add(quint64 dataID, quint32 code, const QByteArray &block, bool mapped)
{
    // Each block starts at a multiple of 8 in the image.
    image.append(QByteArray(oa::align8(image.size()) - image.size(), '\0'));
    oa::FileTocEntry e;
    e.dataID = dataID;
    e.offset = image.size();
    e.size = quint64(block.size());
    image.append(block);
    toc.append(e);
    // Unmapped tables get a TOC entry but no code in the map.
    if (mapped)
        map.insert(dataID, code);
    return e;
}

quint32 TestImage::text(const QString &t)
{
    quint64 key = 0;
    if (!strings.isEmpty())
        key = strings.last().offset + quint64(strings.last().text.toUtf8().size()) + 1;
    strings.append({key, t});
    return quint32(key);
}

std::unique_ptr<oa::TableContext> TestImage::decode(quint16 dbType, bool swapped) const
{
    auto ctx = std::make_unique<oa::TableContext>(image, swapped, dbType, map, toc, strings);
    oa::decodeObjectTables(*ctx);
    return ctx;
}

} // namespace tabletest
