// Stored alignments, one point list per design name, and their texts in the settings store.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace semview {

// Design name → design point, stage point, design point, stage point, ...
using AlignmentMap = QMap<QString, QList<QPointF>>;

// One text: the design name, then x and y of every point (10 significant digits), joined by ";". A ';' or
// '%' in the name is written as "%3B" or "%25", so the name cannot split the text.
QString encodeAlignment(const QString &name, const QList<QPointF> &points);
// Reads one text into `map` (replacing an entry of the same name). Texts of fewer than 9 parts are ignored;
// a last unpaired number is ignored; numbers that are not finite read as 0.
void decodeAlignment(const QString &text, AlignmentMap &map);

// Every entry, in name order.
QStringList encodeAlignmentMap(const AlignmentMap &map);
AlignmentMap decodeAlignmentMap(const QStringList &texts);

} // namespace semview
