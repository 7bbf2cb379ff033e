// The design file's string table and the fixed header section and stored blocks around it.
#include <diZedeLib/writer/DesignStrings.h>

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/ObjectTables.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <QDateTime>
#include <QHash>

#include <cstring>

namespace oa {

// For 100 used bytes the loop goes 64, 128 and returns 128. For 20000 bytes both branches give
// 32768, wherever the page size lies.
quint64 stringTableCapacity(quint64 used)
{
    // As the files of the real tools have it: a power of two up to one page, then whole 16 KiB
    // steps; never more than twice the data, so a reader may bound it by twice the file size.
    if (used <= 64)
        return 64;
    if (used <= kStringTablePage) {
        quint64 c = 64;
        while (c < used)
            c *= 2;
        return c;
    }
    return (used + 16383) / 16384 * 16384;
}

// Same as the full form with no earlier table: every name gets a fresh entry.
void buildUtf8StringTable(QList<quint64> &offsets, QByteArray &image, const QList<QString> &names)
{
    buildUtf8StringTable(offsets, image, names, QByteArray(), {});
}

// Names map to byte offsets in the data, each name stored once. The output is the capacity, the
// used size, a zero word, one filler word per page, then one zero byte per page. That lead is
// padded to 4 bytes, then comes the data, padded to 8 bytes.
void buildUtf8StringTable(QList<quint64> &offsets, QByteArray &image, const QList<QString> &names,
                          const QByteArray &existing, const QList<quint32> &existingFillers)
{
    offsets.clear();
    offsets.reserve(names.size());
    QByteArray data = existing;
    QList<quint32> fillers = existingFillers;
    QHash<QByteArray, quint64> seen;
    // The texts already there, by their first offset (the runs of NULs between them hold none).
    for (qsizetype s = 0; s < existing.size();) {
        qsizetype end = existing.indexOf('\0', s);
        if (end < 0)
            end = existing.size();
        // When a text repeats in the existing data, only its first offset is kept.
        if (end > s && !seen.contains(existing.mid(s, end - s)))
            seen.insert(existing.mid(s, end - s), quint64(s));
        s = end + 1;
    }
    for (const QString &name : names) {
        const QByteArray utf8 = name.toUtf8();
        const auto hit = seen.constFind(utf8);
        if (hit != seen.constEnd()) {
            offsets.append(hit.value());
            continue;
        }
        const quint64 inPage = quint64(data.size()) % kStringTablePage;
        // A text and its NUL never cross a page boundary. With 3 bytes left in a page and a 5-byte
        // name, 3 NULs pad the data to the page end, fillers[page] records 3, and the name starts
        // the next page. A name that starts on a boundary is never moved, even one longer than a
        // page.
        if (inPage != 0 && inPage + quint64(utf8.size()) + 1 > kStringTablePage) {
            const quint64 filler = kStringTablePage - inPage;
            const qsizetype page = qsizetype(quint64(data.size()) / kStringTablePage);
            while (fillers.size() <= page)
                fillers.append(0);
            fillers[page] = quint32(filler);
            data.append(qsizetype(filler), '\0');
        }
        const quint64 at = quint64(data.size());
        data.append(utf8);
        data.append('\0');
        seen.insert(utf8, at);
        offsets.append(at);
    }
    const quint64 used = quint64(data.size());
    const quint64 capacity = stringTableCapacity(used);
    // There is one more page entry than whole pages in the capacity; pages with no filler record
    // 0.
    const quint64 pages = capacity / kStringTablePage + 1;
    appendU32(image, quint32(capacity));
    appendU32(image, quint32(used));
    appendU32(image, 0);
    for (quint64 p = 0; p < pages; ++p)
        appendU32(image, p < quint64(fillers.size()) ? fillers.at(qsizetype(p)) : 0);
    image.append(qsizetype(pages), '\0');
    padToMultiple(image, 4);
    image.append(data);
    padToMultiple(image, 8);
}

namespace {

void putU16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void putU64(QByteArray &b, int at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Copies the text without its NUL. The zero-filled template ends each text.
void putText(QByteArray &b, int at, const char *text) { std::memcpy(b.data() + at, text, std::strlen(text)); }

// DataTblMap takes 8 bytes of counts, then 73 ids, 73 codes, 24 eight-byte values and 24 four-byte
// codes. That is 8 + 584 + 292 + 192 + 96 = 1172 bytes, the size appendHeader gives it. The sizes
// asserted here must stay equal to the sub-section table in DesignImage::appendHeader.
QByteArray buildHeaderTemplate()
{
    QByteArray h(kHeaderSectionSize, '\0');
    putU32(h, 0, 0); // ZFlags
    putU16(h, 4, 0);
    putText(h, 6, "2.2-p001 or above");
    putU16(h, 32, 6);
    putU16(h, 34, 6);
    putU16(h, 36, 607);
    putU16(h, 38, 0);
    putText(h, 40, "22.60.021");
    putText(h, 56, "22.62.024");
    putText(h, 72, "linux_ubuntu2604_64 gcc_15.2.0");
    putU32(h, 104, 0x400);
    // DataTblMap: 73 entries in the first group, 97 in all.
    int p = 132;
    putU32(h, p, 73);
    putU32(h, p + 4, 97);
    p += 8;
    // The 12 ids listed plus the 61 from 0x101 to 0x13d make the 73 the count above declares.
    QList<quint64> ids = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24};
    for (quint64 id = 0x101; id <= 0x13d; ++id)
        ids.append(id);
    for (quint64 id : ids) {
        putU64(h, p, id);
        p += 8;
    }
    for (quint32 code = 0; code < 73; ++code) {
        putU32(h, p, code);
        p += 4;
    }
    for (int i = 0; i < 24; ++i) {
        putU64(h, p, i == 8 ? 36 : 0);
        p += 8;
    }
    for (int i = 0; i < 24; ++i) {
        putU32(h, p, i < 8 ? quint32(73 + i) : 0xFFFFFFFFu);
        p += 4;
    }
    Q_ASSERT(p == 132 + 1172);
    // DataTblMapDM4FixedTbls.
    p = 1304 + 4;
    putU64(h, p, 8);
    p += 8;
    for (quint64 id : {26ull, 27ull, 0x13full, 0x140ull, 38ull, 39ull, 0x141ull, 0x142ull}) {
        putU64(h, p, id);
        p += 8;
    }
    for (quint32 code = 73; code <= 80; ++code) {
        putU32(h, p, code);
        p += 4;
    }
    Q_ASSERT(p == 1412);
    putU32(h, 1412, 0xFFFFFFFFu);
    return h;
}

// An empty table block zero-filled to `size`: readers find no rows and no members beyond the lead.
QByteArray emptyBlockOfSize(int size, quint64 fillerId)
{
    // The empty block is measured first, so the filler column can take up the difference. Whatever
    // encoding overhead that column adds, resize then cuts or pads the block to exactly `size`.
    const QByteArray bare = writeColumnBlock(0, {fixedColumn(fillerId, QByteArray())}, 0, 0, 0, false);
    const int fill = size - int(bare.size());
    QByteArray block = writeColumnBlock(0, {fixedColumn(fillerId, QByteArray(fill > 0 ? fill : 0, '\0'))}, 0, 0,
                                        0, false);
    block.resize(size, '\0');
    return block;
}

} // namespace

QByteArray headerSection(quint64 seconds)
{
    // The template is built once, on first call, and each call then changes a copy.
    static const QByteArray tmpl = buildHeaderTemplate();
    QByteArray h = tmpl;
    // The 32-bit TimeStamp keeps only the low bits of the seconds. The 8-byte write at 116 fills
    // the last 8 of CreateTime's 12 bytes, leaving its first 4 bytes zero.
    putU32(h, 108, quint32(seconds));
    putU64(h, 116, seconds);
    putU64(h, 124, seconds);
    return h;
}

QByteArray writeHeaderTimeStamps() { return headerSection(quint64(QDateTime::currentSecsSinceEpoch())); }

QByteArray storedOccurrenceTable() { return emptyBlockOfSize(996, 0x300); }
QByteArray storedBlockTable() { return emptyBlockOfSize(680, 0x301); }
QByteArray storedModuleTable() { return emptyBlockOfSize(941, 0x300); }
// The name table is cut or zero-padded to exactly 256 bytes.
QByteArray storedEmptyNameTable()
{
    QByteArray t = buildNameTable({});
    t.resize(256, '\0');
    return t;
}

} // namespace oa
