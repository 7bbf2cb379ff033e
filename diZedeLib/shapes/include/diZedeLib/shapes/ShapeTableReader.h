// The shape step: layer-purpose headers, layer headers and Shape-table rows into plain records.
#pragma once

#include <diZedeLib/ByteView.h>
#include <diZedeLib/DataTableMap.h>
#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TableView.h>
#include <diZedeLib/shapes/PackedInt.h>
#include <diZedeLib/shapes/ShapeGeometry.h>
#include <diZedeLib/shapes/ShapeRecord.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace oa {

// dataIDs of the header tables when the map does not name them, and the most rows decoded.
constexpr quint64 kLppHeaderFallbackId = 0x10d;
constexpr quint64 kLayerHeaderFallbackId = 0x10e;

// One layer-purpose header entry as read.
struct LppEntry {
    qint32 layerValue = 0;  // 0 none, else layer + 1
    qint32 purpose = 0;
    qint32 purposeValue = 0;
    qint32 layerHeaderIndex = -1;
    bool valid = false;
    bool reservedPurpose = false;
};

// A point list the calibration decoded at the base it chose, kept for its row to take.
struct CalibratedPoints {
    qint64 row = 0;
    qint64 g = 0;
    Box box;
    bool exact = false; // else a tolerant match only
    PointList points;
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
    std::vector<CalibratedPoints> calibrated; // in row order
    size_t nextCalibrated = 0;
    ListStarts scanStarts; // from arraysEnd, read as far as a scan has gone
};

// Per-table facts that every row needs, worked out once per table.
struct TableRowCache {
    bool valid = false;
    qint64 rows = 0;
    QList<quint8> kinds;         // 0xFF = no kind
    qint64 flags = -1;           // the flag-word column, -1 when the table has none
    quint64 flagsSize = 0;       // its stored size, 0 when none is stored
    qint64 links = -1;           // the association column, -1 when the table has none
    quint64 linksSize = 0;       // its stored size, 0 when none is stored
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
// Where the arc sub-table keeps its angle columns and the donut sub-table its centre, hole and radius
// columns, from their directories and as guessed from their regions: found once per Shape table (a
// table of many arcs read its sub-table's directory again for every row).
struct CurveColumns {
    bool valid = false;
    qint64 start = -1; // the Shape table they belong to
    qint64 arcStarts = -1, arcStops = -1, arcGuessStarts = -1, arcGuessStops = -1;
    std::optional<std::array<qint64, 3>> donutColumns, donutGuess; // relative to the donut region
};

// One of the path sub-table's per-row columns, read by element as its rows ask.
struct RowAttributeColumn {
    ColumnRun run;
    bool loose = false; // found by the loose reader: its values are one too large (0 stays 0)
    qint64 size() const { return run.size(); }
    qint32 at(const ByteView &file, qint64 i) const
    {
        const qint32 v = run.at(file, i);
        return loose && v != 0 ? qint32(quint32(v) - 1) : v;
    }
};

struct PathCache {
    bool valid = false;
    qint64 start = -1;
    RowAttributeColumn widths, beginExts, endExts;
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

// A table kept in a member column of another. The shape decoders count its columns from the
// column's stored position (origin): a member's base is origin plus its stored offset, 8 bytes before
// the member's column when a spare word precedes the nested table, as in real files.
struct NestedTable {
    qint64 origin = -1;
    TableView table;
    // The member's base, -1 when the member is absent.
    qint64 base(quint64 member) const
    {
        const qint64 stored = table.directory().offset(member);
        return stored < 0 ? -1 : addOffset(origin, stored);
    }
};

// The text sub-table's columns.
struct TextCache {
    bool valid = false;
    qint64 start = -1, end = -1;
    std::optional<NestedTable> sub;
    ColumnRun textRefs, heights; // read by element as the text rows ask
    bool heightsMinusOne = false; // the heights column was read by a reader that subtracts one
    qint64 flagsBase = -1, alignmentBase = -1, orientationBase = -1, fontBase = -1, positionBase = -1;
};

// One column of a text display sub-table: its elements from data on, width bytes each (8 for the
// origins), up to end.
struct DisplayColumn {
    qint64 data = -1, end = -1;
    int width = 0;
};

// The columns of one text display sub-table (kinds 11..15), found once per sub-table.
struct DisplayCache {
    qint64 start = -1, end = -1;
    bool valid = false;
    DisplayColumn flags, origins, alignments, orientations, fonts, formats, heights, objects, objectTypes,
        attributes;
};

// One reader per shape decode. Not thread-safe; its results are meant to be moved out.
class ShapeTableReader {
public:
    // Reads the three tables of the image. Never throws: what a damaged table does not hold is
    // left out.
    void decodeShapes(const QByteArray &image, bool swapped, const QHash<quint64, quint32> &dataTblMap,
                      const QList<FileTocEntry> &toc, const StringIndex &stringTable);

