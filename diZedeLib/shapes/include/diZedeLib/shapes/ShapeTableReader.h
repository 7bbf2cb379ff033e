// The shape step: layer-purpose headers, layer headers and Shape-table rows into plain records.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TableBlock.h>
#include <diZedeLib/shapes/PackedInt.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <utility>

namespace oa {

// Object type codes and members of the three tables.
constexpr quint32 kLppHeaderTypeCode = 24;
constexpr quint32 kLayerHeaderTypeCode = 25;
constexpr quint64 kLppHeaderFallbackId = 0x10d;
constexpr quint64 kLayerHeaderFallbackId = 0x10e;
constexpr quint32 kSegStyleTypeCode = 65;
constexpr quint64 kPathSegSubTable = 0x315;         // segments along an axis
constexpr quint64 kDiagonalPathSegSubTable = 0x316; // segments at 45 degrees

// One layer-purpose header entry as read.
struct LppEntry {
    qint32 layerValue = 0;  // 0 none, else layer + 1
    qint32 purpose = 0;
    qint32 purposeValue = 0;
    qint32 layerHeaderIndex = -1;
    bool valid = false;
    bool reservedPurpose = false;
};

// Where a geometry sub-table keeps its per-row point-data offsets and point counts.
struct GeometrySubTableIndex {
    bool present = false;
    QList<quint32> dataOffsets;
    QList<quint32> packedCounts; // count << 2 | verticalFirst << 1 | orthogonal; 0 = no data
    qint64 regionStart = 0;
    qint64 arraysEnd = 0;
    qint64 regionEnd = 0;
    qint64 dataBase = 0;
    bool dataBaseKnown = false;
};

// Per-table facts that every row needs, worked out once per table.
struct TableRowCache {
    bool valid = false;
    qint64 rows = 0;
    QList<quint8> kinds;         // 0xFF = no kind
    qint64 boxBase = -1;         // first row box, -1 without a box column
    qint64 indexColumn = -1;     // offset of the geometry-index column, -1 when the table has none
    qint64 indexBase = -1;       // direct geometry-index array elements, -1 when not found
    int indexWidth = 0;
    QList<qint32> indexLoose;    // geometry indexes read loosely, when the direct array is absent
    bool indexLooseRead = false;
    QList<qint32> assocValues;   // association column, minus one (0 kept)
    bool assocRead = false;
};

// The path sub-table's attribute columns.
struct PathCache {
    bool valid = false;
    qint64 start = -1;
    QList<qint32> widths, beginExts, endExts;
    qint64 styleBase = -1, styleEnd = -1;
};

// One row of the segment style table: what a path segment's ends look like.
struct SegStyle {
    qint32 width = 0;
    quint32 beginStyle = 0; // 0 truncate, 1 extend, 2 variable, 3 chamfer, 4 custom
    quint32 endStyle = 0;
    qint32 beginExt = 0; // used by the variable and custom styles
    qint32 endExt = 0;
};

// A path-segment sub-table's columns: per segment row a style reference and a direction; the
// diagonal sub-table also keeps each begin point and the run along each axis (plus one).
struct PathSegCache {
    bool valid = false;
    qint64 start = -1;
    QList<quint32> styleRefs; // 1-based segment style row, 0 none
    QList<quint8> directions; // multiples of 45 degrees counter-clockwise from +x
    QList<Point> begins;
    QList<quint32> runs;
};

// The text sub-table's columns.
struct TextCache {
    bool valid = false;
    qint64 start = -1, end = -1;
    TableColumnMap layout;
    QList<qint32> textRefs, heights;
    bool heightsMinusOne = false; // the heights column was read by a reader that subtracts one
    qint64 flagsBase = -1, alignmentBase = -1, orientationBase = -1, fontBase = -1, positionBase = -1;
};

// One reader per shape decode. Not thread-safe; its results are meant to be moved out.
class ShapeTableReader {
public:
    // Reads the three tables of the image. Throws OaError only for a read past the image that no
    // check guards; the lists then hold what was decoded so far.
    void decodeShapes(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                      const QList<FileTocEntry> &toc, const QList<StringEntry> &stringTable);

    // The points of row of the linear sub-table memberCode of another table (a boundary table),
    // decoded as a path; empty for an inverted box. Call after decodeShapes.
    QList<Point> decodeBoundaryPoints(qint64 tableStart, quint64 memberCode, const TableColumnMap &tableLayout,
                                      qint32 row, const Box &box);

    // The string at offset, else at offset - 1 (offset != 0), else empty.
    QString lookupString(quint64 offset) const;
    // 1-based geometry row of table row (0 none); row + 1 when the table has no index column.
    qint32 geometryIndex(const TableColumnMap &tableLayout, qint64 tableStart, qint64 row);
    // A tolerant read of a block or sub-table directory; offsets as stored. False when none fits.
    bool probeTableLayout(qint64 blockStart, qint64 blockEnd, TableColumnMap &layout);

