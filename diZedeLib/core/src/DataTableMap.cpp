// The data-table map (dataID -> object type code) and the index of the object tables it names.
#include <diZedeLib/DataTableMap.h>
#include <diZedeLib/OaError.h>
#include <diZedeLib/TableView.h>

#include <algorithm>

namespace oa {

void parseDataTblMapDm4(const DbHeader &header, DataTableIndex &index)
{
    if (header.dbType != quint16(DbType::Design))
        return;
    index.dataTblMap.clear();
    for (quint32 i = 0; i <= 72; ++i) {
        index.dataTblMap.insert(12 + i, i);
        index.dataTblMap.insert(0x101 + i, 12 + i);
    }
    index.dataTblMapParsed = true;
}

namespace {

// Where a group of count ids (u64, 8-aligned each or packed as stored) and the count codes (u32)
// after them lie. The reader moves past the group; throws when it does not fit the file, before
// anything of it is taken.
struct MapGroup {
    qint64 idsAt = 0, codesAt = 0, count = 0;
};

MapGroup locateGroup(ByteReader &reader, quint64 count, bool packed)
{
    reader.requireArray(count, 12);
    MapGroup group;
    if (count == 0)
        return group;
    // Aligned, the first id moves onto the 8-byte grid and the others follow it there.
    if (!packed && reader.pos >= 0)
        reader.pos = align8(reader.pos);
    group.count = qint64(count);
    group.idsAt = reader.pos;
    reader.readBytes(8 * group.count);
    group.codesAt = reader.pos;
    reader.readBytes(4 * group.count);
    return group;
}

// The group's entries into map; ids 0 and kNotPresent stand for no table when skipAbsent.
void insertGroup(const ByteReader &reader, const MapGroup &group, bool skipAbsent, QHash<quint64, quint32> &map)
{
    const ByteView file(reader.image, reader.swapped);
    for (qint64 i = 0; i < group.count; ++i) {
        const quint64 id = file.u64At(group.idsAt + 8 * i);
        if (!skipAbsent || (id != 0 && id != kNotPresent))
            map.insert(id, file.u32At(group.codesAt + 4 * i));
    }
}

void readFixedTables(ByteReader &reader, const DbHeader &header, DataTableIndex &index)
{
    const FileTocEntry *entry = firstTocEntry(header.toc, id(SectionId::DataTblMapDM4FixedTbls));
    if (!entry || entry->empty)
        return;
    reader.pos = entry->offset;
    const quint64 count = reader.readU64Aligned();
    if (count > kMaxFixedMapCount)
        return;
    insertGroup(reader, locateGroup(reader, count, false), false, index.dataTblMap);
}

} // namespace

void parseDataTblMap(ByteReader &reader, const DbHeader &header, DataTableIndex &index)
{
    if (header.wholeDatabaseCompressed && header.schemaRev == 100 && header.dbType == quint16(DbType::Design)) {
        parseDataTblMapDm4(header, index);
        return;
    }
    const FileTocEntry *entry = firstTocEntry(header.toc, id(SectionId::DataTblMap));
    if (!entry || entry->empty)
        return;
    reader.pos = entry->offset;
    const quint32 primary = reader.readU32();
    const quint32 total = reader.readU32();
    if (primary > total || total > kMaxDataTblMapCount)
        return;
    const MapGroup first = locateGroup(reader, primary, false);
    // Written files store the second group's ids straight after the first group's codes, which
    // leaves them 4 bytes off the 8-byte grid when the first group is odd. Take that packed form
    // when it fills the section exactly; otherwise read each id 8-aligned.
    const quint64 secondCount = total - primary;
    const quint64 sectionEnd = quint64(entry->offset) + entry->size;
    const bool packed = quint64(reader.pos) + 12 * secondCount == sectionEnd;
    const MapGroup second = locateGroup(reader, secondCount, packed);
    index.dataTblMap.reserve(first.count + second.count);
    insertGroup(reader, first, false, index.dataTblMap);
    insertGroup(reader, second, true, index.dataTblMap);
    readFixedTables(reader, header, index);
    index.dataTblMapParsed = true;
}

namespace {

// Bounds the bytes the index may read in total, so that many TOC entries sharing one block
// cannot make indexing quadratic in the file size.
struct ReadBudget {
    qint64 left;
    // False, spending nothing, when bytes are more than is left.
    bool spend(qint64 bytes)
    {
        if (bytes > left)
            return false;
        left -= bytes;
        return true;
    }
};

// Reads the directory in place: a file has a hundred tables and more, and a load needs of them only
// whether each is readable.
void indexOneTable(const QByteArray &image, const ByteView &file, ObjectTableInfo &info, ReadBudget &budget)
{
    const std::optional<DirectoryInPlace> d = findOwnDirectory(file, info.offset, file.end());
    if (!d)
        return;
    const quint32 columns = d->columnCount();
    // Past the read budget the entry stays incomplete; the other tables are still indexed.
    if (!budget.spend(16 * qint64(columns)))
        return;
    info.members = TableMembers(image, file.swapped(), d->idsAt(), columns);
    // Where members 2 and 3 and the boxes lie: the last listing with a column counts, as in a read
    // directory.
    qint64 stored[3] = {-1, -1, -1};
    const quint64 wanted[3] = {member::Any::UsedRows, 3, member::Shape::Boxes};
    for (quint32 j = 0; j < columns; ++j) {
        const quint64 m = d->memberAt(j);
        for (int w = 0; w < 3; ++w) {
            if (m == wanted[w])
                if (const qint64 at = d->offsetAt(j); at >= 0)
                    stored[w] = at;
        }
    }
    // The summary shows the words as stored at members 2 and 3: the slots (capacity) and the rows.
    const auto storedWord = [&](qint64 at, quint32 &out) {
        if (const std::optional<quint32> v = at < 0 ? std::nullopt : file.tryU32(addOffset(info.offset, at)))
            out = *v;
    };
    storedWord(stored[0], info.usedSlots);
    storedWord(stored[1], info.member3Value);
    info.complete = true;

    const qint64 boxes = stored[2] < 0 ? -1 : addOffset(info.offset, stored[2]);
    if (info.typeCode != code(DesignCode::Shape) || info.usedSlots <= 1 || boxes < 0)
        return;
    // Keep the boxes that lie inside the image, as a record-by-record read would.
    const qint64 first = addOffset(boxes, 8);
    const quint64 count = info.usedSlots - 1;
    const quint64 fit = std::min<quint64>(count, quint64(std::max<qint64>(0, file.end() - first)) / 16);
    if (!budget.spend(16 * qint64(fit)))
        return;
    info.shapeBoxes = ShapeBoxList(image, file.swapped(), first, qsizetype(fit));
}

} // namespace

QList<quint64> TableMembers::list() const
{
    if (m_count == 0)
        return m_given;
    const ByteView file(m_image, m_swapped);
    QList<quint64> ids;
    ids.reserve(m_count);
    for (quint32 j = 0; j < m_count; ++j) {
        if (const quint64 m = file.u64At(m_ids + 8 * qint64(j)); m > 4)
            ids.append(m);
    }
    // Files list the members in id order: nothing to sort then.
    if (!std::is_sorted(ids.cbegin(), ids.cend()))
        std::sort(ids.begin(), ids.end());
    return ids;
}

ShapeBox ShapeBoxList::operator[](qsizetype i) const
{
    const ByteView file(m_image, m_swapped);
    const qint64 at = m_first + 16 * qint64(i);
    return {file.u32At(at), file.u32At(at + 4), file.u32At(at + 8), file.u32At(at + 12)};
}

void indexObjectTables(ByteReader &reader, const DbHeader &header, DataTableIndex &index)
{
    index.objectTablesIndexed = true;
    if (!index.dataTblMapParsed)
        return;
    const ByteView file(reader.image, reader.swapped);
    ReadBudget budget{2 * reader.size() + (qint64(1) << 20)};
    index.objectTables.reserve(header.toc.size());
    for (const FileTocEntry &e : header.toc) {
        if (e.empty || e.inHeaderBody || index.dataTblMap.isEmpty())
            continue;
        // The fixed map of compressed files names every id from 12 on, the end marker among them.
        if (e.dataID == id(SectionId::EODMarker))
            continue;
        const auto code = index.dataTblMap.constFind(e.dataID);
        if (code == index.dataTblMap.cend())
            continue;
        ObjectTableInfo info;
        info.dataID = e.dataID;
        info.typeCode = code.value();
        info.offset = e.offset;
        indexOneTable(reader.image, file, info, budget);
        index.objectTables.append(std::move(info));
    }
}

} // namespace oa
