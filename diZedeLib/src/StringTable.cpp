// The string table of a database file: names referred to by their byte offset.
#include <diZedeLib/OaError.h>
#include <diZedeLib/StringTable.h>

#include <algorithm>
#include <cstring>

namespace oa {

QList<StringEntry> splitStringData(const char *data, qint64 size)
{
    QList<StringEntry> out;
    // One allocation for the list: at most one entry per NUL, plus a final unterminated piece.
    out.reserve(qsizetype(std::count(data, data + size, '\0')) + 1);
    qint64 s = 0;
    while (s < size) {
        const void *nul = std::memchr(data + s, 0, size_t(size - s));
        const qint64 end = nul ? static_cast<const char *>(nul) - data : size;
        if (end > s)
            out.append({quint64(s), QString::fromUtf8(data + s, end - s)});
        s = end + 1;
    }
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
