// A file our writer wrote, with one section moved to the end of the file and nothing after it: the
// layout of real files whose last table ends at the file's last byte.
#pragma once

#include "SideFileDamage.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

namespace oatest {

// The file with the section listed as dataID moved to its end, and the sections that followed it
// moved up in its place; every section keeps its offset modulo 8 (tables align their headers to
// the file). Empty when the section is not listed or the move cannot keep the alignment.
inline QByteArray withSectionLast(const QByteArray &file, quint64 dataID)
{
    constexpr quint64 kAbsent = ~quint64(0);
    const qsizetype idAt = tocFieldAt(file, dataID, TocField::Id);
    if (idAt < 0)
        return QByteArray();
    quint32 count = 0;
    std::memcpy(&count, file.constData() + 20, sizeof count);
    const auto field = [&](TocField f, quint32 slot) {
        quint64 value = 0;
        std::memcpy(&value, file.constData() + 24 + 8 * (qsizetype(f) * count + slot), sizeof value);
        return value;
    };
    const quint32 moved = quint32((idAt - 24) / 8);
    const quint64 start = field(TocField::Offset, moved), size = field(TocField::Size, moved);
    if (start == kAbsent || start + size > quint64(file.size()))
        return QByteArray();
    // The section's span reaches to the next section (its padding with it), else to the file's end.
    quint64 next = quint64(file.size());
    for (quint32 slot = 0; slot < count; ++slot) {
        const quint64 at = field(TocField::Offset, slot);
        if (at != kAbsent && field(TocField::Size, slot) != 0 && at > start)
            next = std::min(next, at);
    }
    const quint64 span = next - start;
    if (span % 8 != 0)
        return QByteArray();
    QByteArray out = file.left(qsizetype(start)) + file.mid(qsizetype(next));
    for (quint32 slot = 0; slot < count; ++slot) {
        const quint64 at = field(TocField::Offset, slot);
        if (slot != moved && at != kAbsent && at > start)
            out = withTocField(out, field(TocField::Id, slot), TocField::Offset, at - span);
    }
    const qsizetype last = (out.size() + 7) / 8 * 8;
    out.append(QByteArray(last - out.size(), '\0'));
    out.append(file.mid(qsizetype(start), qsizetype(size)));
    return withTocField(out, dataID, TocField::Offset, quint64(last));
}

} // namespace oatest
