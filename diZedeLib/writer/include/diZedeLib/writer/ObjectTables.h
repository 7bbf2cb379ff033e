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
QByteArray buildNameTable(const QList<quint32> &entries);
QByteArray buildBoundaryTable(const QList<QList<ObjPoint>> &polygons, const QList<ObjBox> &boxes);

} // namespace oa
