// Builders of the technology file's object tables: Layer, Purpose and ViaDef, laid out as real
// files lay them out (every column starts with its array marker or its nested table).
#pragma once

#include <diZedeLib/writer/TechWriter.h>

#include <QByteArray>
#include <QList>

namespace oa {

// nameRefs: per row, the string offset of its name + 1.
QByteArray buildTechLayerTable(const QList<WriteTechLayer> &layers, const QList<quint32> &nameRefs);
QByteArray buildTechPurposeTable(const QList<WriteTechPurpose> &purposes, const QList<quint32> &nameRefs);
// layerRows: per definition, the 1-based Layer rows of its two layers, 0 for none.
QByteArray buildTechViaDefTable(const QList<WriteViaDef> &defs, const QList<quint32> &nameRefs,
                                const QList<quint32> &layer1Rows, const QList<quint32> &layer2Rows);

} // namespace oa
