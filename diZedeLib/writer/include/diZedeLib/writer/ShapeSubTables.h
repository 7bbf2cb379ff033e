// Sub-tables nested in the Shape block: point lists, paths, texts, arcs and donuts.
#pragma once

#include <diZedeLib/writer/ByteWriter.h>
#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/WriteRecords.h>

#include <QList>

namespace oa {

struct PathRow {
    QList<ObjPoint> points;
    qint32 width = 0;
    quint8 pathStyle = 0;
    qint32 beginExt = 0;
    qint32 endExt = 0;
};

// The text itself lives in the string table; rows refer to it by offset.
struct TextRow {
    QString text;
    ObjPoint origin;
    qint32 height = 0;
    quint8 alignment = 0;
    Orientation orientation = Orientation::R0;
    quint8 font = 3;
    quint8 mode = 6;
};

// Every builder answers its block as it must stand at `phase` (position mod 8, 0 or 4) inside the
// enclosing block: geometry, path, text and donut blocks stand after one spare zero word (at
// either phase, as in real files), arc blocks start at once with an internal alignment.
QByteArray buildGeomSubTable(const QList<QList<ObjPoint>> &pointLists, quint32 phase);
QByteArray buildPathSubTable(const QList<PathRow> &rows, quint32 phase);
// textOffsets: one string-table offset per row (a missing one counts as 0).
QByteArray buildTextSubTable(const QList<TextRow> &rows, const QList<quint64> &textOffsets, quint32 phase);
QByteArray buildArcSubTable(const QList<double> &starts, const QList<double> &stops, quint32 phase);
QByteArray buildDonutSubTable(const QList<ObjPoint> &centres, const QList<quint32> &holes,
                              const QList<quint32> &radii, quint32 phase);

// The same blocks written at the end of w, each standing where w is (its phase taken from there).
void writeGeomSubTable(ByteWriter &w, const PointListRefs &pointLists);
void writePathSubTable(ByteWriter &w, const QList<PathRow> &rows);
void writeTextSubTable(ByteWriter &w, const QList<TextRow> &rows, const QList<quint64> &textOffsets);
void writeArcSubTable(ByteWriter &w, const QList<double> &starts, const QList<double> &stops);
void writeDonutSubTable(ByteWriter &w, const QList<ObjPoint> &centres, const QList<quint32> &holes,
                        const QList<quint32> &radii);

void writeTextModeColumn(ByteWriter &w, const QList<quint8> &modes);

} // namespace oa
