// Design structure and figure tables: modules, blocks, occurrences, boundaries, blockages, guides, fig groups.
#include <diZedeLib/OaError.h>
#include <diZedeLib/shapes/FormatVocabulary.h>
#include <diZedeLib/tables/OaTableDecoder.h>
#include "ColumnAccess.h"

#include <QSet>

#include <algorithm>

namespace oa {

namespace {

// Four words in file order at p; false when they do not lie in the image.
bool readBox(ByteReader &reader, qint64 p, Box &box)
{
    try {
        reader.pos = p;
        box.x1 = qint32(reader.readU32());
        box.y1 = qint32(reader.readU32());
        box.x2 = qint32(reader.readU32());
        box.y2 = qint32(reader.readU32());
        return true;
    } catch (const OaError &) {
        return false;
    }
}

// A native word at the member's column start when 4 bytes fit before blockEnd, else -1.
qint64 headWord(const QByteArray &image, const TableSpan &t, quint64 member)
{
    const qint64 c = t.column(member);
    return c >= 0 && c + 4 <= t.end ? qint64(peekU32(image, c)) : -1;
}

} // namespace

void OaTableDecoder::decodeModuleTable(const FileTocEntry &entry)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    QList<qint32> cols[8];
    for (int i = 0; i < 8; ++i)
        cols[i] = columnIndexes(t, 0x300 + i);
    const qint64 topWord = headWord(image, t, 0x309);
    for (quint32 r = 0; r < rows; ++r) {
        ModuleRecord m;
        m.index = qint32(r + 1);
        m.name = stringByKey(quint32(at(cols[1], r)));
        if (m.name.isEmpty())
            m.name = QStringLiteral("M__%1").arg(m.index);
        m.firstOccurrence = at(cols[0], r);
        for (int i = 0; i < 3; ++i)
            m.origin[i] = stringByKey(quint32(at(cols[3 + i], r)));
        m.origName = stringByKey(quint32(at(cols[2], r)));
        m.timeStamp = at(cols[6], r, 0);
        m.origTimeStamp = at(cols[7], r, 0);
        m.top = topWord >= 0 ? qint64(r) == topWord : r == 0;
        quint16 k = 0;
        readKindColumn(t, r, k);
        m.visibleToBlock = k & 1;
        results.modules.append(m);
    }
}

void OaTableDecoder::decodeBlockTable(const FileTocEntry &entry)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    const QList<qint32> masters = columnIndexes(t, 0x300);
    const bool topModule = std::any_of(results.modules.cbegin(), results.modules.cend(),
                                       [](const ModuleRecord &m) { return m.top; });
    const qint64 boxes = t.column(0x302);
    for (quint32 r = 0; r < rows; ++r) {
        BlockRecord b;
        b.index = qint32(r + 1);
        b.top = r == 0;
        b.visibleToModule = r == 0 && topModule;
        if (boxes >= 0 && boxes + 16 * qint64(r) + 20 <= t.end && !readBox(reader, boxes + 4 + 16 * qint64(r), b.bbox))
            b.bbox = Box();
        b.eeqMaster = stringByKey(quint32(at(masters, r)));
        results.blocks.append(b);
    }
}

