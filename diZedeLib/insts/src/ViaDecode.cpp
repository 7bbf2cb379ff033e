// Via tables: placed vias with their masters or via definitions.
#include <diZedeLib/insts/InstanceTableReader.h>

#include "InstTables.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace oa {

using namespace instdetail;

namespace {

bool isGeneratedName(const QString &name)
{
    return name.startsWith(QLatin1String("I__")) || name.startsWith(QLatin1String("V__"));
}

// The per-row columns of a via table, read once.
struct ViaColumns {
    qint64 rows = 0;
    qint64 originsAt = -1;  // the first row's x
    qint64 headerRefs = -1; // where the header-reference column is read from, -1 without one
    qint64 headerRefsEnd = -1;
    QList<qint32> refBytes; // header rows plus one, one byte each
    QList<qint32> statuses;
    QList<qint32> nameRefs;
    qint64 flagsAt = -1;    // the first row's flag half-word
};

class ViaDecoder {
public:
    ViaDecoder(InstanceTableReader &reader, const TableView &via, const TableView &header)
        : m_reader(reader), m_file(reader.file()), m_via(via), m_header(header), m_master(reader, header)
    {
    }
    void run();

private:
    bool readColumns(ViaColumns &c);
    qint64 columnEnd(const TableView &t, qint64 stored, quint64 fallback) const;
    qint64 countVias(qint64 originsAt) const;
    QList<qint32> headerRefBytes(qint64 u, qint64 e, qint64 n) const;
    quint32 headerRow(const ViaColumns &c, qint64 i) const;
    std::optional<ViaRecord> decodeRow(const ViaColumns &c, qint64 i);
    void buildViaDefNames();
    QString viaDefNameOfRow(qint64 row, qint64 m, const QList<qint32> &refs, const QList<qint32> &links) const;
    bool readHeaderName(quint64 member, qint64 row, QString &text) const;
    QString viaHeaderName(quint32 w) const;
    bool viaParamIndex(quint32 w, qint32 &index) const;
    QString viaDefName(quint32 w);
    bool readOrigin(qint64 at, qint32 &x, qint32 &y) const;

