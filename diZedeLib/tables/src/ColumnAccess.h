// Element access of decoded column arrays shared by the object-table decoders.
#pragma once

#include <QList>

namespace oa {

// Element i of a decoded column, or the fallback when the column is shorter (columns are clipped to the image).
inline qint32 at(const QList<qint32> &list, quint32 i, qint32 fallback = -1)
{
    return i < quint32(list.size()) ? list.at(i) : fallback;
}

} // namespace oa
