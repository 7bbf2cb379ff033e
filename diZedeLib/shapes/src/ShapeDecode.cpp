// Runs one ShapeTableReader and hands its lists over.
#include <diZedeLib/shapes/ShapeDecode.h>
#include <diZedeLib/shapes/ShapeTableReader.h>

namespace oa {

// Decodes through a fresh reader, then moves its shapes, lppRows and layerHeaderRows into out; no
// other field of out is set here.
void decodeShapes(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                  const QList<FileTocEntry> &toc, const StringIndex &strings, ShapeDecodeResult &out)
{
    ShapeTableReader reader;
    reader.decodeShapes(image, swapped, dataTblMap, toc, strings);
    // Moving is enough because the reader is discarded when this function returns.
    out.shapes = std::move(reader.shapes);
    out.lppRows = std::move(reader.lppRows);
    out.layerHeaderRows = std::move(reader.layerHeaderRows);
}

} // namespace oa
