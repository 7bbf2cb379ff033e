// The instance and via step's shared core: table choice, directory search, names, column routines.
#include <diZedeLib/OaError.h>
#include <diZedeLib/insts/InstanceTableReader.h>

#include "InstUtil.h"
#include "TableBlocks.h"

namespace oa {

using namespace instdetail;

qint64 offsetOf(const TableColumnMap &map, std::initializer_list<quint64> members)
{
    for (quint64 m : members) {
        const qint64 off = columnOffset(map, m);
        if (off != -1)
            return off;
    }
    return -1;
}

void InstanceTableReader::setImage(const QByteArray &image, bool swapped)
{
    image_ = image;
    swapped_ = swapped;
    columnCache_.clear();
}

void InstanceTableReader::setStrings(const QList<StringEntry> &strings)
{
    strings_.clear();
    strings_.reserve(strings.size());
    for (const StringEntry &e : strings)
        strings_.insert(e.offset, e.text);
}

const FileTocEntry *InstanceTableReader::findTocEntry(const QHash<quint64, quint32> &dataTblMap,
                                                      const QList<FileTocEntry> &toc, quint32 code,
                                                      quint64 defaultId)
{
    const FileTocEntry *byDefault = nullptr;
    const FileTocEntry *bySize = nullptr;
    for (const FileTocEntry &e : toc) {
        if (e.empty || dataTblMap.value(e.dataID, 0) != code)
            continue;
        if (e.dataID == defaultId && (!byDefault || e.size > byDefault->size))
            byDefault = &e;
        if (e.size >= 64 && (!bySize || e.size > bySize->size))
            bySize = &e;
    }
    return byDefault ? byDefault : bySize;
}

bool InstanceTableReader::parseDirectoryAt(qint64 q, qint64 blockEnd, TableColumnMap &map) const
{
    if (q > blockEnd - 16)
        return false;
    try {
        ByteReader r(image_, swapped_);
        r.pos = align8(q);
        r.readU64Aligned();
        const quint32 rows = r.readU32();
        const quint32 count = r.readU32();
        if (!isValidRowCount(rows, image_.size() - q) || count < 1 || count > rows)
            return false;
        r.requireArray(count, 16);
        QList<quint64> members(count), offsets(count);
        for (quint64 &m : members)
            m = r.readU64Aligned();
        for (quint64 &o : offsets)
            o = r.readU64Aligned();
        if (count < 4)
            return false;
        TableColumnMap found;
        found.members = members;
        for (quint32 j = 0; j < count; ++j)
            found.offsets.insert(members[j], qint64(offsets[j]));
        found.columnCount = count;
        map = std::move(found);
        return true;
    } catch (const OaError &) {
        return false;
    }
}

bool InstanceTableReader::findColumnDirectory(qint64 blockStart, qint64 blockEnd, TableColumnMap &map) const
{
    map = TableColumnMap();
    if (blockStart < 0 || blockStart > blockEnd - 4)
        return false;
    // Not caught: a block whose first word lies outside the image is a broken file.
    const quint32 d0 = peekU32(image_, blockStart);
    QList<qint64> distances;
    if (d0 != 0 && addSat(blockStart, qint64(d0) + 16) <= blockEnd)
        distances.append(d0);
    distances.append({4, 8, 12, 16});
    for (qint64 d : distances) {
        const qint64 c = blockStart + d;
        if (c > blockEnd - 16)
            continue;
        for (qint64 step = 0; step <= 16; step += 4) {
            for (qint64 cand : {c + step, align8(c + step)}) {
                if (cand < blockStart || cand > blockEnd - 16)
                    continue;
                if (parseDirectoryAt(cand, blockEnd, map))
                    return true;
            }
        }
    }
    map = TableColumnMap();
    return false;
}

QString InstanceTableReader::stringById(quint64 id) const
{
    auto it = strings_.constFind(id);
    if (it != strings_.cend())
        return it.value();
    if (id != 0) {
        it = strings_.constFind(id - 1);
        if (it != strings_.cend())
            return it.value();
    }
    return QString();
}

// The text named by nameIndex[index], empty when there is none.
QString InstanceTableReader::nameIndexText(quint64 index) const
{
    if (index >= quint64(nameIndex_.size()))
        return QString();
    const quint32 v = quint32(nameIndex_[qsizetype(index)]);
    return v == 0 ? QString() : stringById((v - 1) / 2);
}

QString InstanceTableReader::instanceNameRef(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return QString();
    if (r & 1)
        return QStringLiteral("I__%1").arg(r / 2);
    return nameIndexText(r / 2);
}

QString InstanceTableReader::resolveName(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return QString();
    if (r & 1)
        return instanceNameRef(r);
    QString text = nameIndexText(r);
    if (text.isEmpty())
        text = nameIndexText(r / 2);
    if (text.isEmpty())
        text = stringById(r);
    if (text.isEmpty())
        text = stringById((r - 1) / 2);
    if (text.isEmpty())
        text = stringById(r / 2);
    return text;
}

QString InstanceTableReader::nameOrResolve(quint32 r) const
{
    if (r == 0 || r == 0xFFFFFFFFu)
        return QString();
    const QString text = stringById(r);
    return text.isEmpty() ? resolveName(r) : text;
}

const QList<qint32> &InstanceTableReader::column(ColumnReader kind, qint64 start, qint64 end) const
{
    const auto key = std::make_tuple(int(kind), start, end);
    auto it = columnCache_.find(key);
    if (it != columnCache_.end())
        return it->second;
    QList<qint32> values;
    switch (kind) {
    case ColumnReader::Array:
        readColumnArray(image_, start, end, values);
        break;
    case ColumnReader::Values:
        readColumnValues(image_, start, end, values);
        break;
    case ColumnReader::Loose:
        readColumnLoose(image_, start, end, values);
        break;
    }
    return columnCache_.emplace(key, std::move(values)).first->second;
}

const QList<qint32> &InstanceTableReader::firstColumn(std::initializer_list<ColumnReader> kinds, qint64 start,
                                                      qint64 end) const
{
    static const QList<qint32> kEmpty;
    for (ColumnReader k : kinds) {
        const QList<qint32> &values = column(k, start, end);
        if (!values.isEmpty())
            return values;
    }
    return kEmpty;
}

void InstanceTableReader::readNameAt(qint64 tableStart, qint64 tableEnd, qint64 columnStart, qint64 row,
                                     QString &text) const
{
    if (columnStart < tableStart || columnStart > tableEnd - 12)
        return;
    const QList<qint32> &values = column(ColumnReader::Array, columnStart, tableEnd);
    if (row < 0 || row >= values.size())
        return;
    const qint32 e = values[row];
    if (e == 0 || e == -1)
        return;
    QString name = stringById(quint32(e));
    if (name.isEmpty())
        name = resolveName(quint32(e));
    if (!name.isEmpty())
        text = name;
}

bool InstanceTableReader::readByteColumn(qint64 columnStart, qint64 end, QList<qint32> &bytes) const
{
    bytes = column(ColumnReader::Loose, columnStart, end);
    for (qint32 &b : bytes)
        b &= 0xFF;
    return !bytes.isEmpty();
}

bool InstanceTableReader::readHalfwordColumn(qint64 columnStart, qint64 end, QList<qint32> &halfwords) const
{
    halfwords = column(ColumnReader::Loose, columnStart, end);
    for (qint32 &h : halfwords)
        h &= 0xFFFF;
    return !halfwords.isEmpty();
}

bool InstanceTableReader::lookupNearIndex(qint64 columnStart, qint64 end, qint64 index, qint32 &value) const
{
    value = 0;
    if (index < 0)
        return false;
    const QList<qint32> &values = column(ColumnReader::Loose, columnStart, end);
    for (qint64 i : {index, index - 1, index + 1}) {
        if (i >= 0 && i < values.size()) {
            value = values[i];
            return true;
        }
    }
    return false;
}

quint32 InstanceTableReader::subTableRow(const TableColumnMap &directory, qint64 tableStart, qint64 row) const
{
    if (row < 0)
        return 0;
    const qint64 off = offsetOf(directory, {0x104, 0x04, 0x01});
    if (off == -1)
        return quint32(row + 1);
    const qint64 columnStart = addSat(tableStart, off);
    const quint64 extent = columnExtent(directory, 0x104, 32);
    const qint64 end = addSatU(columnStart, std::max<quint64>(extent, quint64(row) + 13));
    for (qint64 probe : {4, 0, 8}) {
        const qint64 p = columnStart + probe;
        if (p > end - 8)
            continue;
        // Unchecked against the image on purpose: a column outside the image is a broken file.
        if (!hasMarker(peekU32(image_, p)))
            continue;
        const quint32 w = peekU32(image_, p + 4);
        if (w != 1 && w != 2 && w != 4)
            continue;
        if (addSat(p + 8, (row + 1) * qint64(w)) > end)
            continue;
        const qint64 at = p + 8 + row * qint64(w);
        if (w == 1)
            return peekU32(image_, at) & 0xFFu;
        if (w == 2)
            return peekU16(image_, at);
        return peekU32(image_, at);
    }
    const QList<qint32> &values = column(ColumnReader::Loose, columnStart, end);
    return row < values.size() ? quint32(values[row]) : quint32(row + 1);
}

void InstanceTableReader::buildNameIndex(const QList<FileTocEntry> &toc)
{
    nameIndex_.clear();
    for (const FileTocEntry &e : toc) {
        if (e.empty || (e.dataID & 0xFF) != 11)
            continue;
        try {
            const qint64 start = e.offset;
            const qint64 end = addSatU(start, e.size);
            TableColumnMap map;
            if (findColumnDirectory(start, end, map)) {
                const qint64 off = offsetOf(map, {0x101, 1});
                if (off != -1)
                    nameIndex_ = column(ColumnReader::Values, addSat(start, off), end);
            }
        } catch (const OaError &) {
            nameIndex_.clear();
        }
        return; // only the first name table counts
    }
}

void InstanceTableReader::decodeInstancesAndVias(const QByteArray &image, bool swapped,
                                                 const QHash<quint64, quint32> &dataTblMap,
                                                 const QList<FileTocEntry> &toc,
                                                 const QList<StringEntry> &strings)
{
    instances.clear();
    vias.clear();
    viaParams.clear();
    setStrings(strings);
    setImage(image, swapped);
    buildNameIndex(toc);

    const FileTocEntry *inst = findTocEntry(dataTblMap, toc, kInstTypeCode, kInstDefaultId);
    const FileTocEntry *instHeader = findTocEntry(dataTblMap, toc, kInstHeaderTypeCode, kInstHeaderDefaultId);
    if (inst && instHeader)
        decodeInstances(*this, *inst, *instHeader);

    if (const FileTocEntry *params = findTocEntry(dataTblMap, toc, kDesignViaParamTypeCode, kDesignViaParamDefaultId))
        decodeViaParams(*this, *params);

    const FileTocEntry *via = findTocEntry(dataTblMap, toc, kViaTypeCode, kViaDefaultId);
    const FileTocEntry *viaHeader = findTocEntry(dataTblMap, toc, kViaHeaderTypeCode, kViaHeaderDefaultId);
    if (via && viaHeader)
        decodeVias(*this, *via, *viaHeader);
}

void decodeInstancesAndVias(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                            const QList<FileTocEntry> &toc, const QList<StringEntry> &strings,
                            InstViaDecodeResult &out)
{
    InstanceTableReader reader;
    reader.decodeInstancesAndVias(image, swapped, dataTblMap, toc, strings);
    out.instances = std::move(reader.instances);
    out.vias = std::move(reader.vias);
    out.viaParams = std::move(reader.viaParams);
}

namespace instdetail {

bool readBlock(InstanceTableReader &reader, const FileTocEntry &entry, Block &block)
{
    block.start = entry.offset;
    block.end = addSatU(block.start, entry.size);
    return reader.findColumnDirectory(block.start, block.end, block.map);
}

qint64 headerNameBase(const TableColumnMap &header)
{
    qint64 b = offsetOf(header, {0x400, 4});
    if (b == -1 || quint64(b) > 128) {
        b = columnOffset(header, 3);
        if (b == -1 || quint64(b) > 128)
            b = 4;
    }
    return b;
}

QString MasterNames::operator()(quint32 h)
{
    auto it = names_.constFind(h);
    if (it != names_.cend())
        return it.value();
    const QString name = masterName(reader_, header_.map, header_.start, header_.end, h);
    names_.insert(h, name);
    return name;
}

} // namespace instdetail

} // namespace oa
