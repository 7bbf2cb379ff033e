// Signal streams of layout loads, cut into cells and made comparable between the two plug-ins.
#pragma once

#include "SignalRecorder.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace linktest {

// A host cell name without its parameter digest, foreign library or the native plug-in's "#<n>"
// ("nch~lib~<md5>" -> "nch"): the two plug-ins make these parts differently for the same cell.
QString baseCellName(const QString &hostName);

// The content lines of each cell of a stream (shapes, texts, references with their masters'
// base names, boundaries), sorted: the order of a cell's objects is the kit's or the file's.
// Cells are keyed by their base name, via masters by their definition's name (collected into
// viaMasters; references to them lose their instance name); terminal labels (texts of height 0
// naming a pin of the cell) are left out; kinds filters the signals that count.
QMap<QString, QStringList> cellContents(const QList<RecordedSignal> &log, const QList<QByteArray> &kinds,
                                       QSet<QString> *viaMasters = nullptr);

// The signals that carry a cell's geometry and placements.
const QList<QByteArray> &geometrySignals();

// Lines of a that are not in b (both sorted), as a multiset difference.
QStringList missingFrom(const QStringList &a, const QStringList &b);
// The lines in which two cell maps differ, "-" for a only, "+" for b only, per cell.
QStringList contentDifferences(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b);

} // namespace linktest