    // The points of row of the linear sub-table memberCode of another table of image (a boundary
    // table), decoded as a path is; empty for an inverted box. Needs no shape decode first.
    QList<Point> decodeBoundaryPoints(const QByteArray &image, bool swapped, const TableView &table,
                                      quint64 memberCode, qint32 row, const Box &box);

    QList<ShapeRecord> shapes;
    QList<LppRow> lppRows;
    QList<LayerHeaderRow> layerHeaderRows;

private:
    // The table kept in a member column of table, probed for from the column's stored position (a
    // spare word may come first) up to end.
    std::optional<NestedTable> nestedTable(const TableView &table, quint64 member, qint64 end) const;

    // Starts reading image (caches of another image are dropped).
    void attach(const QByteArray &image, bool swapped);
    std::optional<TableView> findTable(const TocCodes &codes, const QList<FileTocEntry> &toc, DesignCode code,
                                       quint64 fallbackId, bool skipOccData) const;
    void decodeLayerHeaders(const TableView &table);
    void decodeLppHeaders(const TableView &table);
    void decodeShapeRows(const TableView &table);
    std::optional<ShapeRecord> decodeShapeRow(const TableView &table, qint64 row, quint8 kind);
    // Row row decoded, its layer resolved, unless it is left out (every check but text repeats).
    std::optional<ShapeRecord> keptShapeRow(const TableView &table, qint64 row, quint8 kind,
                                            const QList<qint32> &lppRef);
    ShapeRecord decodeTextShape(const TableView &table, qint64 row, quint8 kind, const Box &rowBox);
    ShapeRecord decodeLinearRow(const TableView &table, qint64 row, quint8 kind, const Box &rowBox);
    QList<qint32> readLppRefs(const TableView &table) const;

    // Per-row columns of a table holding shapes (a Shape table or a boundary table).
    TableRowCache &rowCache(const TableView &table);
    QList<quint8> readKinds(const TableView &table, qint64 rows) const;
    Box readRowBox(const TableView &table, qint64 row);
    // 1-based geometry row of table row (0 none); row + 1 when the table has no index column.
    qint32 geometryIndex(const TableView &table, qint64 row);
    std::pair<quint8, qint32> association(const TableView &table, qint64 row);
    void resolveLayer(qint64 row, const QList<qint32> &lppRef, ShapeRecord &record, bool &resolved) const;
    qint32 resolvedLayerValue(const LppEntry &entry) const;

    // The string at offset, else at offset - 1 (offset != 0), else empty.
    QString lookupString(quint64 offset) const;
    const StringEntry *findString(quint64 offset) const;

    // Lines, paths and polygons.
    ShapeRecord decodeLinearShape(quint64 member, const TableView &table, quint8 kind, qint64 row,
                                  const Box &rowBox);
    GeometrySubTableIndex &geometryIndexFor(const TableView &table, quint64 member);
    bool readGeometryIndexArrays(qint64 start, qint64 end, qint64 rows, GeometrySubTableIndex &index) const;
    void calibrateGeometryBase(GeometrySubTableIndex &index, quint8 kind, const TableView &table);
    // The points of geometry row g (of table row row) into out; false (out empty) when none match rowBox.
    bool geometryPoints(GeometrySubTableIndex &index, qint64 row, qint64 g, const Box &rowBox, bool tolerant,
                        PointList &out) const;
    QList<Point> linearFallback(quint64 member, const TableView &table, quint8 kind, const Box &rowBox) const;
    // What the search for points without a geometry index needs of a sub-table: the same for every
    // row, so worked out once per sub-table.
    struct FallbackSubTable {
        qint64 subStart = -1, subEnd = -1;
        qint64 origin = 0;         // where the candidate offsets count from
        QList<quint32> candidates; // largest first
        std::vector<ListStart> candidateStarts; // the candidates' list starts, in their order
        std::vector<ListStart> originStarts;    // every fourth byte from the origin on
        // Where the search stops trying every fourth byte from the origin.
        qint64 originScanEnd() const { return qMin(subEnd, origin + 512); }
    };
    const FallbackSubTable &fallbackSubTable(quint64 member, const TableView &table) const;

