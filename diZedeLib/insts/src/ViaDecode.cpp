// Via tables: placed vias with their masters or via definitions, and the design-via parameters.
#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include "InstUtil.h"
#include "TableBlocks.h"

#include <QHash>
#include <QStringList>

namespace oa {

using namespace instdetail;

namespace {

// More cuts per side than any real via has: a block claiming them is not a block.
constexpr quint32 kMaxViaCuts = 65536;

bool isGeneratedName(const QString &name)
{
    return name.startsWith(QLatin1String("I__")) || name.startsWith(QLatin1String("V__"));
}

// Finds a parameter row in a column of 88-byte blocks. The positions of the row-map arrays do not
// depend on the row, so they are found once per column rather than once per row.
class ViaParamRowReader {
public:
    ViaParamRowReader(const QByteArray &image, qint64 columnStart, qint64 end, bool swapped)
        : image_(image), start_(columnStart), end_(end), swapped_(swapped) {}

    bool read(quint32 e, StdViaParams &block);

private:
    qint64 firstMapArray(qint64 g, qint64 limit);
    void findBlockArray();
    bool fitsColumn(qint64 data) const;
    bool plausibleBlock(qint64 data) const;
    bool realMask(qint64 data) const;
    const QByteArray &image_;
    qint64 start_, end_;
    bool swapped_;
    QHash<qint64, qint64> mapArrays_; // probe start -> first map array at or after it (-1 none)
    bool arraySearched_ = false;
    qint64 arrayFirst_ = -1; // first block of the column's block array (-1 none found)
    qint64 arrayCount_ = 0;
};

// Column offsets point 4 bytes before the content, so a column's end may fall 4 bytes short of
// its last block: either remainder means the blocks fill the column.
bool ViaParamRowReader::fitsColumn(qint64 data) const
{
    const qint64 room = end_ - data;
    return room >= qint64(StdViaParams::kBytes) - 4
           && (room % StdViaParams::kBytes == 0 || room % StdViaParams::kBytes == StdViaParams::kBytes - 4);
}

// Cut counts of a real block are small; words of a row map or of another column rarely are.
bool ViaParamRowReader::plausibleBlock(qint64 data) const
{
    StdViaParams b;
    return readStdViaParams(image_, data, swapped_, b) && b.cutColumns <= kMaxViaCuts && b.cutRows <= kMaxViaCuts;
}

// Written masks keep every bit above the thirteen value bits set.
bool ViaParamRowReader::realMask(qint64 data) const
{
    StdViaParams b;
    return readStdViaParams(image_, data, swapped_, b) && (b.overrideMask & 0xFFFFC000u) == 0xFFFFC000u;
}

// The block array: a marker word, then either a width word of 88 and the blocks, or the blocks
// right away (both forms are written). The form whose blocks fill the column wins; without a
// usable column end only the width word marks an array.
void ViaParamRowReader::findBlockArray()
{
    arraySearched_ = true;
    const qint64 width = StdViaParams::kBytes;
    const qint64 scanEnd = start_ + std::min<qint64>(end_ - start_, 256);
    for (qint64 q = start_; q <= scanEnd - 12; q += 4) {
        const quint32 marker = peekU32(image_, q); // throws past the image
        if (!hasMarker(marker))
            continue;
        const quint32 next = peekU32(image_, q + 4);
        // All ones is the "none" of a neighbouring word, not a marker; a width of 4 starts a row map.
        const bool blocksNext = marker != 0xFFFFFFFFu && next != 4 && fitsColumn(q + 4) && plausibleBlock(q + 4);
        qint64 data = -1;
        if (next == quint32(width) && fitsColumn(q + 8))
            data = q + 8;
        else if (blocksNext)
            data = q + 4;
        else if (next == quint32(width))
            data = q + 8;
        else if (marker != 0xFFFFFFFFu && next != 4 && plausibleBlock(q + 4) && realMask(q + 4))
            data = q + 4; // a column cut short: the first block's mask still shows the blocks
        else
            continue;
        arrayFirst_ = data;
        arrayCount_ = std::max<qint64>(0, (std::min<qint64>(end_, image_.size()) + 4 - data) / width);
        return;
    }
}

qint64 ViaParamRowReader::firstMapArray(qint64 g, qint64 limit)
{
    auto it = mapArrays_.constFind(g);
    if (it != mapArrays_.cend())
        return it.value();
    qint64 found = -1;
    quint32 a, b;
    for (qint64 q = g; q <= limit - 12; q += 4) {
        if (tryPeekU32(image_, q, a) && hasMarker(a) && tryPeekU32(image_, q + 4, b) && b == 4) {
            found = q;
            break;
        }
    }
    mapArrays_.insert(g, found);
    return found;
}

bool ViaParamRowReader::read(quint32 e, StdViaParams &block)
{
    if (start_ < 0 || start_ > end_ - 16 || e == 0xFFFFFFFFu)
        return false;
    quint32 mapped = e;
    for (qint64 probe : {4, 0, 8}) {
        const qint64 g = start_ + probe;
        quint32 marker, width, v;
        if (g > end_ - 12 || !tryPeekU32(image_, g, marker) || !hasMarker(marker))
            continue;
        if (tryPeekU32(image_, g + 4, width) && width == 4 && g + 12 + 4 * qint64(e) <= end_) {
            if (tryPeekU32(image_, g + 8 + 4 * qint64(e), v))
                mapped = v;
            break;
        }
        const qint64 limit = std::min(end_, g + 4096);
        const qint64 q = firstMapArray(g, limit);
        // The room left shrinks as q grows, so only the first map array can hold row e.
        if (q != -1 && qint64(e) < (limit - q - 8) / 4 && tryPeekU32(image_, q + 8 + 4 * qint64(e), v))
            mapped = v;
    }
    if (!arraySearched_)
        findBlockArray();
    if (arrayFirst_ != -1) {
        // Rows past the array are not in the file: they keep the default block.
        return qint64(mapped) < arrayCount_
               && readStdViaParams(image_, arrayFirst_ + qint64(StdViaParams::kBytes) * mapped, swapped_, block);
    }
    for (qint64 h : {12, 8, 16, 20, 24}) {
        if (readStdViaParams(image_, start_ + qint64(StdViaParams::kBytes) * e + h, swapped_, block))
            return true;
        if (mapped != e && readStdViaParams(image_, start_ + qint64(StdViaParams::kBytes) * mapped + h, swapped_, block))
            return true;
    }
    return false;
}

class ViaDecoder {
public:
    ViaDecoder(InstanceTableReader &reader, const Block &via, const Block &header)
        : r_(reader), image_(reader.image()), via_(via), header_(header), master_(reader, header) {}
    void run();

private:
    qint64 countVias(qint64 xyStart) const;
    QList<qint32> headerRefBytes(qint64 u, qint64 e, qint64 n) const;
    void buildViaDefNames();
    bool readHeaderName(quint64 member, qint64 row, QString &text) const;
    QString viaHeaderName(quint32 w) const;
    bool viaParamIndex(quint32 w, qint32 &index) const;
    QString viaDefName(quint32 w);
    bool readOrigin(qint64 at, qint32 &x, qint32 &y) const;

