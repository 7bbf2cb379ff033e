// Instance tables: one InstRecord per placed instance, with its master and array parameters.
#include <diZedeLib/insts/InstanceTableReader.h>

#include "InstTables.h"

#include <QStringList>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace oa {

using namespace instdetail;

namespace {

// The decoder's debug channels (DIZEDE_DEBUG_INSTTOC, DIZEDE_DEBUG_INSTROWS): lines to standard error
// when the variable is set, all through this one printer.
bool debugChannelOn(const char *variable) { return std::getenv(variable) != nullptr; }

// Formats like printf, writes the line to standard error and ends it with a newline. The format
// attribute has each call's arguments checked against its format string.
__attribute__((format(printf, 1, 2))) void debugLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// Prints the directory's column count, then one line per present member. Sizes are printed only
// when the directory carries them.
void traceDirectory(const char *title, const ColumnDirectory &map)
{
    debugLine("%s numUsed=%u colOff/colSize:", title, map.columnCount());
    for (const ColumnEntry &e : map.entries()) {
        // A negative offset marks a member the directory does not place, so it is left out of the
        // trace.
        if (e.offset < 0)
            continue;
        if (map.withSizes())
            debugLine("  id=0x%llx off=%lld size=%llu", (unsigned long long)e.member, (long long)e.offset,
                      (unsigned long long)e.size);
        else
            debugLine("  id=0x%llx off=%lld size=none", (unsigned long long)e.member, (long long)e.offset);
    }
}

// What a row's status half-word says (unknown when the status column is too short).
struct RowStatus {
    // When the status is unknown, inBlock() is true and hidden() is false, so a short status
    // column never drops a row on its own. For example, bits 0x0120 give inBlock true but hidden
    // true (0x100 is set).
    bool known = false;
    quint32 bits = 0;
    bool inBlock() const { return known ? (bits & 0x20) != 0 : true; }
    bool hidden() const { return known && (bits & 0x300) != 0; } // implicit (0x100) or 0x200
};

// The per-row columns of an instance table, read once.
struct InstanceColumns {
    // Row count of the instance table. Every per-row list below may be shorter than it, and each
    // lookup checks the list's size.
    qint64 rows = 0;
    QList<qint32> refBytes;           // header rows (1-based) of small tables, one byte each
    QList<qint32> refIndexes;         // header rows minus one
    QList<qint32> nameRefs;
    QList<qint32> statuses, statusesLong;
    qint64 flagsAt = -1;              // the first row's flag half-word
    qint64 originsAt = -1;            // the first row's x
    qint64 originsEnd = 0;

    // The short status read (extent 2 * rows + 40) is tried first. Rows past its end fall back to
    // the read with the 64-byte default extent. For example, with 3 short entries and 10 long
    // ones, row 5 comes from the long list.
    RowStatus status(qint64 i) const
    {
        if (i < statuses.size())
            return {true, quint32(statuses[i])};
        if (i < statusesLong.size())
            return {true, quint32(statusesLong[i])};
        return {};
    }
    // The 1-based header row of row i (1 when the columns say nothing).
    quint32 headerRow(qint64 i) const
    {
        // The array form wins when it holds a value other than -1, and it is stored as the row
        // minus one. For example, refIndexes[i] = 4 gives header row 5. Without it, a non-zero
        // byte is taken as it stands, so refBytes[i] = 3 gives 3.
        if (i < refIndexes.size() && refIndexes[i] != -1)
            return quint32(refIndexes[i]) + 1;
        if (i < refBytes.size() && refBytes[i] != 0)
            return quint32(refBytes[i]);
        return 1;
    }
};

// A master's library, cell and view names.
struct MasterParts {
    QString lib, cell, view;
};

// Decodes one instance table against its header. It holds references to the reader and both table
// views, so it must not outlive them, and decodeInstances uses it as a temporary. Sub-tables,
// master names and master parts are looked up lazily and kept for the whole table.
class InstanceDecoder {
public:
    InstanceDecoder(InstanceTableReader &reader, const TableView &inst, const TableView &header)
        : m_reader(reader), m_file(reader.file()), m_inst(inst), m_master(reader, header),
          m_masterTerms(masterTermNames(reader, header))
    {
    }