    // Geometry of one row; tableEnd bounds the table block.
    ShapeRecord decodeLinearShape(quint64 member, qint64 tableStart, const TableColumnMap &map, quint8 kind,
                                  qint64 row, qint32 kindOrdinal, const Box &rowBox);
    void decodePathAttributes(ShapeRecord &record, qint64 tableStart, const TableColumnMap &map, qint64 row);
    // A path segment from its sub-table row and style; false when the file holds neither.
    bool decodePathSeg(ShapeRecord &record, qint64 tableStart, const TableColumnMap &map, qint64 row);
    void decodeCurvedShape(ShapeRecord &record, const TableColumnMap &map, qint64 tableStart, qint64 tableEnd,
                           qint64 row);
    bool readArcAngles(const TableColumnMap &map, qint64 tableStart, qint64 tableEnd, qint64 row, double &start,
                       double &end);
    ShapeRecord decodeTextRow(qint64 subStart, qint64 subEnd, qint64 row, qint64 tableStart,
                              const TableColumnMap &tableLayout, const Box &rowBox);

    // Index arrays of a linear sub-table (cached per table and member).
    GeometrySubTableIndex &geometryIndexFor(qint64 tableStart, const TableColumnMap &map, quint64 member);
    bool readGeometryIndexArrays(qint64 start, qint64 end, qint64 rows, GeometrySubTableIndex &index) const;
    QList<Point> geometryPoints(GeometrySubTableIndex &index, qint64 g, const Box &rowBox, bool tolerant) const;

    QList<ShapeRecord> shapes;
    QList<LppRow> lppRows;
    QList<LayerHeaderRow> layerHeaderRows;

private:
    struct Block {
        qint64 start = -1, end = -1;
        TableColumnMap layout;
        qint64 rows = 0;
    };

    bool findBlock(const QHash<quint64, quint32> &map, const QList<FileTocEntry> &toc, quint32 typeCode,
                   quint64 fallbackId, bool skipOccData, Block &block);
    qint64 rowCount(qint64 blockStart, const TableColumnMap &layout);
    void decodeLayerHeaders(const Block &block);
    void decodeLppHeaders(const Block &block);
    void decodeShapeRows(const Block &block);
    bool readTableLayoutAt(qint64 blockStart, qint64 c, qint64 blockEnd, TableColumnMap &layout);
    QList<qint32> readLppRefs(const Block &block) const;
    TableRowCache &rowCache(qint64 tableStart, const TableColumnMap &map);
    QList<quint8> readKinds(qint64 tableStart, const TableColumnMap &map, qint64 rows) const;
    Box readRowBox(qint64 tableStart, const TableColumnMap &map, qint64 row);
    std::pair<quint8, qint32> association(const TableColumnMap &map, qint64 tableStart, qint64 tableEnd,
                                          qint64 row);
    void resolveLayer(qint64 row, const QList<qint32> &lppRef, ShapeRecord &record, bool &resolved) const;
    qint32 resolvedLayerValue(const LppEntry &entry) const;
    const StringEntry *findString(quint64 offset) const;

    void calibrateGeometryBase(GeometrySubTableIndex &index, quint8 kind, qint64 tableStart,
                               const TableColumnMap &map);
    QList<Point> linearFallback(quint64 member, qint64 tableStart, const TableColumnMap &map, quint8 kind,
                                qint32 kindOrdinal, const Box &rowBox) const;
    QList<qint32> readRowAttributeColumn(const TableColumnMap &sub, qint64 subStart, qint64 subEnd,
                                         quint64 member) const;
    bool readIntColumn(quint64 member, QList<qint32> &out) const;
    void loadTextSubTable(qint64 subStart, qint64 subEnd);
    void decodeSegStyles(const Block &block);
    void loadPathSegSubTable(qint64 subStart, qint64 subEnd, PathSegCache &cache);

    QByteArray m_image;
    // Probes the byte-wise searches for point lists may still make in this decode: a damaged table
    // sends every row into the search, and the budget keeps that linear in the file.
    mutable qint64 m_searchBudget = 200'000;
    ByteReader m_cursor;
    QList<StringEntry> m_strings;        // the string table in offset order
    mutable qsizetype m_stringHint = 0;  // where the next lookup looks first
    QList<LppEntry> m_lppEntries;
    QList<qint32> m_layerColumn, m_maskColumn;
    std::map<std::pair<qint64, quint64>, GeometrySubTableIndex> m_geometryIndexCache;
    // Node-based so that the last one used can be kept by pointer: rows ask for it many times each.
    std::map<qint64, TableRowCache> m_rowCaches;
    TableRowCache *m_lastRowCache = nullptr;
    qint64 m_lastRowCacheStart = -1;
    PathCache m_pathCache;
    PathSegCache m_pathSegCaches[2]; // along an axis, diagonal
    QList<SegStyle> m_segStyles;
    TextCache m_textCache;
};

// The name of a text font code: "euroStyle", "gothic", ... "milSpec", else "unknown".
QString textFontName(quint32 code);
// The estimated extent of a record's text from its origin, height, alignment and orientation.
Box textBoxEstimate(const ShapeRecord &record);

} // namespace oa