void OaTableDecoder::decodeOccurrenceTable(const FileTocEntry &entry)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const quint32 rows = fileOrderRowCount(t);
    if (!isValidRowCount(rows, t.end - t.start))
        return;
    const QList<qint32> modules = columnIndexes(t, 0x300), next = columnIndexes(t, 0x301),
                        headers = columnIndexes(t, 0x302), insts = columnIndexes(t, 0x304),
                        nets = columnIndexes(t, 0x305), flags = columnIndexes(t, 0x104);
    const qint64 topWord = headWord(image, t, 0x30C);
    QHash<qint32, qsizetype> moduleByIndex;
    for (qsizetype i = 0; i < results.modules.size(); ++i) {
        if (!moduleByIndex.contains(results.modules.at(i).index))
            moduleByIndex.insert(results.modules.at(i).index, i);
    }
    for (quint32 r = 0; r < rows; ++r) {
        OccurrenceRecord o;
        o.index = qint32(r + 1);
        o.top = topWord >= 0 ? qint64(r) == topWord : r == 0;
        o.module = at(modules, r);
        if (o.module != -1) {
            const qsizetype i = moduleByIndex.value(o.module + 1, -1);
            o.moduleName = i >= 0 ? results.modules.at(i).name : QStringLiteral("M__%1").arg(qint64(o.module) + 1);
        }
        o.next = at(next, r);
        o.occInstHeader = at(headers, r);
        o.firstInst = at(insts, r);
        o.firstNet = at(nets, r);
        quint16 k = 0;
        quint8 bits = 0;
        if (readKindColumn(t, r, k) && k != 0)
            bits = quint8(k);
        else if (r < quint32(flags.size()))
            bits = quint8(flags.at(r) & 0xFF);
        o.inTop = bits & 2;
        o.inBlock = bits & 4;
        o.inModule = bits & 8;
        results.occurrences.append(o);
    }
}

void OaTableDecoder::decodeBoundaryTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    QList<qint32> names;
    readMemberWordsOrIndexes(t, 0x300, names);
    qint64 prRow = -1;
    if (const qint64 c = t.column(0x302); c >= 0) {
        const quint64 ext = memberExtent(t.map, 0x302, 64);
        const qint64 limit = ext > quint64(t.end - c) ? t.end : c + qint64(ext);
        for (qint64 p = c; p + 4 <= limit; p += 4) {
            if (peekU32(image, p) < rows) {
                prRow = peekU32(image, p);
                break;
            }
        }
    }
    const qint64 boxes = t.column(0x301), extras = t.column(0x305);
    for (quint32 r = 0; r < rows; ++r) {
        BoundaryRecord b;
        b.index = qint32(r + 1);
        if (r < quint32(names.size()))
            b.name = resolveNameRef(quint32(names.at(r)));
        quint16 k = 0;
        b.kind = readKindColumn(t, r, k) ? quint8(k & 3) : 0;
        if (qint64(r) == prRow)
            b.kind = kPrBoundaryKind;
        const qint64 rowOff = 16 * qint64(r);
        if (boxes >= 0 && boxes + 4 + rowOff + 16 <= t.end && readBox(reader, boxes + 4 + rowOff, b.box))
            b.boxSet = !b.box.inverted();
        if (extras >= 0 && extras + 12 + rowOff + 16 <= t.end && readBox(reader, extras + 12 + rowOff, b.extraBox)) {
            const Box &e = b.extraBox;
            b.extraBoxSet = !e.inverted() && !(e.x1 == 0 && e.y1 == 0 && e.x2 == 0 && e.y2 == 0);
        }
        if (t.has(0x308) && b.boxSet) {
            if (!shapeReaderReady) {
                shapeReaderReady = true;
                shapeReader->decodeShapes(image, shapeSwapped, dataTblMap, tocEntries, stringTable);
            }
            // The shape reader takes directory offsets as stored, without the 4 the layout adds.
            TableColumnMap stored = t.map;
            for (auto it = stored.offsets.begin(); it != stored.offsets.end(); ++it)
                it.value() -= 4;
            const QList<Point> pts = shapeReader->decodeBoundaryPoints(t.start, 0x308, stored, qint32(r), b.box);
            if (!pts.isEmpty()) {
                b.points = pts;
                b.hasPoints = b.pointsStored = true;
            }
        }
        if (!b.hasPoints && b.boxSet) {
            b.points = shapeOutlinePoints(b.box, true, {}, false);
            b.hasPoints = true;
        }
        results.boundaries.append(b);
    }
}

