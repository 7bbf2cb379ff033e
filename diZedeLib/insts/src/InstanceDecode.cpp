// Instance tables: one InstRecord per placed instance, with its master and array parameters.
#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include "InstUtil.h"
#include "TableBlocks.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace oa {

using namespace instdetail;

namespace {

// Byte at, throwing like the other unchecked native reads.
quint8 peekU8(const QByteArray &image, qint64 at)
{
    if (!inImage(image, at, 1))
        throw OaError(QStringLiteral("peek past end of file"));
    return quint8(image.at(at));
}

void traceDirectory(const char *title, const TableColumnMap &map)
{
    std::fprintf(stderr, "%s numUsed=%u colOff/colSize:\n", title, map.columnCount);
    for (auto it = map.offsets.cbegin(); it != map.offsets.cend(); ++it)
        std::fprintf(stderr, "  id=0x%llx off=%lld size=%llu\n", (unsigned long long)it.key(),
                     (long long)it.value(), (unsigned long long)-1);
}

// "a.b.c" in lib names library, cell and view at once; cell and view are only filled when empty.
void splitDotted(QString &lib, QString &cell, QString &view)
{
    if (!lib.contains(QLatin1Char('.')))
        return;
    const QStringList parts = lib.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return;
    if (cell.isEmpty())
        cell = parts[1];
    if (view.isEmpty())
        view = parts[2];
    lib = parts[0];
}

// A sub-table of the Inst block (array or vector values) with its directory; found once per decode.
struct SubTable {
    bool ok = false;
    qint64 start = 0, end = 0;
    TableColumnMap map;
};

class InstanceDecoder {
public:
    InstanceDecoder(InstanceTableReader &reader, const Block &inst, const Block &header)
        : r_(reader), image_(reader.image()), inst_(inst), master_(reader, header),
          masterTerms_(masterTermNames(reader, header.map, header.start, header.end)) {}

    void run();

private:
    qint64 rowCount(qint64 refStart) const;
    // What the instance table spans inside the image: the most rows it can hold.
    qint64 tableBytes() const { return std::min<qint64>(inst_.end, image_.size()) - inst_.start; }
    const SubTable &subTable(std::initializer_list<quint64> members, std::optional<SubTable> &slot);
    qint64 subRow(qint64 i) const;
    void arrayParameters(qint64 i, InstRecord &rec);
    void vectorValues(qint64 i, bool bit, InstRecord &rec);
    bool lookupIn(const SubTable &s, std::initializer_list<quint64> members, qint64 row, qint32 &value,
                  bool &present) const;

