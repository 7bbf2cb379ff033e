// The instance and via step: table choice, names and the column routines its decoders share.
#pragma once

#include <diZedeLib/DataTableMap.h>
#include <diZedeLib/FileFormat.h>
#include <diZedeLib/NameTable.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/insts/InstRecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <optional>
#include <tuple>

namespace oa {

// Default dataIDs of the tables this step reads.
constexpr quint64 kInstDefaultId = 0x107;
constexpr quint64 kInstHeaderDefaultId = 0x105;
constexpr quint64 kDesignViaParamDefaultId = 0x109;
constexpr quint64 kViaDefaultId = 0x108;
constexpr quint64 kViaHeaderDefaultId = 0x106;
constexpr qint32 kMaxViaCoordinate = 100000000;

// Which column-array reader a cached read used.
enum class ColumnReader { Array, Values, Loose };

// One reader per decode; its lists are moved out afterwards. Not thread-safe.
class InstanceTableReader {
public:
    // Fills instances, vias and viaParams (emptied first). Never throws: what a damaged table does
    // not hold is left out.
    void decodeInstancesAndVias(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                                const QList<FileTocEntry> &toc, const StringIndex &strings);

    // The chosen entry of a table, or null: the largest with the default dataID, else the largest
    // of at least 64 bytes (earlier entries win ties).
    static const FileTocEntry *findTocEntry(const QHash<quint64, quint32> &dataTblMap,
                                            const QList<FileTocEntry> &toc, quint32 code, quint64 defaultId)
    {
        return findTocEntry(tocCodes(dataTblMap, toc), toc, code, defaultId);
    }
    // The same with the TOC's codes looked up already (tocCodes).
    static const FileTocEntry *findTocEntry(const TocCodes &codes, const QList<FileTocEntry> &toc, quint32 code,
                                            quint64 defaultId);
    // The table of code this step reads from file (the chosen entry, its directory searched for);
    // other steps that name its rows bound them by it.
    static std::optional<TableView> findTable(const ByteView &file, const QHash<quint64, quint32> &dataTblMap,
                                              const QList<FileTocEntry> &toc, quint32 code, quint64 defaultId)
    {
        const FileTocEntry *e = findTocEntry(dataTblMap, toc, code, defaultId);
        return e ? searchTable(file, e->offset, addSize(e->offset, e->size)) : std::nullopt;
    }
    // The table [start, end) of the image, its directory searched for near start (searchTable).
    std::optional<TableView> table(qint64 start, qint64 end) const { return searchTable(m_file, start, end); }
    std::optional<TableView> table(const FileTocEntry &entry) const
    {
        return table(entry.offset, addSize(entry.offset, entry.size));
    }

    QString stringById(quint64 id) const;
    QString instanceNameRef(quint32 ref) const;
    QString resolveName(quint32 ref) const;
    QString nameOrResolve(quint32 ref) const;
    // The text of name-table entry index (a scalar's word is its string key times two, plus two).
    QString nameIndexText(quint64 index) const;
    void readNameAt(qint64 tableStart, qint64 tableEnd, qint64 columnStart, qint64 row, QString &text) const;
    bool readByteColumn(qint64 columnStart, qint64 end, QList<qint32> &bytes) const;
    bool readHalfwordColumn(qint64 columnStart, qint64 end, QList<qint32> &halfwords) const;
    bool lookupNearIndex(qint64 columnStart, qint64 end, qint64 index, qint32 &value) const;
    // The 1-based row of the table's sub-tables that row uses (row + 1 without a row map).
    quint32 subTableRow(const TableView &table, qint64 row) const;

    // A column read once per (reader, start, end) and kept: rows of one table read the same columns
    // again and again, and a hostile row count must not turn that into quadratic work.
    const QList<qint32> &column(ColumnReader kind, qint64 start, qint64 end) const;
    // The first non-empty read of start..end by the readers in order; empty when none works.
    const QList<qint32> &firstColumn(std::initializer_list<ColumnReader> kinds, qint64 start, qint64 end) const;
    // Element row of column(ColumnReader::Array, start, end), absent past its end; read alone when
    // the column is not kept: a header row's names need one element of columns that run to the end
    // of the table.
    std::optional<qint32> arrayElement(qint64 start, qint64 end, qint64 row) const;

    const ByteView &file() const { return m_file; }
    const QByteArray &image() const { return m_image; }
    bool swapped() const { return m_file.swapped(); }
    void setImage(const QByteArray &image, bool swapped);
    void setStrings(const StringIndex &strings);
    // Scalar entries of the given words.
    void setNameIndex(const QList<qint32> &nameIndex)
    {
        m_names = NameTable(QList<quint32>(nameIndex.begin(), nameIndex.end()));
    }

    QList<InstRecord> instances;
    QList<ViaRecord> vias;
    QList<StdViaParams> viaParams;

private:
    void buildNameIndex(const QList<FileTocEntry> &toc);

    QByteArray m_image;
    ByteView m_file;
    StringIndex m_strings; // a later entry of an offset replaces an earlier one
    NameTable m_names;
    mutable std::map<std::tuple<int, qint64, qint64>, QList<qint32>> m_columnCache;
};

// Where the instance and via decoders start reading a member's column: 4 bytes before it (its
// offset as stored), the first of the members present; -1 when none is.
qint64 storedColumn(const TableView &table, std::initializer_list<quint64> members);

// Instance tables: appends to reader.instances.
void decodeInstances(InstanceTableReader &reader, const FileTocEntry &inst, const FileTocEntry &header);
// "lib/cell/view" of 1-based header row h, or empty. A header without a directory has none.
QString masterName(const InstanceTableReader &reader, const TableView &header, quint32 h);

// Per header row (0-based), the terminal names of its master in order, as the placing design keeps
// them; an empty list when the header keeps none. Lists after a malformed one are left out.
QList<QStringList> masterTermNames(const InstanceTableReader &reader, const TableView &header);

// Via tables.
void decodeViaParams(InstanceTableReader &reader, const FileTocEntry &entry);
void decodeVias(InstanceTableReader &reader, const FileTocEntry &via, const FileTocEntry &header);
// False when the 88 bytes at position do not lie inside the view.
bool readStdViaParams(const ByteView &file, qint64 position, StdViaParams &block);
bool readStdViaParams(const QByteArray &image, qint64 position, bool swapped, StdViaParams &block);
bool readViaParamRow(const ByteView &file, qint64 columnStart, qint64 end, quint32 row, StdViaParams &block);

} // namespace oa
