// Builders of the design file's object tables besides the shape sections: connectivity, instances,
// properties, names and PR boundaries.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QByteArray>
#include <QList>

namespace oa {

// Connectivity. Name references: -1 unnamed, else the name-table value (2 x row).
QByteArray buildNetTable(const QList<WriteNetRecord> &nets, const QList<qint32> &nameRefs,
                         QList<qint32> firstTerms, QList<qint32> firstInstTerms);
QByteArray buildGlobalMemTable(const QList<quint32> &globalNets);
QByteArray buildTermTable(const QList<WriteTermRecord> &terms, const QList<qint32> &nameRefs);
// Each record is linked to the latest earlier record on the same net, so every record is reachable
// from the net's first one.
QByteArray buildInstTermTable(const QList<WriteInstTermRecord> &instTerms);
// Pin name references: the string offset of the pin's name, 0 when unnamed.
QByteArray buildPinTable(const QList<WritePinRecord> &pins, const QList<qint32> &nameRefs);

// Instances. The header names each master's library, cell and view by name-table row.
QByteArray buildInstHeaderTable(const QList<quint64> &libRows, const QList<quint64> &cellRows,
                                const QList<quint64> &viewRows);
QByteArray buildInstTable(const QList<WriteInstRecord> &instances, const QList<quint32> &masterIndex,
                          const QList<qint32> &nameRows, const QList<quint32> &vectorDefIndex);
QByteArray buildVectorInstDefTable(const QList<quint32> &names, const QList<quint32> &starts,
                                   const QList<quint32> &stops);

// Properties, names, boundaries.
QByteArray buildPropTable(const QList<WritePropRecord> &props, const QList<quint32> &nameOffsets,
                          const QList<quint32> &stringOffsets);
// The values of one type (a property value type: 0 int, 2 float, 4 string and enum, 6 double, 8
// boolean) of the records members names, as a value sub-table standing at phase (mod 8); string
// values are given as string offsets per record.
QByteArray buildValueSubTable(quint8 type, const QList<WritePropRecord> &props, const QList<quint32> &members,
                              const QList<quint32> &stringOffsets, quint32 phase);
// Parameter rows of instance headers: each header's values as a parameterised master's variant
// keeps them. owners: per row, the 0-based instance-header row; offsets as for buildPropTable.
QByteArray buildDesignParamTable(const QList<WriteParamRecord> &params, const QList<quint32> &owners,
                                 const QList<quint32> &nameOffsets, const QList<quint32> &stringOffsets);
QByteArray buildNameTable(const QList<quint32> &entries);
QByteArray buildBoundaryTable(const QList<QList<ObjPoint>> &polygons, const QList<ObjBox> &boxes);

} // namespace oa