    void run();

private:
    bool readColumns(InstanceColumns &c) const;
    // The column that starts at stored (4 bytes before a member's column) up to the next column's
    // start, else fallback bytes on, never past the table's end.
    qint64 columnEnd(qint64 stored, quint64 fallback) const;
    std::optional<InstRecord> decodeRow(const InstanceColumns &c, qint64 i);
    // The three names of a header row's master, split once and shared by every instance of it (a
    // cell places a few masters thousands of times); null when the row names no master.
    const MasterParts *masterParts(quint32 h);
    const std::optional<TableView> &subTable(std::initializer_list<quint64> members,
                                             std::optional<std::optional<TableView>> &slot);
    qint64 subRow(qint64 i) const;
    void arrayParameters(qint64 i, InstRecord &rec);
    bool arrayCountBytes(const TableView &s, qint64 row, qint32 &rows, qint32 &columns) const;
    bool arrayCountColumns(const TableView &s, qint64 row, qint32 &rows, qint32 &columns) const;
    void vectorValues(qint64 i, bool bit, InstRecord &rec);
    bool lookupIn(const TableView &s, std::initializer_list<quint64> members, qint64 row, qint32 &value,
                  bool &present) const;

    InstanceTableReader &m_reader;
    const ByteView &m_file;
    const TableView &m_inst;
    // The outer optional is empty until the sub-table has been searched for. An empty inner one
    // records that the search failed, so a missing sub-table is not searched again for every row.
    std::optional<std::optional<TableView>> m_arraySub, m_vectorSub, m_bitSub;
    MasterNames m_master;
    QHash<quint32, MasterParts> m_masterParts;
    QList<QStringList> m_masterTerms;
    // Asked once per table: the environment is searched in full on every call.
    const bool m_traceRows = debugChannelOn("DIZEDE_DEBUG_INSTROWS");
};

// extentFrom takes an offset counted from the table start, hence stored - start. For example, if
// stored lies 100 bytes in and the next column starts 140 bytes in, the end is stored + 40,
// clipped to the table's end.
qint64 InstanceDecoder::columnEnd(qint64 stored, quint64 fallback) const
{
    return std::min(m_inst.end(), addSize(stored, m_inst.directory().extentFrom(stored - m_inst.start(), fallback)));
}

const std::optional<TableView> &InstanceDecoder::subTable(std::initializer_list<quint64> members,
                                                          std::optional<std::optional<TableView>> &slot)
{
    // After the first call the cached result is returned, even when it is "absent".
    if (slot)
        return *slot;
    const qint64 start = storedColumn(m_inst, members);
    // Without any of the members, the absence is stored. Otherwise the sub-table's directory is
    // searched within the column, with 512 bytes when no next column bounds it.
    slot.emplace(start == -1 ? std::nullopt : m_reader.table(start, columnEnd(start, 512)));
    return *slot;
}

qint64 InstanceDecoder::subRow(qint64 i) const
{
    // subTableRow is 1-based, so t = 5 gives sub-table row 4. Zero means there is no mapping, and
    // then the instance row itself is used.
    const quint32 t = m_reader.subTableRow(m_inst, i);
    return t != 0 ? qint64(t) - 1 : i;
}

// Rows 0 to 7 may keep their counts as bytes right before a column array's marker.
bool InstanceDecoder::arrayCountBytes(const TableView &s, qint64 row, qint32 &rows, qint32 &columns) const
{
    // The counts are stored plus one, and values below 2 are rejected, so both counts come out at
    // least 1. Row and column bytes are paired by row ^ 1. For row 2 they are at base + 2 and base
    // + 3, and bytes 4 and 3 give 3 rows and 2 columns. For row 3 the two bytes swap roles.
    const qint64 base = storedColumn(s, {member::InstArray::Columns, 3, member::InstArray::Rows, 2});
    if (base == -1 || row > 7 || !isArrayMarker(m_file.tryU32(base + 8).value_or(0)))
        return false;
    const std::optional<quint8> a = m_file.tryU8(base + row), b = m_file.tryU8(base + (row ^ 1));
    if (!a || !b || *a < 2 || *b < 2)
        return false;
    rows = *a - 1;
    columns = *b - 1;
    return true;
}

bool InstanceDecoder::arrayCountColumns(const TableView &s, qint64 row, qint32 &rows, qint32 &columns) const
{
    // Both counts must be present, and each must lie in 1..32767. Otherwise the whole read fails
    // and nothing is set.
    qint32 counts[2] = {0, 0};
    const quint64 countMembers[2] = {member::InstArray::Rows, member::InstArray::Columns};
    for (int k = 0; k < 2; ++k) {
        const qint64 off = s.directory().locate(countMembers[k]);
        if (off == -1)
            return false;
        const qint64 c = addOffset(s.start(), off);
        // The column is read through the reader's cache, so every array row of the table reuses
        // one decode.
        const QList<qint32> &values =
            m_reader.column(ColumnReader::Array, c, std::max(s.end(), addSize(c, s.directory().extentFrom(off, 64))));
        if (row >= values.size() || values[row] < 1 || values[row] > 32767)
            return false;
        counts[k] = values[row];
    }
    rows = counts[0];
    columns = counts[1];
    return true;
}

void InstanceDecoder::arrayParameters(qint64 i, InstRecord &rec)
{
    // Pitches come first and are read straight from the column: word row sits 12 bytes past the
    // stored start. The byte-count form is tried before the count columns. Any missing piece
    // leaves rec as a non-array.
    const std::optional<TableView> &s = subTable({member::Inst::Arrays, 12, 4}, m_arraySub);
    if (!s)
        return;
    const qint64 row = subRow(i);
    qint32 pitch[2];
    const quint64 pitchMembers[2] = {member::InstArray::PitchX, member::InstArray::PitchY};
    for (int k = 0; k < 2; ++k) {
        const qint64 off = s->directory().locate(pitchMembers[k]);
        if (off == -1 || row < 0)
            return;
        const qint64 c = addOffset(s->start(), off);
        const qint64 e = std::max(s->end(), addSize(c, s->directory().extentFrom(off, 64)));
        const std::optional<quint32> v = m_file.tryU32(c + 12 + 4 * row);
        // For row 2 the word is at c + 20, so the column must reach c + 24. tryU32 separately
        // checks that the word lies inside the file.
        if (e < addOffset(c, 16 + row * 4) || !v)
            return;
        pitch[k] = qint32(*v);
    }
    qint32 rows = 0, columns = 0;
    if (!arrayCountBytes(*s, row, rows, columns) && !arrayCountColumns(*s, row, rows, columns))
        return;
    if (rows != 0 && columns != 0) {
        rec.isArray = 1;
        rec.spacingX = pitch[0];
        rec.spacingY = pitch[1];
        rec.rows = rows;
        rec.columns = columns;
    }
}

bool InstanceDecoder::lookupIn(const TableView &s, std::initializer_list<quint64> members, qint64 row,
                               qint32 &value, bool &present) const
{
    // value is reset before any lookup, so a failed lookup in a present column yields 0. present
    // reports the column separately from the lookup's success.
    value = 0;
    const qint64 c = storedColumn(s, members);
    present = c != -1;
    if (!present)
        return false;
    const qint64 end = std::max(s.end(), addSize(c, s.directory().extentFrom(c - s.start(), 64)));
    return m_reader.lookupNearIndex(c, end, row, value);
}

void InstanceDecoder::vectorValues(qint64 i, bool bit, InstRecord &rec)
{
    // Bits use their own sub-table. There, Start goes to aux3 and Stop is not read, while plain
    // vectors fill aux1 and aux2.
    const std::optional<TableView> &s =
        bit ? subTable({member::Inst::VectorBits, 11, 4}, m_bitSub) : subTable({member::Inst::Vectors, 10, 4}, m_vectorSub);
    if (!s)
        return;
    const qint64 row = subRow(i);
    qint32 v;
    bool present;
    // Without a Def value nothing is set, and aux0 through aux3 keep -1.
    if (!lookupIn(*s, {member::InstVector::Def, 3}, row, v, present))
        return;
    rec.aux0 = v;
    // A column that is there but holds no row still sets its value (0).
    if (lookupIn(*s, {member::InstVector::Start, 1, 3}, row, v, present) || present)
        (bit ? rec.aux3 : rec.aux1) = v;
    if (!bit && (lookupIn(*s, {member::InstVector::Stop, 2, 3}, row, v, present) || present))
        rec.aux2 = v;
}

bool InstanceDecoder::readColumns(InstanceColumns &c) const
{
    // Older layouts name some columns by their low byte.
    const qint64 refStart = storedColumn(m_inst, {member::Inst::Header, 3});
    // The header-reference and origin columns and a non-zero row count are required. The other
    // columns are optional and simply leave their lists empty.
    const qint64 xyStart = storedColumn(m_inst, {member::Inst::Origins, 1, 3});
    const std::optional<quint32> rows = m_inst.rows();
    if (refStart == -1 || xyStart == -1 || !rows || *rows == 0)
        return false;
    const qint64 n = c.rows = *rows;
    // The references are read both as bytes and as an array; headerRow chooses between the two per
    // row. For example, with n = 10 the reads stop at refStart + 80 and the origins end at xyStart
    // + 88.
    const qint64 refEnd = std::min(m_inst.end(), addOffset(refStart, 4 * n + 40));
    m_reader.readByteColumn(refStart, refEnd, c.refBytes);
    c.refIndexes = m_reader.column(ColumnReader::Array, refStart, refEnd);
    if (const qint64 s = storedColumn(m_inst, {member::Inst::Name, 7, 4}); s != -1)
        c.nameRefs = m_reader.column(ColumnReader::Array, s, columnEnd(s, quint64(4 * n + 40)));
    if (const qint64 s = storedColumn(m_inst, {member::Inst::Status, 4}); s != -1) {
        m_reader.readHalfwordColumn(s, columnEnd(s, quint64(2 * n + 40)), c.statuses);
        m_reader.readHalfwordColumn(s, columnEnd(s, 64), c.statusesLong);
    }
    const qint64 flags = storedColumn(m_inst, {member::Any::KindWords, 3, 1});
    // Flag half-words start 20 bytes past the stored start of the kind column, 2 bytes per row.
    c.flagsAt = flags == -1 ? -1 : addOffset(flags, 20);
    c.originsAt = xyStart + 8;
    c.originsEnd = std::min(m_inst.end(), addOffset(xyStart, 8 + 8 * n));
    return true;
}

// "lib/cell/view" as three names.
MasterParts splitMaster(const QString &m)
{
    // The fast path needs a non-empty library and two slashes. "a/b/c/d" gives view "c/d". "/b/c"
    // falls to split and gives an empty library, while "lib" gives empty cell and view names.
    const qsizetype p = m.indexOf(QLatin1Char('/'));
    const qsizetype q = p < 0 ? -1 : m.indexOf(QLatin1Char('/'), p + 1);
    if (p > 0 && q > p)
        return {m.left(p), m.mid(p + 1, q - p - 1), m.mid(q + 1)};
    const QStringList parts = m.split(QLatin1Char('/'));
    return {parts.value(0), parts.value(1), parts.value(2)};
}

const MasterParts *InstanceDecoder::masterParts(quint32 h)
{
    auto it = m_masterParts.constFind(h);
    if (it == m_masterParts.cend()) {
        const QString m = m_master(h);
        // Empty names are not kept here; MasterNames already keeps them, so repeating such a
        // lookup stays cheap.
        if (m.isEmpty())
            return nullptr;
        it = m_masterParts.insert(h, splitMaster(m));
    }
    return &it.value();
}

std::optional<InstRecord> InstanceDecoder::decodeRow(const InstanceColumns &c, qint64 i)
{
    const RowStatus status = c.status(i);
    std::optional<quint16> flags;
    // The flag half-word is used only when it ends inside the table. Without it the row is a
    // scalar in R0. For example, flags 0x0031 give kind value 1 and orientation value 3.
    if (c.flagsAt != -1 && addOffset(c.flagsAt, 2 * i + 2) <= m_inst.end())
        flags = m_file.tryU16(c.flagsAt + 2 * i);
    const InstKind kind = flags ? InstKind(*flags & 0x3) : InstKind::Scalar;
    if (m_traceRows)
        debugLine("row %2u status=0x%04x flags=0x%04x nameRef=%u hdrIdx=%u implicit=%d inBlock=%d",
                     unsigned(i), i < c.statuses.size() ? unsigned(c.statuses[i]) : 0u, unsigned(flags.value_or(0)),
                     i < c.nameRefs.size() ? unsigned(c.nameRefs[i]) : 0u,
                     i < c.refIndexes.size() ? unsigned(c.refIndexes[i]) : 0u, status.known && (status.bits & 0x100),
                     status.inBlock() ? 1 : 0);
    // A row is dropped when it is hidden, when flag bit 0x8000 is set, or when its known status
    // puts an array or scalar outside the block.
    if (status.hidden() || (flags.value_or(0) & 0x8000) || (status.known && !status.inBlock() && (kind == InstKind::Array || kind == InstKind::Scalar)))
        return std::nullopt;
    InstRecord rec;
    rec.orientation = flags ? Orientation((*flags >> 4) & 0xF) : Orientation::R0;
    rec.kind = kind;
    if (i < c.nameRefs.size() && c.nameRefs[i] != 0 && c.nameRefs[i] != -1)
        rec.name = m_reader.instanceNameRef(quint32(c.nameRefs[i]));
    // An instance without a name of its own is named after its row.
    if (rec.name.isEmpty())
        rec.name = QStringLiteral("I__%1").arg(i);
    const qint64 xyAt = addOffset(c.originsAt, 8 * i);
    // Origins outside the origin column or the file leave the record at (0, 0) rather than
    // dropping the row.
    if (xyAt + 8 <= c.originsEnd && m_file.contains(xyAt, 8)) {
        rec.x = qint32(m_file.u32At(xyAt));
        rec.y = qint32(m_file.u32At(xyAt + 4));
    }
    const quint32 h = c.headerRow(i);
    const MasterParts *master = masterParts(h);
    // A row whose header row names no master is dropped.
    if (!master)
        return std::nullopt;
    rec.libName = master->lib;
    rec.cellName = master->cell;
    rec.viewName = master->view;
    if (kind == InstKind::Array)
        arrayParameters(i, rec);
    else if (kind == InstKind::Vector || kind == InstKind::VectorBit)
        vectorValues(i, kind == InstKind::VectorBit, rec);
    // QList::value gives an empty list when h - 1 is out of range, for example when the header
    // keeps no terminal lists.
    rec.masterTerms = m_masterTerms.value(qint64(h) - 1);
    rec.headerIndex = qint32(h);
    // Dropped rows still use up their index, so row stays the row's position in the table that
    // owner indexes of properties refer to.
    rec.row = qint32(i);
    return rec;
}

void InstanceDecoder::run()
{
    InstanceColumns c;
    if (!readColumns(c))
        return;
    // Surviving rows are appended to reader.instances in table order, after anything already
    // there.
    for (qint64 i = 0; i < c.rows; ++i) {
        if (std::optional<InstRecord> rec = decodeRow(c, i))
            m_reader.instances.append(std::move(*rec));
    }
}

} // namespace

void decodeInstances(InstanceTableReader &reader, const FileTocEntry &instEntry, const FileTocEntry &headerEntry)
{
    const std::optional<TableView> inst = reader.table(instEntry);
    if (!inst)
        return;
    // Without a header directory masters come from fixed positions.
    const TableView header = reader.table(headerEntry).value_or(
        TableView(reader.file(), headerEntry.offset, addSize(headerEntry.offset, headerEntry.size), {}));
    if (debugChannelOn("DIZEDE_DEBUG_INSTTOC")) {
        traceDirectory("instToc", inst->directory());
        traceDirectory("ihToc", header.directory());
    }
    InstanceDecoder(reader, *inst, header).run();
}

} // namespace oa