    // Paths, path segments, arcs and donuts.
    void decodePathAttributes(ShapeRecord &record, const TableView &table, qint64 row);
    void loadPathSubTable(const TableView &table);
    RowAttributeColumn rowAttributeColumn(const NestedTable &sub, qint64 subEnd, quint64 member) const;
    // A path segment from its sub-table row and style; false when the file holds neither.
    bool decodePathSeg(ShapeRecord &record, const TableView &table, qint64 row);
    void decodeSegStyles(const TableView &table);
    void loadPathSegSubTable(qint64 subStart, qint64 subEnd, PathSegCache &cache);
    // A donut's outline (outer circle, then the hole) from its sub-table; none when it holds none.
    void decodeDonut(ShapeRecord &record, const TableView &table, qint64 row);
    const CurveColumns &curveColumns(const TableView &table);
    bool readArcAngles(const TableView &table, qint64 row, double &start, double &end);
    bool readDonut(ShapeRecord &record, qint64 regionStart, qint64 tableEnd, qint64 g, qint64 centre, qint64 holes,
                   qint64 outers) const;

    // Texts.
    ShapeRecord decodeTextRow(qint64 subStart, qint64 subEnd, qint64 row, const TableView &table, const Box &rowBox);
    void readTextColumns(TextFields &fields, qint64 e, qint64 subEnd, bool &positionFound) const;
    bool locateIntColumn(quint64 member, ColumnRun &out) const;
    void loadTextSubTable(qint64 subStart, qint64 subEnd);
    // Text displays: where they stand, how they are drawn and what they show.
    ShapeRecord decodeTextDisplay(const TableView &table, qint64 row, quint8 kind, const Box &rowBox);
    const DisplayCache &displayColumns(const TableView &table, quint8 kind);
    DisplayColumn displayColumn(const NestedTable &sub, qint64 subEnd, quint64 member, bool sized) const;

    // Where the two text sub-tables of the Shape table lie, looked up once rather than per text row.
    struct SubTableBounds {
        bool present = false;
        qint64 start = 0, end = 0;
    };
    SubTableBounds subTableBounds(const TableView &table, quint64 member) const;

    QByteArray m_image;
    ByteView m_file;
    SubTableBounds m_plainTexts, m_evalTexts;
    // Probes the byte-wise searches for point lists may still make in this decode: a damaged table
    // sends every row into the search, and the budget keeps that linear in the file.
    mutable qint64 m_searchBudget = 200'000;
    StringIndex m_strings;               // the string table's texts by offset
    QList<LppEntry> m_lppEntries;
    QList<qint32> m_layerColumn, m_maskColumn;
    std::map<std::pair<qint64, quint64>, GeometrySubTableIndex> m_geometryIndexCache;
    mutable std::map<std::pair<qint64, quint64>, FallbackSubTable> m_fallbackCache;
    // Node-based so that the last one used can be kept by pointer: rows ask for it many times each.
    std::map<qint64, TableRowCache> m_rowCaches;
    TableRowCache *m_lastRowCache = nullptr;
    qint64 m_lastRowCacheStart = -1;
    PathCache m_pathCache;
    CurveColumns m_curveColumns;
    PathSegCache m_pathSegCaches[2]; // along an axis, diagonal
    QList<SegStyle> m_segStyles;
    TextCache m_textCache;
    DisplayCache m_displayCaches[5]; // kinds 11..15
    TextFieldsPool m_textFields; // the texts of one Shape table share few allocations
};

// The estimated extent of a record's text from its origin, height, alignment and orientation.
Box textBoxEstimate(const ShapeRecord &record);

} // namespace oa