    InstanceTableReader &r_;
    const QByteArray &image_;
    const Block &via_;
    const Block &header_;
    QList<QString> names_;
    QHash<quint32, QString> defNames_;
    MasterNames master_;
};

// Origins are in file order; a pair outside the image is not read.
bool ViaDecoder::readOrigin(qint64 at, qint32 &x, qint32 &y) const
{
    if (!inImage(image_, at, 8))
        return false;
    x = qint32(loadU32(image_.constData() + at, r_.swapped()));
    y = qint32(loadU32(image_.constData() + at + 4, r_.swapped()));
    return true;
}

qint64 ViaDecoder::countVias(qint64 xyStart) const
{
    const qint64 limit = std::min(via_.end, addSat(xyStart, 8 + 8 * qint64(via_.map.columnCount)));
    qint64 k = 0;
    qint32 x, y;
    // Counted with the same reads as the origins, so opposite-endian files count right.
    while (addSat(xyStart, 16 + 8 * k) <= limit && readOrigin(xyStart + 8 + 8 * k, x, y)) {
        if (qAbs(qint64(x)) > kMaxViaCoordinate || qAbs(qint64(y)) > kMaxViaCoordinate)
            break;
        ++k;
    }
    return k;
}

QList<qint32> ViaDecoder::headerRefBytes(qint64 u, qint64 e, qint64 n) const
{
    QList<qint32> bytes;
    for (qint64 p : {0, 4, 8, 12}) {
        if (addSat(u, p + 8 + n) > e || peekU32(image_, u + p + 4) != 1)
            continue;
        if (!inImage(image_, u + p + 8, n))
            throw OaError(QStringLiteral("peek past end of file"));
        bytes.resize(n);
        for (qint64 k = 0; k < n; ++k)
            bytes[k] = quint8(image_.at(u + p + 8 + k));
        if (!bytes.isEmpty() && bytes[0] != 0)
            return bytes;
        bytes.clear();
    }
    r_.readByteColumn(u, e, bytes);
    return bytes;
}

bool ViaDecoder::readHeaderName(quint64 member, qint64 row, QString &text) const
{
    text.clear();
    const qint64 off = locateColumn(header_.map, member);
    if (off == -1)
        return false;
    const qint64 base = addSat(header_.start, off);
    for (qint64 p : {860, 0, 4, 8, 12, 16, 868, 872, 876}) {
        const qint64 at = base + p;
        if (at < header_.start || at > header_.end - 12)
            continue;
        const QList<qint32> &values =
            r_.firstColumn({ColumnReader::Loose, ColumnReader::Array, ColumnReader::Values}, at, header_.end);
        if (row < 0 || row >= values.size())
            continue;
        const QString name = r_.nameOrResolve(quint32(values[row]));
        if (!name.isEmpty() && !isGeneratedName(name)) {
            text = name;
            return true;
        }
    }
    return false;
}

void ViaDecoder::buildViaDefNames()
{
    const TableColumnMap &h = header_.map;
    // A row needs at least a byte of the block: no more names than that.
    const qint64 m = std::min<qint64>(tableRowCount(image_, header_.start, h),
                                      std::max<qint64>(0, header_.end - header_.start));
    names_ = QList<QString>(m + 1);
    const auto kinds = {ColumnReader::Values, ColumnReader::Loose, ColumnReader::Array};
    QList<qint32> refs;
    const qint64 refCol = offsetOf(h, {0x403, 3, 4});
    if (refCol != -1) {
        const qint64 s = addSat(header_.start, refCol);
        refs = r_.firstColumn(kinds, s, std::min(header_.end, addSatU(s, extentFromOffset(h, refCol, 2048))));
        if (refs.isEmpty() && header_.end >= addSat(s, 872))
            refs = r_.firstColumn(kinds, s + 860, header_.end);
    }
    QList<qint32> links;
    const qint64 linkCol = offsetOf(h, {0x404, 4});
    if (linkCol != -1)
        links = r_.firstColumn({ColumnReader::Loose, ColumnReader::Array}, addSat(header_.start, linkCol), header_.end);

    for (qint64 j = 1; j <= m; ++j) {
        const qint64 row = j - 1;
        QString name;
        if (row < refs.size() && refs[row] != 0 && refs[row] != -1) {
            name = r_.stringById(quint32(refs[row]));
            if (name.isEmpty())
                name = r_.resolveName(quint32(refs[row]));
            if (isGeneratedName(name))
                name.clear();
        }
        if (name.isEmpty())
            readHeaderName(0x403, row, name);
        if (name.isEmpty() && row < links.size() && links[row] != 0) {
            qint64 k = links[row];
            if (k <= m)
                k -= 1;
            if (k >= 0 && k < refs.size()) {
                name = r_.nameOrResolve(quint32(refs[k]));
                if (isGeneratedName(name))
                    name.clear();
            }
            // A link may point anywhere; only rows of the table can lend their name.
            if (name.isEmpty() && k >= 0 && k < m)
                name = names_[k + 1];
        }
        names_[j] = name;
    }
}

QString ViaDecoder::viaHeaderName(quint32 w) const
{
    if (w == 0 || w == 0xFFFFFFFFu)
        return QString();
    const qint64 row = qint64(w) - 1;
    const TableColumnMap &h = header_.map;
    QString name;
    r_.readNameAt(header_.start, header_.end, addSat(header_.start, headerNameBase(h) + 860), row, name);
    const qint64 own = offsetOf(h, {0x400, 4});
    if (name.isEmpty() && own != -1)
        r_.readNameAt(header_.start, header_.end, addSat(header_.start, own), row, name);
    if (name.isEmpty() && own != -1) {
        const QList<qint32> &values = r_.column(ColumnReader::Loose, addSat(header_.start, own), header_.end);
        if (row < values.size())
            name = r_.resolveName(quint32(values[row]));
    }
    const QStringList parts = name.split(QLatin1Char('.'));
    return parts.size() == 3 ? parts[0] : name;
}

bool ViaDecoder::viaParamIndex(quint32 w, qint32 &index) const
{
    if (w == 0 || w == 0xFFFFFFFFu)
        return false;
    const qint64 row = qint64(w) - 1;
    for (quint64 member : {0x407, 0x500, 0x502}) {
        const qint64 off = locateColumn(header_.map, member);
        if (off == -1)
            continue;
        const qint64 s = addSat(header_.start, off);
        const QList<qint32> &values = r_.firstColumn(
            {ColumnReader::Array, ColumnReader::Loose, ColumnReader::Values}, s, std::min(header_.end, addSat(s, 4096)));
        // Column values are the referenced row minus one, so 0 names the list's first block; the
        // blocks' cut layers agree with the header rows' definitions only when read this way.
        if (row < values.size() && values[row] >= 0 && values[row] < r_.viaParams.size()) {
            index = values[row] + 1;
            return true;
        }
    }
    return false;
}

QString ViaDecoder::viaDefName(quint32 w)
{
    if (w < quint32(names_.size()) && !names_[w].isEmpty())
        return names_[w];
    if (w == 0 || w == 0xFFFFFFFFu)
        return QString();
    auto it = defNames_.constFind(w);
    if (it != defNames_.cend())
        return it.value();
    QString name;
    for (quint64 member : {0x403, 0x401, 0x402, 0x404, 0x405, 0x406, 0x400}) {
        if (readHeaderName(member, qint64(w) - 1, name))
            break;
    }
    if (name.isEmpty())
        name = viaHeaderName(w);
    defNames_.insert(w, name);
    return name;
}

void ViaDecoder::run()
{
    const TableColumnMap &d = via_.map;
    const qint64 xyCol = offsetOf(d, {0x301, 1, 3});
    if (xyCol == -1)
        return;
    const qint64 refCol = offsetOf(d, {0x300, 3});
    const qint64 nameCol = offsetOf(d, {0x407, 7, 4});
    const qint64 xyStart = addSat(via_.start, xyCol);
    const qint64 n = countVias(xyStart);
    if (n == 0)
        return;
    const qint64 u = refCol == -1 ? -1 : addSat(via_.start, refCol);
    const qint64 refEnd = u == -1 ? -1 : std::min(via_.end, addSatU(u, extentFromOffset(d, refCol, 64)));
    const QList<qint32> refBytes = u == -1 ? QList<qint32>() : headerRefBytes(u, refEnd, n);
    buildViaDefNames();

    QList<qint32> statuses;
    const qint64 statusCol = offsetOf(d, {0x400, 4});
    if (statusCol != -1) {
        const qint64 s = addSat(via_.start, statusCol);
        r_.readHalfwordColumn(s, std::min(via_.end, addSatU(s, extentFromOffset(d, statusCol, 64))), statuses);
    }
    const qint64 flagsCol = offsetOf(d, {0x103, 3, 1});
    const qint64 flagsAt = flagsCol == -1 ? -1 : addSat(addSat(via_.start, flagsCol), 20);
    QList<qint32> nameRefs;
    if (nameCol != -1) {
        const qint64 s = addSat(via_.start, nameCol);
        nameRefs = r_.column(ColumnReader::Array, s, std::min(via_.end, addSatU(s, extentFromOffset(d, nameCol, 64))));
    }

    for (qint64 i = 0; i < n; ++i) {
        if (i < statuses.size() && (statuses[i] & 0x300))
            continue;
        ViaRecord rec;
        if (flagsAt != -1 && addSat(flagsAt, 2 * i + 2) <= via_.end) {
            const quint16 flags = peekU16(image_, flagsAt + 2 * i); // throws past the image
            if (flags & 0x8000)
                continue;
            rec.orientation = quint8((flags >> 4) & 0xF);
            rec.kind = quint8(flags & 0x3);
        }
        rec.name = QStringLiteral("V__%1").arg(i);
        if (i < nameRefs.size() && nameRefs[i] != 0 && nameRefs[i] != -1) {
            const QString name = r_.instanceNameRef(quint32(nameRefs[i]));
            if (!name.isEmpty())
                rec.name = name;
        }
        readOrigin(xyStart + 8 + 8 * i, rec.x, rec.y);
        if (qAbs(qint64(rec.x)) > kMaxViaCoordinate || qAbs(qint64(rec.y)) > kMaxViaCoordinate)
            continue;

        quint32 w = 1;
        if (u != -1) {
            if (i < refBytes.size() && refBytes[i] != 0) {
                w = refBytes[i] < 2 ? 1 : quint32(refBytes[i] - 1);
            } else if (refBytes.size() >= 2 && refBytes[0] == 2 && refBytes[1] == 4) {
                w = quint32(2 * i + 1);
            } else {
                const QList<qint32> &values = r_.firstColumn({ColumnReader::Loose, ColumnReader::Array}, u, refEnd);
                if (i < values.size() && values[i] != -1) {
                    const quint32 v = quint32(values[i]);
                    w = (v == 0 || v == 1) ? 1 : v - 1;
                }
            }
        }
        if (rec.kind != 0) {
            const QString m = master_(w);
            if (m.isEmpty())
                continue;
            const QStringList parts = m.split(QLatin1Char('/'));
            rec.libName = parts.value(0);
            rec.cellName = parts.value(1);
            rec.viewName = parts.value(2);
        } else {
            rec.viaDefName = viaDefName(w);
            if (rec.viaDefName.isEmpty())
                continue;
            qint32 k;
            if (viaParamIndex(w, k) && k >= 1 && k <= r_.viaParams.size()) {
                rec.paramIndex = k;
                rec.params = r_.viaParams[k - 1];
                rec.hasParams = 1;
            }
        }
        r_.vias.append(rec);
    }
}

} // namespace

bool readViaParamRow(const QByteArray &image, qint64 columnStart, qint64 end, quint32 row, bool swapped,
                     StdViaParams &block)
{
    return ViaParamRowReader(image, columnStart, end, swapped).read(row, block);
}

quint32 tableRowCount(const QByteArray &image, qint64 tableStart, const TableColumnMap &directory)
{
    for (quint64 member : {quint64(3), quint64(2)}) {
        const qint64 off = columnOffset(directory, member);
        quint32 v;
        if (off != -1 && tryPeekU32(image, addSat(tableStart, off), v) && v >= 1)
            return quint32(rowsTheBlockCanHold(v, image.size() - tableStart));
    }
    return directory.columnCount;
}

void decodeViaParams(InstanceTableReader &reader, const FileTocEntry &entry)
{
    const qint64 start = entry.offset;
    const qint64 end = addSatU(start, entry.size);
    TableColumnMap map;
    if (!reader.findColumnDirectory(start, end, map))
        return;
    quint32 count = map.columnCount;
    const qint64 countCol = columnOffset(map, 2);
    if (countCol != -1 && addSat(start, countCol + 4) <= end)
        count = peekU32(reader.image(), addSat(start, countCol)); // throws past the image
    if (!isValidRowCount(count, std::min<qint64>(end, reader.image().size()) - start))
        return;
    // Believed only up to one row per byte of the block (a row takes 88 bytes).
    count = quint32(std::min<qint64>(count, end - start));
    const qint64 col = offsetOf(map, {0x300, 3});
    if (col == -1)
        return;
    const qint64 colStart = addSat(start, col);
    const qint64 colEnd = std::min(end, addSatU(colStart, extentFromOffset(map, col, 8192)));
    QList<StdViaParams> params(count);
    ViaParamRowReader rows(reader.image(), colStart, colEnd, reader.swapped());
    for (quint32 r = 0; r < count; ++r) {
        StdViaParams block;
        if (rows.read(r, block))
            params[r] = block;
    }
    reader.viaParams = std::move(params);
}

void decodeVias(InstanceTableReader &reader, const FileTocEntry &viaEntry, const FileTocEntry &headerEntry)
{
    Block via, header;
    if (!readBlock(reader, viaEntry, via) || !readBlock(reader, headerEntry, header))
        return;
    ViaDecoder(reader, via, header).run();
}

} // namespace oa