    InstanceTableReader &r_;
    const QByteArray &image_;
    const Block &inst_;
    std::optional<SubTable> arraySub_, vectorSub_, bitSub_;
    MasterNames master_;
    QList<QStringList> masterTerms_;
};

qint64 InstanceDecoder::rowCount(qint64 refStart) const
{
    for (quint64 member : {quint64(3), quint64(2)}) {
        const qint64 off = columnOffset(inst_.map, member);
        quint32 v;
        if (off != -1 && tryPeekU32(image_, addSat(inst_.start, off), v) && v >= 1)
            return rowsTheBlockCanHold(v, tableBytes());
    }
    qint64 n = inst_.map.columnCount;
    if (!isValidRowCount(n, tableBytes()))
        n = r_.column(ColumnReader::Loose, refStart, inst_.end).size();
    return n;
}

const SubTable &InstanceDecoder::subTable(std::initializer_list<quint64> members, std::optional<SubTable> &slot)
{
    if (slot)
        return *slot;
    slot.emplace();
    const qint64 off = offsetOf(inst_.map, members);
    if (off == -1)
        return *slot;
    slot->start = addSat(inst_.start, off);
    slot->end = std::min(inst_.end, addSatU(slot->start, extentFromOffset(inst_.map, off, 512)));
    slot->ok = r_.findColumnDirectory(slot->start, slot->end, slot->map);
    return *slot;
}

qint64 InstanceDecoder::subRow(qint64 i) const
{
    const quint32 t = r_.subTableRow(inst_.map, inst_.start, i);
    return t != 0 ? qint64(t) - 1 : i;
}

void InstanceDecoder::arrayParameters(qint64 i, InstRecord &rec)
{
    const SubTable &s = subTable({0x40C, 12, 4}, arraySub_);
    if (!s.ok)
        return;
    const qint64 row = subRow(i);
    qint32 pitch[2];
    const quint64 pitchMembers[2] = {0x300, 0x301};
    for (int k = 0; k < 2; ++k) {
        const qint64 off = locateColumn(s.map, pitchMembers[k]);
        if (off == -1)
            return;
        const qint64 c = addSat(s.start, off);
        const qint64 e = std::max(s.end, addSatU(c, extentFromOffset(s.map, off, 64)));
        const qint64 need = addSat(c, addSat(16, row * 4));
        if (row < 0 || e < need || !inImage(image_, 0, need))
            return;
        pitch[k] = qint32(peekU32(image_, c + 12 + 4 * row));
    }
    qint32 rows = 0, columns = 0;
    const qint64 cnt = offsetOf(s.map, {0x303, 3, 0x302, 2});
    // Rows 0 to 7 may keep their counts as bytes right before a column array's marker.
    if (cnt != -1 && row <= 7) {
        const qint64 base = addSat(s.start, cnt);
        if (hasMarker(peekU32(image_, base + 8))) {
            const quint8 a = peekU8(image_, base + row);
            const quint8 b = peekU8(image_, base + (row ^ 1));
            if (a >= 2 && b >= 2) {
                rows = a - 1;
                columns = b - 1;
            }
        }
    }
    if (rows == 0 || columns == 0) {
        qint32 counts[2] = {0, 0};
        const quint64 countMembers[2] = {0x302, 0x303};
        for (int k = 0; k < 2; ++k) {
            const qint64 off = locateColumn(s.map, countMembers[k]);
            if (off == -1)
                return;
            const qint64 c = addSat(s.start, off);
            const QList<qint32> &values =
                r_.column(ColumnReader::Array, c, std::max(s.end, addSatU(c, extentFromOffset(s.map, off, 64))));
            if (row >= values.size() || values[row] < 1 || values[row] > 32767)
                return;
            counts[k] = values[row];
        }
        rows = counts[0];
        columns = counts[1];
    }
    if (rows != 0 && columns != 0) {
        rec.isArray = 1;
        rec.spacingX = pitch[0];
        rec.spacingY = pitch[1];
        rec.rows = rows;
        rec.columns = columns;
    }
}

bool InstanceDecoder::lookupIn(const SubTable &s, std::initializer_list<quint64> members, qint64 row,
                               qint32 &value, bool &present) const
{
    value = 0;
    const qint64 off = offsetOf(s.map, members);
    present = off != -1;
    if (!present)
        return false;
    const qint64 c = addSat(s.start, off);
    return r_.lookupNearIndex(c, std::max(s.end, addSatU(c, extentFromOffset(s.map, off, 64))), row, value);
}

void InstanceDecoder::vectorValues(qint64 i, bool bit, InstRecord &rec)
{
    const SubTable &s = bit ? subTable({0x40B, 11, 4}, bitSub_) : subTable({0x40A, 10, 4}, vectorSub_);
    if (!s.ok)
        return;
    const qint64 row = subRow(i);
    qint32 v;
    bool present;
    if (!lookupIn(s, {0x300, 3}, row, v, present))
        return;
    rec.aux0 = v;
    if (bit) {
        if (lookupIn(s, {0x301, 1, 3}, row, v, present) || present)
            rec.aux3 = v;
        return;
    }
    if (lookupIn(s, {0x301, 1, 3}, row, v, present) || present)
        rec.aux1 = v;
    if (lookupIn(s, {0x302, 2, 3}, row, v, present) || present)
        rec.aux2 = v;
}

void InstanceDecoder::run()
{
    const TableColumnMap &d = inst_.map;
    const qint64 refCol = offsetOf(d, {0x300, 3});
    const qint64 xyCol = offsetOf(d, {0x301, 1, 3});
    const qint64 nameCol = offsetOf(d, {0x407, 7, 4});
    if (refCol == -1 || xyCol == -1)
        return;
    const qint64 refStart = addSat(inst_.start, refCol);
    qint64 n = rowCount(refStart);
    if (n == 0)
        return;
    // Every row takes at least a byte of the reference column: no more rows than the block has bytes.
    n = std::min(n, std::max<qint64>(0, inst_.end - inst_.start));

    const qint64 refEnd = std::min(inst_.end, addSat(refStart, 4 * n + 40));
    QList<qint32> refBytes;
    r_.readByteColumn(refStart, refEnd, refBytes);
    const QList<qint32> &refIndexes = r_.column(ColumnReader::Array, refStart, refEnd);
    QList<qint32> nameRefs;
    if (nameCol != -1) {
        const qint64 s = addSat(inst_.start, nameCol);
        nameRefs = r_.column(ColumnReader::Array, s, std::min(inst_.end, addSatU(s, extentFromOffset(d, nameCol, 4 * n + 40))));
    }
    const qint64 statusCol = offsetOf(d, {0x400, 4});
    QList<qint32> statuses, statusesLong;
    if (statusCol != -1) {
        const qint64 s = addSat(inst_.start, statusCol);
        r_.readHalfwordColumn(s, std::min(inst_.end, addSatU(s, extentFromOffset(d, statusCol, 2 * n + 40))), statuses);
        r_.readHalfwordColumn(s, std::min(inst_.end, addSatU(s, extentFromOffset(d, statusCol, 64))), statusesLong);
    }
    const qint64 flagsCol = offsetOf(d, {0x103, 3, 1});
    const qint64 flagsAt = flagsCol == -1 ? -1 : addSat(addSat(inst_.start, flagsCol), 20);
    const qint64 xyStart = addSat(inst_.start, xyCol);
    const bool traceRows = std::getenv("DIZEDE_DEBUG_INSTROWS") != nullptr;

    for (qint64 i = 0; i < n; ++i) {
        bool known = true;
        quint32 status = 0;
        if (i < statuses.size())
            status = quint32(statuses[i]);
        else if (i < statusesLong.size())
            status = quint32(statusesLong[i]);
        else
            known = false;
        const bool inBlock = known ? (status & 0x20) != 0 : true;
        const bool implicit = known && (status & 0x100) != 0;
        const bool bit9 = known && (status & 0x200) != 0;

        quint16 flags = 0;
        bool flagsRead = false;
        if (flagsAt != -1 && addSat(flagsAt, 2 * i + 2) <= inst_.end) {
            flags = peekU16(image_, flagsAt + 2 * i); // throws past the image
            flagsRead = true;
        }
        const quint8 kind = flagsRead ? quint8(flags & 0x3) : 1;
        const quint8 orientation = flagsRead ? quint8((flags >> 4) & 0xF) : 0;

        if (traceRows)
            std::fprintf(stderr, "row %2u status=0x%04x flags=0x%04x nameRef=%u hdrIdx=%u implicit=%d inBlock=%d\n",
                         unsigned(i), i < statuses.size() ? unsigned(statuses[i]) : 0u, unsigned(flags),
                         i < nameRefs.size() ? unsigned(nameRefs[i]) : 0u,
                         i < refIndexes.size() ? unsigned(refIndexes[i]) : 0u, implicit ? 1 : 0, inBlock ? 1 : 0);

        if (implicit || bit9 || (flags & 0x8000))
            continue;
        if (known && !inBlock && kind <= 1)
            continue;

        InstRecord rec;
        rec.orientation = orientation;
        rec.kind = kind;
        rec.name = QStringLiteral("I__%1").arg(i);
        if (i < nameRefs.size() && nameRefs[i] != 0 && nameRefs[i] != -1) {
            const QString name = r_.instanceNameRef(quint32(nameRefs[i]));
            if (!name.isEmpty())
                rec.name = name;
        }
        const qint64 xyAt = addSat(xyStart, 8 + 8 * i);
        if (xyAt + 8 <= std::min(inst_.end, addSat(xyStart, 8 + 8 * n)) && inImage(image_, xyAt, 8)) {
            rec.x = qint32(peekU32(image_, xyAt));
            rec.y = qint32(peekU32(image_, xyAt + 4));
        }
        quint32 h = 1;
        if (i < refIndexes.size() && refIndexes[i] != -1)
            h = quint32(refIndexes[i]) + 1;
        else if (i < refBytes.size() && refBytes[i] != 0)
            h = quint32(refBytes[i]);

        const QString m = master_(h);
        if (m.isEmpty())
            continue;
        const qsizetype p = m.indexOf(QLatin1Char('/'));
        const qsizetype q = p < 0 ? -1 : m.indexOf(QLatin1Char('/'), p + 1);
        if (p > 0 && q > p) {
            rec.libName = m.left(p);
            rec.cellName = m.mid(p + 1, q - p - 1);
            rec.viewName = m.mid(q + 1);
        } else {
            const QStringList parts = m.split(QLatin1Char('/'));
            rec.libName = parts.value(0);
            rec.cellName = parts.value(1);
            rec.viewName = parts.value(2);
        }
        if (kind == 0)
            arrayParameters(i, rec);
        else if (kind == 2 || kind == 3)
            vectorValues(i, kind == 3, rec);
        rec.masterTerms = masterTerms_.value(qint64(h) - 1);
        rec.headerIndex = qint32(h);
        rec.row = qint32(i);
        r_.instances.append(rec);
    }
}

} // namespace

