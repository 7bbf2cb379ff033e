// Test helpers: byte strings from a word notation, and a plain walk over a written block's directory.
#pragma once

#include <diZedeLib/writer/ByteWriter.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>

namespace testbytes {

// Tokens: wN u32, sN u16, qN u64, bXX one hex byte, zN N zero bytes, M the array marker.
// Numbers are decimal or 0x-hex, w and q accept a leading minus.
inline QByteArray bytes(const QString &spec)
{
    oa::ByteWriter w;
    for (const QString &tok : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar kind = tok.front();
        const QString num = tok.mid(1);
        bool ok = true;
        const qint64 v = num.startsWith(QLatin1String("0x")) ? qint64(num.mid(2).toULongLong(&ok, 16))
                         : num.startsWith(QLatin1String("-0x")) ? -qint64(num.mid(3).toULongLong(&ok, 16))
                                                                 : num.toLongLong(&ok);
        if (kind == QLatin1Char('M')) {
            w.u32(0xC8000000u);
            continue;
        }
        if (kind == QLatin1Char('b')) {
            w.u8(quint8(num.toUInt(&ok, 16)));
            continue;
        }
        if (!ok)
            return QByteArray("bad token ") + tok.toLatin1();
        if (kind == QLatin1Char('w'))
            w.u32(quint32(v));
        else if (kind == QLatin1Char('s'))
            w.u16(quint16(v));
        else if (kind == QLatin1Char('q'))
            w.u64(quint64(v));
        else if (kind == QLatin1Char('z'))
            w.zeros(v);
        else
            return QByteArray("bad token ") + tok.toLatin1();
    }
    return w.take();
}

inline QByteArray emitBytes(const std::function<void(oa::ByteWriter &)> &f)
{
    oa::ByteWriter w;
    f(w);
    return w.take();
}

inline quint32 u32At(const QByteArray &b, qsizetype pos)
{
    if (pos < 0 || pos + 4 > b.size())
        return 0xDEADBEEF;
    quint32 v;
    std::memcpy(&v, b.constData() + pos, 4);
    return v;
}

inline quint64 u64At(const QByteArray &b, qsizetype pos)
{
    if (pos < 0 || pos + 8 > b.size())
        return 0xDEADBEEFDEADBEEFull;
    quint64 v;
    std::memcpy(&v, b.constData() + pos, 8);
    return v;
}

struct Member {
    quint64 pos = 0;
    quint64 size = 0;
};

// The directory of a block written at phase 0 with offsets from the block start.
struct Directory {
    quint64 headerPos = 0;
    quint64 headerSize = 0;
    quint32 capacity = 0;
    quint32 count = 0;
    QList<quint64> ids;
    QMap<quint64, Member> members;

    QByteArray column(const QByteArray &block, quint64 id) const
    {
        const Member m = members.value(id, Member{0, 0});
        return block.mid(qsizetype(m.pos), qsizetype(m.size));
    }
};

inline Directory readDirectory(const QByteArray &block, quint32 phase = 0)
{
    Directory d;
    quint64 h = 4;
    while ((phase + h) % 8)
        ++h;
    d.headerPos = h;
    d.headerSize = u64At(block, qsizetype(h));
    d.capacity = u32At(block, qsizetype(h + 8));
    d.count = u32At(block, qsizetype(h + 12));
    for (quint32 i = 0; i < d.count && i < 1000; ++i) {
        const quint64 id = u64At(block, qsizetype(h + 16 + 8 * i));
        d.ids.append(id);
        d.members[id] = {u64At(block, qsizetype(h + 16 + 8 * (d.count + i))),
                         u64At(block, qsizetype(h + 16 + 8 * (2 * d.count + i)))};
    }
    return d;
}

inline std::string hex(const QByteArray &b) { return b.toHex(' ').toStdString(); }

} // namespace testbytes
