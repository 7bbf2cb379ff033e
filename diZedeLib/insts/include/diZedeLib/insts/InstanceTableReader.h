// The instance and via step: table choice, tolerant directory search, names and column routines.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TableBlock.h>
#include <diZedeLib/insts/InstRecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <tuple>

namespace oa {

// Object type codes and default dataIDs of the tables this step reads.
constexpr quint32 kInstTypeCode = 18;
constexpr quint32 kInstHeaderTypeCode = 16;
constexpr quint32 kDesignViaParamTypeCode = 47;
constexpr quint32 kViaTypeCode = 64;
constexpr quint32 kViaHeaderTypeCode = 42;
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
    // Fills instances, vias and viaParams (emptied first). Throws OaError for a read past the image
    // that no check guards; the lists then hold what was decoded so far.
    void decodeInstancesAndVias(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                                const QList<FileTocEntry> &toc, const QList<StringEntry> &strings);

    // The chosen entry of a table, or null: the largest with the default dataID, else the largest
    // of at least 64 bytes (earlier entries win ties).
    static const FileTocEntry *findTocEntry(const QHash<quint64, quint32> &dataTblMap,
                                            const QList<FileTocEntry> &toc, quint32 code, quint64 defaultId);
    // A directory found near blockStart; offsets as stored (from blockStart), no sizes. Throws only
    // when the first word of the block lies outside the image.
    bool findColumnDirectory(qint64 blockStart, qint64 blockEnd, TableColumnMap &map) const;

    QString stringById(quint64 id) const;
    QString instanceNameRef(quint32 ref) const;
    QString resolveName(quint32 ref) const;
    QString nameOrResolve(quint32 ref) const;
    // The text of name-index position index (nameIndex[index] is a string key times two, plus two).
    QString nameIndexText(quint64 index) const;
    void readNameAt(qint64 tableStart, qint64 tableEnd, qint64 columnStart, qint64 row, QString &text) const;
    bool readByteColumn(qint64 columnStart, qint64 end, QList<qint32> &bytes) const;
    bool readHalfwordColumn(qint64 columnStart, qint64 end, QList<qint32> &halfwords) const;
    bool lookupNearIndex(qint64 columnStart, qint64 end, qint64 index, qint32 &value) const;
    // Throws OaError when a probe lies outside the image.
    quint32 subTableRow(const TableColumnMap &directory, qint64 tableStart, qint64 row) const;

    // A column read once per (reader, start, end) and kept: rows of one table read the same columns
    // again and again, and a hostile row count must not turn that into quadratic work.
    const QList<qint32> &column(ColumnReader kind, qint64 start, qint64 end) const;
    // The first non-empty read of start..end by the readers in order; empty when none works.
    const QList<qint32> &firstColumn(std::initializer_list<ColumnReader> kinds, qint64 start, qint64 end) const;

    const QByteArray &image() const { return image_; }
    bool swapped() const { return swapped_; }
    void setImage(const QByteArray &image, bool swapped);
    void setStrings(const QList<StringEntry> &strings);
    void setNameIndex(const QList<qint32> &nameIndex) { nameIndex_ = nameIndex; }

    QList<InstRecord> instances;
    QList<ViaRecord> vias;
    QList<StdViaParams> viaParams;

private:
    void buildNameIndex(const QList<FileTocEntry> &toc);
    bool parseDirectoryAt(qint64 q, qint64 blockEnd, TableColumnMap &map) const;

    QByteArray image_;
    bool swapped_ = false;
    QHash<quint64, QString> strings_;
    QList<qint32> nameIndex_;
    mutable std::map<std::tuple<int, qint64, qint64>, QList<qint32>> columnCache_;
};

// Locates member, else each fallback in order; -1 when none is present.
qint64 offsetOf(const TableColumnMap &map, std::initializer_list<quint64> members);

// Instance tables: appends to reader.instances.
void decodeInstances(InstanceTableReader &reader, const FileTocEntry &inst, const FileTocEntry &header);
// "lib/cell/view" of 1-based header row h, or empty.
QString masterName(const InstanceTableReader &reader, const TableColumnMap &header, qint64 headerStart,
                   qint64 headerEnd, quint32 h);

// Per header row (0-based), the terminal names of its master in order, as the placing design keeps
// them; an empty list when the header keeps none. Lists after a malformed one are left out.
QList<QStringList> masterTermNames(const InstanceTableReader &reader, const TableColumnMap &header,
                                   qint64 headerStart, qint64 headerEnd);

// Via tables.
void decodeViaParams(InstanceTableReader &reader, const FileTocEntry &entry);
void decodeVias(InstanceTableReader &reader, const FileTocEntry &via, const FileTocEntry &header);
// False when the 88 bytes at position do not lie inside the image.
bool readStdViaParams(const QByteArray &image, qint64 position, bool swapped, StdViaParams &block);
bool readViaParamRow(const QByteArray &image, qint64 columnStart, qint64 end, quint32 row, bool swapped,
                     StdViaParams &block);
quint32 tableRowCount(const QByteArray &image, qint64 tableStart, const TableColumnMap &directory);

} // namespace oa
