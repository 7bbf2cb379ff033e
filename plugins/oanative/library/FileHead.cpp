// Bounded reads of small files (lib.defs, .oalib, master.tag).
#include "FileHead.h"

#include <QFile>

QByteArray readFileHead(const QString &file, qint64 maxBytes, QIODevice::OpenMode mode, bool *ok)
{
    QFile f(file);
    // Unbuffered: the pieces are read straight into ours, not copied through a buffer of QFile's.
    *ok = f.open(QIODevice::ReadOnly | QIODevice::Unbuffered | mode);
    QByteArray data;
    if (!*ok)
        return data;
    char piece[16384];
    while (data.size() < maxBytes) {
        const qint64 got = f.read(piece, qMin<qint64>(sizeof piece, maxBytes - data.size()));
        if (got <= 0)
            break;
        data.append(piece, got);
    }
    return data;
}
