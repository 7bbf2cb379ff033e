// The masters of instance-header rows: their library, cell and view names, and the terminal names
// of each master as the placing design keeps them.
#include <diZedeLib/insts/InstanceTableReader.h>

#include "InstTables.h"

#include <QStringList>

#include <algorithm>

namespace oa {

namespace instdetail {

qint64 headerNameBase(const TableView &header)
{
    const ColumnDirectory &d = header.directory();
    qint64 b = d.offset(member::InstHeader::Lib);
    if (b == -1)
        b = d.offset(4);
    if (b == -1 || quint64(b) > 128) {
        b = d.offset(3);
        if (b == -1 || quint64(b) > 128)
            b = 4;
    }
    return b;
}

QString MasterNames::operator()(quint32 h)
{
    auto it = m_names.constFind(h);
    if (it != m_names.cend())
        return it.value();
    const QString name = masterName(m_reader, m_header, h);
    m_names.insert(h, name);
    return name;
}

} // namespace instdetail

namespace {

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

// The master as the header's own columns name it: 0x400 to 0x402 hold name-index positions plus
// one, 0x403 the string key plus one of "lib.cell.view". Fixed positions cannot be trusted: column
// sizes grow with the number of header rows.
QString masterFromColumns(const InstanceTableReader &reader, const TableView &header, qint64 k)
{
    QString parts[3];
    const quint64 members[3] = {member::InstHeader::Lib, member::InstHeader::Cell, member::InstHeader::View};
    for (int p = 0; p < 3; ++p) {
        const qint64 c = storedColumn(header, {members[p]});
        if (c == -1)
            continue;
        if (const std::optional<qint32> v = reader.arrayElement(c, header.end(), k); v && *v >= 0)
            parts[p] = reader.nameIndexText(quint32(*v));
    }
    const qint64 dotted = storedColumn(header, {member::InstHeader::Dotted});
    if ((parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty()) && dotted != -1) {
        QString text;
        reader.readNameAt(header.start(), header.end(), dotted, k, text);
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

// End of the column stored at off: the next column's stored offset, else the block's length.
qint64 storedColumnEnd(const TableView &header, qint64 off, qint64 blockLength)
{
    return std::min<qint64>(blockLength, off + qint64(header.directory().extentFrom(off, quint64(blockLength - off))));
}

// One array of the terminal list: a width word (1, 2 or 4) then n values of that width, padded
// to a word. False when it does not fit before end.
bool readSizedArray(const ByteView &file, qint64 &at, qint64 end, qint64 n, QList<quint32> &values)
{
    const quint32 width = at + 4 <= end ? file.tryU32(at).value_or(0) : 0;
    if (width != 1 && width != 2 && width != 4)
        return false;
    at += 4;
    const qint64 bytes = (n * width + 3) / 4 * 4;
    if (bytes > end - at || !file.contains(at, bytes))
        return false;
    values.clear();
    for (qint64 i = 0; i < n; ++i)
        values.append(*file.tryElement(at, width, i));
    at += bytes;
    return true;
}

} // namespace

QList<QStringList> masterTermNames(const InstanceTableReader &reader, const TableView &header)
{
    // Member 0x100 holds one byte per header row: its master's terminal count plus one, 0 when the
    // header keeps no list. Member 0x507 then holds a word, and per listed header two sized arrays
    // of that many values: the header's own 0x503 byte repeated, and the terminal names as odd
    // name references (position * 2 + 1).
    const qint64 length = header.end() - header.start();
    const qint64 countsOff = header.directory().offset(member::InstHeader::TermCounts);
    const qint64 listOff = header.directory().offset(member::InstHeader::TermLists);
    if (countsOff < 0 || listOff < 0 || countsOff >= length || listOff >= length)
        return {};
    const ByteView &file = reader.file();
    const qint64 countsEnd = header.start() + storedColumnEnd(header, countsOff, length);
    qint64 at = header.start() + listOff + 4;
    const qint64 end = header.start() + storedColumnEnd(header, listOff, length);
    QList<QStringList> lists;
    QList<quint32> tags, refs;
    for (qint64 p = header.start() + countsOff; p < countsEnd && file.contains(p, 1); ++p) {
        const qint64 count = file.u8At(p);
        QStringList names;
        if (count > 0) {
            if (!readSizedArray(file, at, end, count - 1, tags) || !readSizedArray(file, at, end, count - 1, refs))
                return lists; // lists past a broken one cannot be placed
            for (quint32 r : refs)
                names << ((r & 1) ? reader.nameIndexText((r - 1) / 2) : QString());
        }
        lists.append(names);
    }
    return lists;
}

QString masterName(const InstanceTableReader &reader, const TableView &header, quint32 h)
{
    if (h == 0 || h == 0xFFFFFFFFu)
        return QString();
    const qint64 k = qint64(h) - 1;
    const QString fromColumns = masterFromColumns(reader, header, k);
    if (!fromColumns.isEmpty())
        return fromColumns;
    // Older headers keep the names at fixed places after the name columns' base.
    const qint64 base = addOffset(header.start(), instdetail::headerNameBase(header));
    const qint64 hs = header.start(), he = header.end();
    QString lib, cell, view;
    reader.readNameAt(hs, he, base + 860, k, lib);
    splitDotted(lib, cell, view);
    if (cell.isEmpty())
        reader.readNameAt(hs, he, base + 872, k, cell);
    if (view.isEmpty())
        reader.readNameAt(hs, he, base + 892, k, view);
    // Parts still empty come from their own columns.
    auto fromOwnColumn = [&](QString &text, std::initializer_list<quint64> members) {
        const qint64 c = storedColumn(header, members);
        if (text.isEmpty() && c != -1)
            reader.readNameAt(hs, he, c, k, text);
    };
    fromOwnColumn(lib, {member::InstHeader::Lib, 4});
    fromOwnColumn(cell, {member::InstHeader::Cell, 1, 4});
    fromOwnColumn(view, {member::InstHeader::View, 2, 4});
    if (!lib.isEmpty())
        splitDotted(lib, cell, view);
    if (lib.isEmpty() || cell.isEmpty() || view.isEmpty())
        return QString();
    return lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
}

} // namespace oa
