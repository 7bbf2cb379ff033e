// Entry of the shape step for the reader handle: image and parsed sections in, three lists out.
#pragma once

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QHash>
#include <QList>

namespace oa {

struct ShapeDecodeResult {
    QList<ShapeRecord> shapes;
    QList<LppRow> lppRows;
    QList<LayerHeaderRow> layerHeaderRows;
};

// Decodes the layer header, layer-purpose header and Shape tables of a design file image.
// dataTblMap: dataID -> object type code; toc: absolute offsets; strings: the string table.
// out is replaced only when the step completes; an OaError (a read past the image that no check
// guards) leaves it untouched and reaches the caller.
void decodeShapes(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                  const QList<FileTocEntry> &toc, const StringIndex &strings, ShapeDecodeResult &out);

} // namespace oa
