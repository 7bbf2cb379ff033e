// The data-table map (dataID -> object type code) and the index of the object tables it names.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/FileFormat.h>

#include <QHash>
#include <QList>
#include <QVarLengthArray>

#include <optional>

namespace oa {

constexpr quint32 kMaxDataTblMapCount = 1000000;
constexpr quint64 kMaxFixedMapCount = 100000;

struct ShapeBox {
    quint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The boxes a shape table keeps for its rows, 16 bytes each in the file: read from the image when
// asked, so indexing a cell of millions of shapes costs no copy of them.
class ShapeBoxList {
public:
    ShapeBoxList() = default;
    // count boxes from first on; the caller has checked that they lie in the image.
    ShapeBoxList(const QByteArray &image, bool swapped, qint64 first, qsizetype count)
        : m_image(image), m_swapped(swapped), m_first(first), m_count(count)
    {
    }
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // Box i (0 <= i < size()).
    ShapeBox operator[](qsizetype i) const;
    ShapeBox at(qsizetype i) const { return (*this)[i]; }

private:
    QByteArray m_image;
    bool m_swapped = false;
    qint64 m_first = 0;
    qsizetype m_count = 0;
};

// The member ids above 4 of an indexed table's directory, ascending. Read from the directory when
// asked: an open indexes every table of its file, and only a report lists their members.
class TableMembers {
public:
    TableMembers() = default;
    // A list as given, kept as it is (records made by hand).
    TableMembers(std::initializer_list<quint64> ids) : m_given(ids) {}
    TableMembers(const QList<quint64> &ids) : m_given(ids) {}
    // The count ids of a directory from ids on; the caller has checked that they lie in the image.
    TableMembers(const QByteArray &image, bool swapped, qint64 ids, quint32 count)
        : m_image(image), m_swapped(swapped), m_ids(ids), m_count(count)
    {
    }
    QList<quint64> list() const;
    qsizetype size() const { return list().size(); }
    bool isEmpty() const { return size() == 0; }

private:
    QList<quint64> m_given;
    QByteArray m_image;
    bool m_swapped = false;
    qint64 m_ids = 0;
    quint32 m_count = 0;
};

// One indexed object table.
struct ObjectTableInfo {
    quint64 dataID = 0;
    quint32 typeCode = 0;
    qint64 offset = 0;
    quint32 usedSlots = 0;    // the word at member 2's stored offset: the table's slots
    quint32 member3Value = 0; // the word at member 3's stored offset: the rows in use
    bool complete = false;
    TableMembers members;
    ShapeBoxList shapeBoxes;
};

// What the reader handle keeps of the map and the index.
struct DataTableIndex {
    bool dataTblMapParsed = false;
    QHash<quint64, quint32> dataTblMap;
    bool objectTablesIndexed = false; // objectTables was built (it may still be empty)
    QList<ObjectTableInfo> objectTables;
};

// The map's code of each TOC entry, in TOC order (none where the map has none, or the entry is
// empty): a decoder that looks for several tables by code asks the map once per entry, not once
// per entry and table.
using TocCodes = QVarLengthArray<std::optional<quint32>, 128>;
inline TocCodes tocCodes(const QHash<quint64, quint32> &map, const QList<FileTocEntry> &toc)
{
    TocCodes codes(toc.size());
    for (qsizetype i = 0; i < toc.size(); ++i) {
        const auto code = toc.at(i).empty ? map.cend() : map.constFind(toc.at(i).dataID);
        codes[i] = code == map.cend() ? std::nullopt : std::optional<quint32>(*code);
    }
    return codes;
}

// Builds the map from sections 7 and 31, or the fixed map for whole-database-compressed designs of
// schema revision 100. Leaves dataTblMapParsed false when there is no usable map. Throws on a short image.
void parseDataTblMap(ByteReader &reader, const DbHeader &header, DataTableIndex &index);
// The fixed map of whole-database-compressed design files (only for dbType 0).
void parseDataTblMapDm4(const DbHeader &header, DataTableIndex &index);
// Builds index.objectTables from the TOC entries the map names; never throws.
void indexObjectTables(ByteReader &reader, const DbHeader &header, DataTableIndex &index);

} // namespace oa
