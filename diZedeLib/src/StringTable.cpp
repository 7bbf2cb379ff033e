// The string table of a database file: names referred to by their byte offset.
#include <diZedeLib/OaError.h>
#include <diZedeLib/StringTable.h>

#include <cstring>

namespace oa {

namespace {

bool isAscii(const char *data, qint64 size)
{
    quint64 bits = 0;
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        bits |= word;
    }
    for (; i < size; ++i)
        bits |= uchar(data[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

// Calls text(start, end) for every non-empty run between NULs, in order.
template <class Text> void forEachText(const char *data, qint64 size, Text text)
{
    qint64 s = 0;
    while (s < size) {
        const void *nul = std::memchr(data + s, 0, size_t(size - s));
        const qint64 end = nul ? static_cast<const char *>(nul) - data : size;
        if (end > s)
            text(s, end);
        s = end + 1;
    }
}

} // namespace

QList<StringEntry> splitStringData(const char *data, qint64 size)
{
    QList<StringEntry> out;
    qsizetype count = 0;
    forEachText(data, size, [&](qint64, qint64) { ++count; });
    out.reserve(count);
    // The data is converted in one go, and each ASCII text (nearly all of them in real files) is a
    // view of that one block, sharing it: a table of thousands of names costs one allocation, not
    // one per name. The separating NULs convert too, so every such text stays NUL-terminated; a
    // text that is changed later gets a block of its own, as any shared QString does. Other texts
    // (real tables hold a few with bytes 0xff) are converted as UTF-8 each.
    const QString all = QString::fromLatin1(data, qsizetype(size));
    forEachText(data, size, [&](qint64 s, qint64 end) {
        if (!isAscii(data + s, end - s)) {
            out.append({quint64(s), QString::fromUtf8(data + s, end - s)});
            return;
        }
        QString::DataPointer text = all.data_ptr(); // one more reference to the block
        text.setBegin(text.data() + s);
        text.size = qsizetype(end - s);
        out.append({quint64(s), QString(std::move(text))});
    });
    return out;
}

quint64 stringPageCount(quint64 capacity)
{
    // One slot per whole 128 KiB page plus one, so an exact multiple still gets the extra slot
    // (stored files: capacity 131,072 has 2 slots, 1,179,648 has 10).
    return capacity / quint64(kStringPageSize) + 1;
}

bool parseStringTable(ByteReader &reader, qint64 b, qint64 e, bool wide, StringTable &table)
{
    table.strings.clear();
    reader.pos = b;
    auto word = [&]() -> quint64 { return wide ? reader.readU64Aligned() : reader.readU32(); };
    const quint64 capacity = word();
    if (capacity == 0) {
        table.stringDataSize = 0;
        return true;
    }
    const quint64 used = word();
    word(); // third word: not used
    const quint64 imageSize = quint64(reader.size());
    if (used > capacity || capacity > imageSize)
        return false;
    // capacity is bounded by the image size, so the page count cannot overflow.
    const quint64 pages = stringPageCount(capacity);
    if (pages > 100000000u)
        return false;
    const qint64 pos = align4(reader.pos + qint64(5 * pages));
    if (pos < 0 || quint64(pos) + used > quint64(e) || quint64(pos) + used > imageSize)
        return false;
    reader.pos = pos;
    const char *data = reader.readBytes(qint64(used));
    table.stringDataSize = used;
    table.strings = splitStringData(data, qint64(used));
    return true;
}

void checkStringTable(ByteReader &reader, const DbHeader &header, bool bodyExpanded, StringTable &table,
                      QString &warning)
{
    const FileTocEntry *entry = firstTocEntry(header.toc, id(SectionId::StringTbl));
    if (!entry || entry->empty)
        entry = firstTocEntry(header.toc, id(SectionId::PreDM5StringTbl));
    if (!entry || entry->empty)
        return;
    if (header.zFlags != 0 && !bodyExpanded) {
        warning = QStringLiteral("database is compressed (zFlags=0x%1); body inflation failed or was skipped")
                      .arg(header.zFlags, 0, 16);
        return;
    }
    const qint64 end = qint64(quint64(entry->offset) + entry->size);
    if (parseStringTable(reader, entry->offset, end, false, table)
        || parseStringTable(reader, entry->offset, end, true, table)) {
        table.stringTableParsed = true;
        return;
    }
    throw OaError(QStringLiteral("string table layout does not match (offset %1, size %2)")
                      .arg(entry->offset).arg(entry->size));
}

} // namespace oa
