// Groups, group members, group definitions, application-object tables and application definitions.
#include <diZedeLib/OaError.h>
#include <diZedeLib/tables/OaTableDecoder.h>
#include "ColumnAccess.h"

#include <algorithm>

namespace oa {

void OaTableDecoder::decodeGroupTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> names = columnIndexes(t, 0x300), defs = columnIndexes(t, 0x304),
                        mems = columnIndexes(t, 0x301);
    for (quint32 i = 0; i < rows; ++i) {
        const qint32 k = at(names, i);
        if (k == -1)
            continue;
        GroupRecord g;
        g.id = i + 1;
        g.name = stringByKey(quint32(k));
        if (g.name.isEmpty())
            g.name = resolveNameRef(quint32(k));
        if (g.name.isEmpty())
            continue;
        g.def = at(defs, i);
        g.firstMem = at(mems, i);
        results.groups.append(g);
    }
}

void OaTableDecoder::decodeGroupMemTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    const QList<qint32> objects = columnIndexes(t, 0x302), types = columnIndexes(t, 0x303),
                        groups = columnIndexes(t, 0x304);
    for (quint32 i = 0; i < rows; ++i)
        results.groupMems.append({i + 1, at(groups, i), at(objects, i), at(types, i)});
}

void OaTableDecoder::decodeGroupDefTable(const FileTocEntry &entry)
{
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    QList<qint32> names;
    readMemberWordsOrIndexes(t, 0x200, names);
    QList<qint32> kinds = columnIndexes(t, 0x202);
    if (kinds.isEmpty())
        kinds = columnIndexes(t, 0x203);
    for (quint32 i = 0; i < rows; ++i) {
        GroupDefRecord d;
        d.id = i + 1;
        const qint32 k = at(names, i);
        if (k != -1) {
            d.name = stringByKey(quint32(k));
            if (d.name.isEmpty())
                d.name = resolveNameRef(quint32(k));
        }
        if (i < quint32(kinds.size())) {
            const qint32 v = kinds.at(i);
            d.kind = v == -1 ? 0xFFFFFFFFu : (v >= 0 && v <= 2) ? quint32(v) : quint32(v) & 3;
        }
        results.groupDefs.append(d);
    }
}

void OaTableDecoder::decodeAppObjectTable(const FileTocEntry &entry)
{
    const quint32 low = quint32(entry.dataID & 0xFFFFFFFFu);
    AppObjectRecord rec;
    rec.name = resolveNameRef(low);
    if (rec.name.isEmpty())
        rec.name = QStringLiteral("appObject_%1").arg(low);
    TableSpan t;
    quint32 rows = 0;
    if (!openRowTable(entry, t, rows))
        return;
    rec.rowCount = rows;

    QList<qint32> lists[2];
    int filled = 0;
    if (const qint64 s = t.column(0x102); s >= 0) {
        TableColumnMap nested;
        if (readTableLayout(reader, s, t.end, nested)) {
            QList<quint64> members = nested.offsets.keys();
            std::sort(members.begin(), members.end());
            for (quint64 m : members) {
                if (filled == 2)
                    break;
                if (m < 0x200)
                    continue;
                const qint64 c = s + columnOffset(nested, m);
                QList<qint32> &out = lists[filled];
                if (readColumnIndexes(image, c, t.end, out) || readColumnWords(image, c, t.end, out))
                    ++filled;
            }
        }
    }
    const bool lpp = rec.name.contains(QLatin1String("LPP"), Qt::CaseInsensitive);
    const quint32 limit = rows <= 64 ? rows : 16;
    // Layer and purpose names by number, first entry of a number wins.
    QHash<quint32, QString> layerByNumber, purposeByNumber;
    if (lpp) {
        for (auto [src, dst] : {std::pair{&results.layerNames, &layerByNumber},
                                std::pair{&results.purposeNames, &purposeByNumber}}) {
            for (const NamedTechRow &n : *src) {
                if (!dst->contains(n.number))
                    dst->insert(n.number, n.name);
            }
        }
    }
    for (quint32 i = 0; i < rows; ++i) {
        QStringList parts;
        const qint32 a = at(lists[0], i), b = at(lists[1], i);
        if (a != -1)
            parts << (lpp ? QStringLiteral("layer %1").arg(layerByNumber.value(quint32(a), QString::number(quint32(a))))
                          : QStringLiteral("f0=%1").arg(quint32(a)));
        if (b != -1)
            parts << (lpp ? QStringLiteral("purpose %1")
                                .arg(purposeByNumber.value(quint32(b), QString::number(quint32(b))))
                          : QStringLiteral("f1=%1").arg(quint32(b)));
        const QString text = parts.join(QLatin1Char(' '));
        if (i < limit || !text.isEmpty())
            rec.rows.append({i + 1, text});
    }
    results.appObjects.append(rec);
}

void OaTableDecoder::decodeAppDefColumn(const FileTocEntry &entry)
{
    TableSpan t;
    if (!openTable(entry, t))
        return;
    const qint64 start = t.column(0x200);
    if (start < 0)
        return;
    const quint64 ext = memberExtent(t.map, 0x200, quint64(std::max<qint64>(0, t.end - start)));
    const qint64 end = ext > quint64(std::max<qint64>(0, image.size() - start)) ? image.size() : start + qint64(ext);
    if (start + 4 > end)
        return;
    try {
        reader.pos = start;
        const quint32 count = reader.readU32();
        if (count < 1 || count > 10000)
            return;
        qint64 pos = start + 4;
        for (quint32 item = 0; item < count; ++item) {
            if (pos + 20 > end)
                return;
            reader.pos = pos;
            const quint32 nameRef = reader.readU32();
            AppDefRecord d;
            d.dbType = reader.readU32();
            d.dataType = reader.readU32();
            const quint32 flags = reader.readU32();
            reader.readU32();
            pos += 20;
            d.type = quint8(flags & 0xF);
            d.domain = quint8((flags >> 4) & 3);
            d.isAppObject = quint8((flags >> 6) & 1);
            if (d.type > 10)
                return;
            qint64 payload = 0;
            switch (d.type) {
            case 5:
            case 6: {
                if (pos + 4 > end)
                    return;
                const quint32 len = peekU32(image, pos);
                payload = (qint64(len) + 7) & ~qint64(3);
                break;
            }
            case 8: payload = align8(pos) - pos + 8; break;
            case 3:
            case 4:
            case 9: payload = 0; break;
            default: payload = 4; break;
            }
            if (pos + payload > end)
                return;
            pos += payload;
            d.name = resolveNameRef(nameRef);
            if (!d.name.isEmpty())
                results.appDefs.append(d);
        }
    } catch (const OaError &) {
        // Bad data ends this column only; the definitions read so far stay.
    }
}

} // namespace oa