namespace {

// The master as the header's own columns name it: 0x400 to 0x402 hold name-index positions plus
// one, 0x403 the string key plus one of "lib.cell.view". Fixed positions cannot be trusted: column
// sizes grow with the number of header rows.
QString masterFromColumns(const InstanceTableReader &reader, const TableColumnMap &header, qint64 headerStart,
                          qint64 headerEnd, qint64 k)
{
    QString parts[3];
    const quint64 members[3] = {0x400, 0x401, 0x402};
    for (int p = 0; p < 3; ++p) {
        const qint64 off = columnOffset(header, members[p]);
        if (off == -1)
            continue;
        const QList<qint32> &values = reader.column(ColumnReader::Array, addSat(headerStart, off), headerEnd);
        if (k < values.size() && values[k] >= 0)
            parts[p] = reader.nameIndexText(quint32(values[k]));
    }
    const qint64 dotted = columnOffset(header, 0x403);
    if ((parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty()) && dotted != -1) {
        QString text;
        reader.readNameAt(headerStart, headerEnd, addSat(headerStart, dotted), k, text);
        const QStringList split = text.split(QLatin1Char('.'));
        if (split.size() == 3) {
            for (int p = 0; p < 3; ++p) {
                if (parts[p].isEmpty())
                    parts[p] = split[p];
            }
        }
    }
    if (parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
        return QString();
    return parts[0] + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[2];
}

} // namespace

namespace {

// End of the column starting at off: the next column start in the directory, else the block end.
qint64 columnEnd(const TableColumnMap &header, qint64 off, qint64 blockLength)
{
    return std::min<qint64>(blockLength, off + qint64(extentFromOffset(header, off, quint64(blockLength - off))));
}

// One array of the terminal list: a width word (1, 2 or 4) then n values of that width, padded
// to a word. False when it does not fit before end.
bool readSizedArray(const QByteArray &image, qint64 &at, qint64 end, qint64 n, QList<quint32> &values)
{
    quint32 width = 0;
    if (at + 4 > end || !tryPeekU32(image, at, width) || (width != 1 && width != 2 && width != 4))
        return false;
    at += 4;
    const qint64 bytes = (n * width + 3) / 4 * 4;
    if (bytes > end - at || !inImage(image, at, bytes))
        return false;
    values.clear();
    for (qint64 i = 0; i < n; ++i) {
        const qint64 p = at + i * width;
        values.append(width == 1 ? quint8(image.at(p)) : width == 2 ? peekU16(image, p) : peekU32(image, p));
    }
    at += bytes;
    return true;
}

} // namespace

QList<QStringList> masterTermNames(const InstanceTableReader &reader, const TableColumnMap &header,
                                   qint64 headerStart, qint64 headerEnd)
{
    // Member 0x100 holds one byte per header row: its master's terminal count plus one, 0 when the
    // header keeps no list. Member 0x507 then holds a word, and per listed header two sized arrays
    // of that many values: the header's own 0x503 byte repeated, and the terminal names as odd
    // name references (position * 2 + 1).
    const qint64 length = headerEnd - headerStart;
    const qint64 countsOff = columnOffset(header, 0x100), listOff = columnOffset(header, 0x507);
    if (countsOff < 0 || listOff < 0 || countsOff >= length || listOff >= length)
        return {};
    const QByteArray &image = reader.image();
    const qint64 countsEnd = addSat(headerStart, columnEnd(header, countsOff, length));
    qint64 at = addSat(headerStart, listOff) + 4;
    const qint64 end = addSat(headerStart, columnEnd(header, listOff, length));
    QList<QStringList> lists;
    QList<quint32> tags, refs;
    for (qint64 p = addSat(headerStart, countsOff); p < countsEnd && inImage(image, p, 1); ++p) {
        const qint64 count = quint8(image.at(p));
        QStringList names;
        if (count > 0) {
            if (!readSizedArray(image, at, end, count - 1, tags) || !readSizedArray(image, at, end, count - 1, refs))
                return lists;  // lists past a broken one cannot be placed
            for (quint32 r : refs)
                names << ((r & 1) ? reader.nameIndexText((r - 1) / 2) : QString());
        }
        lists.append(names);
    }
    return lists;
}

QString masterName(const InstanceTableReader &reader, const TableColumnMap &header, qint64 headerStart,
                   qint64 headerEnd, quint32 h)
{
    if (h == 0 || h == 0xFFFFFFFFu)
        return QString();
    const qint64 k = qint64(h) - 1;
    const QString fromColumns = masterFromColumns(reader, header, headerStart, headerEnd, k);
    if (!fromColumns.isEmpty())
        return fromColumns;
    const qint64 base = addSat(headerStart, headerNameBase(header));
    QString lib, cell, view;
    reader.readNameAt(headerStart, headerEnd, base + 860, k, lib);
    splitDotted(lib, cell, view);
    if (cell.isEmpty())
        reader.readNameAt(headerStart, headerEnd, base + 872, k, cell);
    if (view.isEmpty())
        reader.readNameAt(headerStart, headerEnd, base + 892, k, view);
    // Parts still empty come from their own columns.
    auto fromOwnColumn = [&](QString &text, std::initializer_list<quint64> members) {
        const qint64 off = offsetOf(header, members);
        if (text.isEmpty() && off != -1)
            reader.readNameAt(headerStart, headerEnd, addSat(headerStart, off), k, text);
    };
    fromOwnColumn(lib, {0x400, 4});
    fromOwnColumn(cell, {0x401, 1, 4});
    fromOwnColumn(view, {0x402, 2, 4});
    if (!lib.isEmpty())
        splitDotted(lib, cell, view);
    if (lib.isEmpty() || cell.isEmpty() || view.isEmpty())
        return QString();
    return lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
}

void decodeInstances(InstanceTableReader &reader, const FileTocEntry &instEntry, const FileTocEntry &headerEntry)
{
    Block inst, header;
    if (!readBlock(reader, instEntry, inst))
        return;
    readBlock(reader, headerEntry, header);  // without a header directory masters come from fixed positions
    if (std::getenv("DIZEDE_DEBUG_INSTTOC")) {
        traceDirectory("instToc", inst.map);
        traceDirectory("ihToc", header.map);
    }
    InstanceDecoder(reader, inst, header).run();
}

} // namespace oa