    InstanceTableReader &m_reader;
    const ByteView &m_file;
    const TableView &m_via;
    const TableView &m_header;
    QList<QString> m_names;
    QHash<quint32, QString> m_defNames;
    MasterNames m_master;
};

qint64 ViaDecoder::columnEnd(const TableView &t, qint64 stored, quint64 fallback) const
{
    return std::min(t.end(), addSize(stored, t.directory().extentFrom(stored - t.start(), fallback)));
}

// Origins are in file order; a pair outside the image is not read.
bool ViaDecoder::readOrigin(qint64 at, qint32 &x, qint32 &y) const
{
    if (!m_file.contains(at, 8))
        return false;
    x = qint32(m_file.u32At(at));
    y = qint32(m_file.u32At(at + 4));
    return true;
}

// Vias are counted by their origins: as many pairs as look like coordinates, at most one per row
// the table declares (or per column of the directory, when that is more). Real tables hold more
// vias than columns.
qint64 ViaDecoder::countVias(qint64 originsAt) const
{
    const qint64 rows = std::max<qint64>(m_via.directory().columnCount(), m_via.rows().value_or(0));
    const qint64 limit = std::min(m_via.end(), addOffset(originsAt, 8 * rows));
    qint64 k = 0;
    qint32 x, y;
    while (addOffset(originsAt, 8 + 8 * k) <= limit && readOrigin(originsAt + 8 * k, x, y)) {
        if (qAbs(qint64(x)) > kMaxViaCoordinate || qAbs(qint64(y)) > kMaxViaCoordinate)
            break;
        ++k;
    }
    return k;
}

// Header references of small tables: one byte per via after a width word of 1. Wider arrays are
// read whole: their values are header rows too, and cut to a byte they would name other rows.
QList<qint32> ViaDecoder::headerRefBytes(qint64 u, qint64 e, qint64 n) const
{
    QList<qint32> bytes;
    for (qint64 p : {0, 4, 8, 12}) {
        if (addOffset(u, p + 8 + n) > e || m_file.tryU32(u + p + 4) != 1u || !m_file.contains(u + p + 8, n))
            continue;
        bytes.resize(n);
        for (qint64 k = 0; k < n; ++k)
            bytes[k] = m_file.u8At(u + p + 8 + k);
        if (!bytes.isEmpty() && bytes[0] != 0)
            return bytes;
        bytes.clear();
    }
    bytes = m_reader.column(ColumnReader::Loose, u, e);
    return bytes;
}

bool ViaDecoder::readHeaderName(quint64 member, qint64 row, QString &text) const
{
    text.clear();
    const qint64 off = m_header.directory().locate(member);
    if (off == -1)
        return false;
    const qint64 base = addOffset(m_header.start(), off);
    for (qint64 p : {860, 0, 4, 8, 12, 16, 868, 872, 876}) {
        const qint64 at = base + p;
        if (at < m_header.start() || at > m_header.end() - 12)
            continue;
        const QList<qint32> &values =
            m_reader.firstColumn({ColumnReader::Loose, ColumnReader::Array, ColumnReader::Values}, at, m_header.end());
        if (row < 0 || row >= values.size())
            continue;
        const QString name = m_reader.nameOrResolve(quint32(values[row]));
        if (!name.isEmpty() && !isGeneratedName(name)) {
            text = name;
            return true;
        }
    }
    return false;
}

// The via definition a header row names: its own reference, else its name columns, else the row
// its link names.
QString ViaDecoder::viaDefNameOfRow(qint64 row, qint64 m, const QList<qint32> &refs,
                                    const QList<qint32> &links) const
{
    QString name;
    if (row < refs.size() && refs[row] != 0 && refs[row] != -1) {
        name = m_reader.stringById(quint32(refs[row]));
        if (name.isEmpty())
            name = m_reader.resolveName(quint32(refs[row]));
        if (isGeneratedName(name))
            name.clear();
    }
    if (name.isEmpty())
        readHeaderName(member::ViaHeader::DefName, row, name);
    if (name.isEmpty() && row < links.size() && links[row] != 0) {
        qint64 k = links[row];
        if (k <= m)
            k -= 1;
        if (k >= 0 && k < refs.size()) {
            name = m_reader.nameOrResolve(quint32(refs[k]));
            if (isGeneratedName(name))
                name.clear();
        }
        // A link may point anywhere; only rows of the table can lend their name.
        if (name.isEmpty() && k >= 0 && k < m)
            name = m_names[k + 1];
    }
    return name;
}

void ViaDecoder::buildViaDefNames()
{
    // The row count is never above the block's size: a row needs at least a byte of it.
    const qint64 m = m_header.rows().value_or(0);
    m_names = QList<QString>(m + 1);
    const auto kinds = {ColumnReader::Values, ColumnReader::Loose, ColumnReader::Array};
    QList<qint32> refs;
    if (const qint64 s = storedColumn(m_header, {member::ViaHeader::DefName, 3, 4}); s != -1) {
        refs = m_reader.firstColumn(kinds, s, columnEnd(m_header, s, 2048));
        if (refs.isEmpty() && m_header.end() >= addOffset(s, 872))
            refs = m_reader.firstColumn(kinds, s + 860, m_header.end());
    }
    QList<qint32> links;
    if (const qint64 s = storedColumn(m_header, {member::ViaHeader::Link, 4}); s != -1)
        links = m_reader.firstColumn({ColumnReader::Loose, ColumnReader::Array}, s, m_header.end());
    for (qint64 j = 1; j <= m; ++j)
        m_names[j] = viaDefNameOfRow(j - 1, m, refs, links);
}

QString ViaDecoder::viaHeaderName(quint32 w) const
{
    if (w == 0 || w == 0xFFFFFFFFu)
        return QString();
    const qint64 row = qint64(w) - 1;
    QString name;
    m_reader.readNameAt(m_header.start(), m_header.end(), addOffset(m_header.start(), headerNameBase(m_header) + 860), row, name);
    const qint64 own = storedColumn(m_header, {member::ViaHeader::Name, 4});
    if (name.isEmpty() && own != -1)
        m_reader.readNameAt(m_header.start(), m_header.end(), own, row, name);
    if (name.isEmpty() && own != -1) {
        const QList<qint32> &values = m_reader.column(ColumnReader::Loose, own, m_header.end());
        if (row < values.size())
            name = m_reader.resolveName(quint32(values[row]));
    }
    const QStringList parts = name.split(QLatin1Char('.'));
    return parts.size() == 3 ? parts[0] : name;
}

bool ViaDecoder::viaParamIndex(quint32 w, qint32 &index) const
{
    if (w == 0 || w == 0xFFFFFFFFu)
        return false;
    const qint64 row = qint64(w) - 1;
    for (quint64 m : {member::ViaHeader::ParamIndex, quint64(0x500), quint64(0x502)}) {
        const qint64 off = m_header.directory().locate(m);
        if (off == -1)
            continue;
        const qint64 s = addOffset(m_header.start(), off);
        const QList<qint32> &values = m_reader.firstColumn({ColumnReader::Array, ColumnReader::Loose, ColumnReader::Values},
                                                     s, std::min(m_header.end(), addOffset(s, 4096)));
        // Column values are the referenced row minus one, so 0 names the list's first block; the
        // blocks' cut layers agree with the header rows' definitions only when read this way.
        if (row < values.size() && values[row] >= 0 && values[row] < m_reader.viaParams.size()) {
            index = values[row] + 1;
            return true;
        }
    }
    return false;
}

QString ViaDecoder::viaDefName(quint32 w)
{
    if (w < quint32(m_names.size()) && !m_names[w].isEmpty())
        return m_names[w];
    if (w == 0 || w == 0xFFFFFFFFu)
        return QString();
    auto it = m_defNames.constFind(w);
    if (it != m_defNames.cend())
        return it.value();
    QString name;
    for (quint64 m : {0x403, 0x401, 0x402, 0x404, 0x405, 0x406, 0x400}) {
        if (readHeaderName(m, qint64(w) - 1, name))
            break;
    }
    if (name.isEmpty())
        name = viaHeaderName(w);
    m_defNames.insert(w, name);
    return name;
}

bool ViaDecoder::readColumns(ViaColumns &c)
{
    // Older layouts name some columns by their low byte.
    const qint64 xyStart = storedColumn(m_via, {member::Via::Origins, 1, 3});
    if (xyStart == -1)
        return false;
    c.originsAt = xyStart + 8;
    c.rows = countVias(c.originsAt);
    if (c.rows == 0)
        return false;
    c.headerRefs = storedColumn(m_via, {member::Via::Header, 3});
    if (c.headerRefs != -1) {
        // The column's bytes run 4 past the next column's stored offset (offsets point 4 bytes
        // before a column's content): without them the last vias' references are cut off.
        c.headerRefsEnd = std::min(m_via.end(), addOffset(columnEnd(m_via, c.headerRefs, 64), 4));
        c.refBytes = headerRefBytes(c.headerRefs, c.headerRefsEnd, c.rows);
    }
    buildViaDefNames();
    if (const qint64 s = storedColumn(m_via, {member::Via::Status, 4}); s != -1)
        m_reader.readHalfwordColumn(s, columnEnd(m_via, s, 64), c.statuses);
    const qint64 flags = storedColumn(m_via, {member::Any::KindWords, 3, 1});
    c.flagsAt = flags == -1 ? -1 : addOffset(flags, 20);
    if (const qint64 s = storedColumn(m_via, {member::Via::Name, 7, 4}); s != -1)
        c.nameRefs = m_reader.column(ColumnReader::Array, s, columnEnd(m_via, s, 64));
    return true;
}

// The 1-based header row of via i: its value, else a generated even row, else the column's value.
// Values are the row itself: in real files the header a via's value names carries the extent of
// exactly the vias that name it, and the parameter block whose geometry that extent shows; the row
// before it is the definition's unplaced default.
quint32 ViaDecoder::headerRow(const ViaColumns &c, qint64 i) const
{
    if (c.headerRefs == -1)
        return 1;
    if (i < c.refBytes.size() && c.refBytes[i] > 0)
        return quint32(c.refBytes[i]);
    if (c.refBytes.size() >= 2 && c.refBytes[0] == 2 && c.refBytes[1] == 4)
        return quint32(2 * i + 2);
    const QList<qint32> &values =
        m_reader.firstColumn({ColumnReader::Loose, ColumnReader::Array}, c.headerRefs, c.headerRefsEnd);
    if (i < values.size() && values[i] > 0)
        return quint32(values[i]);
    return 1;
}

std::optional<ViaRecord> ViaDecoder::decodeRow(const ViaColumns &c, qint64 i)
{
    if (i < c.statuses.size() && (c.statuses[i] & 0x300))
        return std::nullopt;
    ViaRecord rec;
    if (c.flagsAt != -1 && addOffset(c.flagsAt, 2 * i + 2) <= m_via.end()) {
        if (const std::optional<quint16> flags = m_file.tryU16(c.flagsAt + 2 * i)) {
            if (*flags & 0x8000)
                return std::nullopt;
            rec.orientation = Orientation((*flags >> 4) & 0xF);
            rec.kind = ViaKind(*flags & 0x3);
        }
    }
    rec.name = QStringLiteral("V__%1").arg(i);
    if (i < c.nameRefs.size() && c.nameRefs[i] != 0 && c.nameRefs[i] != -1) {
        const QString name = m_reader.instanceNameRef(quint32(c.nameRefs[i]));
        if (!name.isEmpty())
            rec.name = name;
    }
    readOrigin(c.originsAt + 8 * i, rec.x, rec.y);
    if (qAbs(qint64(rec.x)) > kMaxViaCoordinate || qAbs(qint64(rec.y)) > kMaxViaCoordinate)
        return std::nullopt;
    const quint32 w = headerRow(c, i);
    if (rec.kind != ViaKind::Standard) {
        const QString m = m_master(w);
        if (m.isEmpty())
            return std::nullopt;
        const QStringList parts = m.split(QLatin1Char('/'));
        rec.libName = parts.value(0);
        rec.cellName = parts.value(1);
        rec.viewName = parts.value(2);
        // The definition a custom via's header names, read as a standard via's is; a row without
        // one still places its master.
        if (w < quint32(m_names.size()))
            rec.viaDefName = m_names[w];
        return rec;
    }
    rec.viaDefName = viaDefName(w);
    if (rec.viaDefName.isEmpty())
        return std::nullopt;
    qint32 k;
    if (viaParamIndex(w, k) && k >= 1 && k <= m_reader.viaParams.size()) {
        rec.paramIndex = k;
        rec.params = m_reader.viaParams[k - 1];
        rec.hasParams = 1;
    }
    return rec;
}

void ViaDecoder::run()
{
    ViaColumns c;
    if (!readColumns(c))
        return;
    for (qint64 i = 0; i < c.rows; ++i) {
        if (std::optional<ViaRecord> rec = decodeRow(c, i))
            m_reader.vias.append(std::move(*rec));
    }
}

} // namespace

void decodeVias(InstanceTableReader &reader, const FileTocEntry &viaEntry, const FileTocEntry &headerEntry)
{
    const std::optional<TableView> via = reader.table(viaEntry);
    const std::optional<TableView> header = reader.table(headerEntry);
    if (via && header)
        ViaDecoder(reader, *via, *header).run();
}

} // namespace oa
