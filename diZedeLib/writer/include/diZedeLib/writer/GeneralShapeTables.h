// The general shape builder: any figure kinds, net and pin links, any number of layer-purpose pairs.
#pragma once

#include <diZedeLib/writer/ColumnBlock.h>
#include <diZedeLib/writer/ShapeTables.h>

#include <QString>

namespace oa {

using GeneralShapeTables = ShapeTables;

// Layer in the high 32 bits, purpose in the low 32 bits.
inline quint64 packLayerPurposeKey(qint32 layer, qint32 purpose)
{
    return (quint64(quint32(layer)) << 32) | quint32(purpose);
}

// Builds the three shape sections. textOffsets holds the string-table offset of each text and
// evaluated text, in figure order. Never throws: false with errorText for a figure kind above 9,
// a path or polygon with fewer than 2 points, or a text without its offset; out is then unchanged.
bool buildGeneralShapeTables(const QList<WriteShapeRecord> &figures, const QList<quint64> &textOffsets,
                             GeneralShapeTables &out, QString &errorText);

// Receives the three sections in file order: the section id and the routine that writes it.
using ShapeSectionSink = std::function<void(quint64 sectionId, const ColumnEmitter &write)>;
// The same sections handed to sink as they are made, so a file image takes the large Shape block
// without a copy. Nothing reaches sink when the figures are refused.
bool writeGeneralShapeTables(const QList<WriteShapeRecord> &figures, const QList<quint64> &textOffsets,
                             const ShapeSectionSink &sink, QString &errorText);

} // namespace oa