void OaTableDecoder::decodeBlockageTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> subtypes = columnIndexes(t, 0x104);
    const qint64 boxes = t.column(0x301);
    for (quint32 r = 0; r < rows; ++r) {
        BlockageRecord b;
        b.index = qint32(r + 1);
        const qint32 s = at(subtypes, r);
        b.subtype = s == -1 ? 0 : quint8(s & 0xFF);
        if (boxes >= 0 && boxes + 16 * qint64(r) + 20 <= t.end && readBox(reader, boxes + 4 + 16 * qint64(r), b.box))
            b.boxSet = !b.box.inverted();
        results.blockages.append(b);
    }
}

void OaTableDecoder::decodeGuideTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> begins = columnIndexes(t, 0x300), ends = columnIndexes(t, 0x301),
                        altNets = columnIndexes(t, 0x306), nets = columnIndexes(t, 0x303);
    const qint64 geometry = t.column(0x302);
    QSet<QString> seen;
    for (quint32 r = 0; r < rows; ++r) {
        GuideRecord g;
        g.index = qint32(r + 1);
        g.beginLayer = at(begins, r);
        g.endLayer = at(ends, r);
        quint16 w = 0;
        readKindColumn(t, r, w);
        g.direction = quint8((w >> 3) & 3);
        qint32 net = at(nets, r);
        if (net == -1 && (w & 3) == 1)
            net = at(altNets, r);
        if (net == -1 || geometry < 0)
            continue;
        g.net = net + 1;
        Box box;
        bool found = false;
        for (qint64 base : {4, 8}) {
            const qint64 p = geometry + base + 16 * qint64(r);
            if (p + 16 <= t.end && readBox(reader, p, box) && !box.inverted()) {
                found = true;
                break;
            }
        }
        if (!found)
            continue;
        switch (g.direction) {
        case 0: g.beginPoint = {box.x1, box.y1}; g.endPoint = {box.x2, box.y2}; break;
        case 1: g.beginPoint = {box.x2, box.y1}; g.endPoint = {box.x1, box.y2}; break;
        case 2: g.beginPoint = {box.x1, box.y2}; g.endPoint = {box.x2, box.y1}; break;
        default: g.beginPoint = {box.x2, box.y2}; g.endPoint = {box.x1, box.y1}; break;
        }
        if (g.beginPoint == g.endPoint)
            continue;
        const QString key = QStringLiteral("%1,%2,%3,%4")
                                .arg(g.beginPoint.x).arg(g.beginPoint.y).arg(g.endPoint.x).arg(g.endPoint.y);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        results.guides.append(g);
    }
}

void OaTableDecoder::decodeFigGroupTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = columnWordsElseIndexes(t, 0x300);
    const QList<qint32> firstMems = columnIndexes(t, 0x303), col304 = columnIndexes(t, 0x304);
    for (quint32 r = 0; r < rows; ++r) {
        FigGroupRecord f;
        f.index = qint32(r + 1);
        const qint32 n = at(names, r);
        f.name = stringByKey(quint32(n));
        if (f.name.isEmpty())
            f.name = resolveNameRef(quint32(n));
        qint32 pair[2];
        if (t.has(0x301) && readRowPair(t, 0x301, r, pair)) {
            f.origin = {pair[0], pair[1]};
            f.originSet = true;
        }
        qint32 quad[4];
        if (t.has(0x302) && readRowQuad(t, 0x302, r, quad)) {
            f.bbox = {quad[0], quad[1], quad[2], quad[3]};
            f.bboxSet = true;
        }
        f.firstMem = at(firstMems, r);
        f.column304Value = at(col304, r);
        quint16 h = 0;
        if (readKindColumn(t, r, h)) {
            f.kindBits = quint8(h & 7);
            f.stateBits = quint8((h >> 3) & 3);
            f.ordered = (h >> 5) & 1;
        }
        results.figGroups.append(f);
    }
}

void OaTableDecoder::decodeFigGroupMemTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    QList<qint32> cols[4];
    for (int i = 0; i < 4; ++i)
        cols[i] = columnIndexes(t, 0x300 + i);
    for (quint32 r = 0; r < rows; ++r)
        results.figGroupMems.append({qint32(r + 1), at(cols[0], r), at(cols[1], r), at(cols[2], r), at(cols[3], r)});
}

} // namespace oa
