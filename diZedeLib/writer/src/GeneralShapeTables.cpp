// The general shape builder: any figure kinds, net and pin links, any number of layer-purpose pairs.
#include <diZedeLib/writer/GeneralShapeTables.h>

#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/writer/ShapeColumns.h>
#include <diZedeLib/writer/ShapeSubTables.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <diZedeLib/LargePages.h>

#include <QHash>

#include <algorithm>
#include <array>

namespace oa {

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// Everything the three sections are made of, gathered in one pass over the figures. The rows'
// boxes are not kept: the box column works them out again as it is written.
struct ShapeWork {
    explicit ShapeWork(const QList<WriteShapeRecord> &all) : figures(all) {}

    const QList<WriteShapeRecord> &figures;
    qsizetype pointCount = 0;
    QList<MultiLppRow> pairs;
    bool hasLinks = false;
    QList<quint16> codes; // the row's code: the figure's kind as files store it, with its link kind
    QList<quint32> subIndex, lppIndex;
    QList<quint32> linkValue;
    PointListRefs lines, polygons; // the figures' own lists
    QList<PathRow> paths;
    QList<TextRow> texts;
    QList<quint64> textRefs;
    QList<double> arcStarts, arcStops;
    QList<ObjPoint> donutCentres;
    QList<quint32> donutRadii, donutHoles;

    bool anySubTable() const
    {
        return !lines.isEmpty() || !paths.isEmpty() || !polygons.isEmpty() || !texts.isEmpty() || !arcStarts.isEmpty()
               || !donutCentres.isEmpty();
    }
};

// What one pass tells before anything is written: how many figures of each kind (so each list is
// filled without regrowing) and whether any is linked to a net or pin.
struct FigureCensus {
    std::array<qsizetype, 16> perKind{};
    bool hasLinks = false;
    qsizetype points = 0;
};

bool takeCensus(const QList<WriteShapeRecord> &figures, const QList<quint64> &textOffsets, FigureCensus &census,
                QString &errorText)
{
    for (const WriteShapeRecord &f : figures) {
        if (!isWritableShapeKind(f.kind)) {
            errorText = QStringLiteral("unknown figure kind %1").arg(code(f.kind));
            return false;
        }
        if ((f.kind == ShapeKind::Path || f.kind == ShapeKind::Polygon) && f.points.size() < 2) {
            errorText = QStringLiteral("path/polygon shape needs >= 2 points");
            return false;
        }
        ++census.perKind[code(f.kind)];
        census.points += f.points.size();
        census.hasLinks = census.hasLinks || f.net >= 0 || f.pin >= 0;
    }
    const qsizetype textCount = census.perKind[code(ShapeKind::Text)] + census.perKind[code(ShapeKind::EvalText)];
    if (textOffsets.size() < textCount) {
        errorText = QStringLiteral("text string offsets missing (%1 texts, %2 offsets)").arg(textCount).arg(textOffsets.size());
        return false;
    }
    return true;
}

// Each row's box, as the figure's pair counts it.
void writeFigureBoxes(ByteWriter &w, const QList<WriteShapeRecord> &figures)
{
    w.reserve(w.size() + 16 * figures.size());
    for (const WriteShapeRecord &f : figures)
        writeBoxWords(w, figureExtent(f));
}

void addDonut(ShapeWork &work, const WriteShapeRecord &f)
{
    const ObjBox &b = f.box;
    ObjPoint centre = f.donutCenter;
    if (centre == ObjPoint{})
        centre = {qint32((qint64(b.x1) + b.x2) / 2), qint32((qint64(b.y1) + b.y2) / 2)};
    qint64 radius = f.donutRadius >= 1 ? f.donutRadius : (qint64(b.x2) - b.x1) / 2;
    qint64 hole = std::max<qint64>(f.donutHoleRadius, 0);
    if (hole >= radius)
        hole = radius <= 1 ? 0 : radius - 1;
    work.donutCentres.append(centre);
    work.donutRadii.append(quint32(std::max<qint64>(radius, 0)));
    work.donutHoles.append(quint32(hole));
}

// The figure's entry in its sub-table; answers the 1-based position there, or 0 for a kind without one.
quint32 addFigure(ShapeWork &work, const WriteShapeRecord &f, const QList<quint64> &textOffsets)
{
    switch (f.kind) {
    case ShapeKind::Path:
        work.paths.append(PathRow{f.points, f.width, f.pathStyle, f.beginExt, f.endExt});
        return quint32(work.paths.size());
    case ShapeKind::Polygon:
        work.polygons.append(&f.points);
        return quint32(work.polygons.size());
    case ShapeKind::Line: {
        // A one-point list would make the reader reject the line sub-table's whole index; the
        // row's box already is that point.
        static const QList<ObjPoint> none;
        work.lines.append(f.points.size() == 1 ? &none : &f.points);
        return quint32(work.lines.size());
    }
    case ShapeKind::Text:
    case ShapeKind::EvalText:
        work.textRefs.append(textOffsets[work.texts.size()]);
        work.texts.append(TextRow{f.text, f.origin, f.height, f.alignment, f.orientation, f.font, 6});
        return quint32(work.texts.size());
    case ShapeKind::Arc:
        work.arcStarts.append(f.arcStart);
        work.arcStops.append(f.arcStop == f.arcStart ? f.arcStart + kQuarterTurn : f.arcStop);
        return quint32(work.arcStarts.size());
    case ShapeKind::Donut:
        addDonut(work, f);
        return quint32(work.donutCentres.size());
    case ShapeKind::Dot:
    case ShapeKind::Ellipse:
    case ShapeKind::Rect: return 0; // the row's box is all of it
    case ShapeKind::PathSeg: // never written (a path is), nor are displays
    case ShapeKind::PropDisplay:
    case ShapeKind::AttrDisplay:
    case ShapeKind::TextOverride:
    case ShapeKind::InstPropDisplay:
    case ShapeKind::InstAttrDisplay: return 0;
    }
    return 0;
}

template <typename T>
void sizeForFilling(QList<T> &list, qsizetype n)
{
    list.reserve(n);
    adviseLargePages(list.data(), qsizetype(sizeof(T)) * n);
    prefaultPages(list.data(), qsizetype(sizeof(T)) * n);
    list.resize(n);
}

// The pair of each figure: cells draw on a handful of pairs, found by a short scan; the hash
// takes over past that.
class PairFinder {
public:
    // The pair's position, or -1 when the key is new (then added at `next`).
    qsizetype find(quint64 key, qsizetype next)
    {
        if (m_keys.size() <= kScanned) {
            for (qsizetype i = 0; i < m_keys.size(); ++i)
                if (m_keys[i] == key)
                    return i;
        } else if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
            return *it;
        }
        m_keys.append(key);
        m_index.insert(key, next);
        return -1;
    }

private:
    static constexpr qsizetype kScanned = 16;
    QList<quint64> m_keys;
    QHash<quint64, qsizetype> m_index;
};

ShapeWork gather(const QList<WriteShapeRecord> &figures, const QList<quint64> &textOffsets, const FigureCensus &census)
{
    ShapeWork work(figures);
    const qsizetype s = figures.size();
    const auto &perKind = census.perKind;
    work.hasLinks = census.hasLinks;
    work.pointCount = census.points;
    // Each kind's list is filled once, without regrowing.
    work.polygons.reserve(perKind[code(ShapeKind::Polygon)]);
    work.lines.reserve(perKind[code(ShapeKind::Line)]);
    work.paths.reserve(perKind[code(ShapeKind::Path)]);
    work.texts.reserve(perKind[code(ShapeKind::Text)] + perKind[code(ShapeKind::EvalText)]);
    work.textRefs.reserve(work.texts.capacity());
    work.arcStarts.reserve(perKind[code(ShapeKind::Arc)]);
    work.arcStops.reserve(perKind[code(ShapeKind::Arc)]);
    work.donutCentres.reserve(perKind[code(ShapeKind::Donut)]);
    work.donutRadii.reserve(perKind[code(ShapeKind::Donut)]);
    work.donutHoles.reserve(perKind[code(ShapeKind::Donut)]);
    // The per-figure lists are sized once and filled in place (a million appends cost more than
    // the figures' own work).
    sizeForFilling(work.codes, s);
    sizeForFilling(work.subIndex, s);
    sizeForFilling(work.lppIndex, s);
    sizeForFilling(work.linkValue, work.hasLinks ? s : 0);
    quint16 *code = work.codes.data();
    quint32 *subIndex = work.subIndex.data(), *lppIndex = work.lppIndex.data(), *linkValue = work.linkValue.data();
    PairFinder pairOf;
    // One pass: pairs, their boxes and counts, and the per-figure lists.
    for (qsizetype i = 0; i < s; ++i) {
        const WriteShapeRecord &f = figures[i];
        const ObjBox extent = figureExtent(f);
        qsizetype pairAt = pairOf.find(packLayerPurposeKey(f.layer, f.purpose), work.pairs.size());
        if (pairAt < 0) {
            pairAt = work.pairs.size();
            work.pairs.append(MultiLppRow{f.layer, f.purpose, extent, 0});
        }
        MultiLppRow &pair = work.pairs[pairAt];
        pair.box = uniteBoxes(pair.box, extent);
        ++pair.count;
        subIndex[i] = addFigure(work, f, textOffsets);
        lppIndex[i] = quint32(pairAt) + 1;
        code[i] = oa::code(f.kind);
        if (work.hasLinks) {
            const quint16 linkKind = f.net >= 0 ? 1 : f.pin >= 0 ? 3 : 0;
            code[i] = quint16((oa::code(f.kind) & 0xF) | (linkKind << 5));
            linkValue[i] = f.net >= 0 ? quint32(f.net) + 1 : f.pin >= 0 ? quint32(f.pin) + 1 : 0;
        }
    }
    if (work.pairs.isEmpty())
        work.pairs.append(MultiLppRow{});
    return work;
}

void compactHeaders(const ShapeWork &work, ShapeTables &out)
{
    const quint32 r = quint32(work.pairs.size());
    quint32 headerCount = r;
    quint32 overrideWord = 0;
    if (work.hasLinks && r >= 2) {
        static const quint32 counts[3] = {1, 3, 3};
        static const quint32 overrides[3] = {14, 9, 22};
        headerCount = counts[r - 2];
        overrideWord = overrides[r - 2];
    }
    CompactPairHeader in;
    for (const MultiLppRow &p : work.pairs) {
        in.layerValues.append(quint32(p.layer) + 1);
        in.purposeValues.append(quint32(p.purpose) + 21);
        in.countValues.append(quint32(p.count) + 1);
        in.boxes.append(p.box);
    }
    in.headerCount = headerCount;
    in.overrideWord = overrideWord;
    out.lppHeader = buildCompactLppHeader(in);
    out.layerHeader = buildCompactLayerHeader(in.layerValues, headerCount, overrideWord);
}

void partFormHeaders(const ShapeWork &work, ShapeTables &out)
{
    const quint32 r = quint32(work.pairs.size());
    QList<quint32> layerValues, purposeValues, countValues, layerPositions;
    QList<quint32> distinctLayers, pairsPerLayer;
    QHash<qint32, qsizetype> layerPos;
    for (const MultiLppRow &p : work.pairs) {
        auto it = layerPos.constFind(p.layer);
        if (it == layerPos.constEnd()) {
            it = layerPos.insert(p.layer, distinctLayers.size());
            distinctLayers.append(quint32(p.layer) + 1);
            pairsPerLayer.append(1);
        }
        ++pairsPerLayer[*it];
        layerValues.append(quint32(p.layer) + 1);
        purposeValues.append(quint32(p.purpose) + 21);
        countValues.append(quint32(p.count) + 1);
        layerPositions.append(quint32(*it) + 1);
    }
    const quint64 w2 = elementWidthOf(purposeValues), w3 = elementWidthOf(countValues), w4 = elementWidthOf(layerPositions);
    QList<BlockColumn> lpp;
    lpp << emitterColumn(0x104, [](ByteWriter &w) { w.u32(0xFFFFFFFFu); w.u32(kArrayMarker); });
    lpp << partsColumn(0x300, [&](ByteWriter &w) {
        packUIntRun(w, layerValues, true);
        packUIntRun(w, purposeValues, false);
        packUIntRun(w, countValues, false);
        packUIntRun(w, layerPositions, false);
        w.u32(kArrayMarker);
        for (const MultiLppRow &p : work.pairs)
            writeBoxWords(w, p.box);
    }, {0x301, 0x302, 0x308, 0x309, 0x100}, {w2 * r + 8, w3 * r + 8, w4 * r + 8, 16ull * r + 4, 4});
    lpp << emitterColumn(0x103, [&](ByteWriter &w) { writeHeaderAndTemplateTail(w, r, 0, pairTailBlock()); });
    out.lppHeader = writeColumnBlock(r, lpp, 20, roundCapacity(r), 0, false);

    const quint32 l = quint32(distinctLayers.size());
    const QList<quint32> ones(l, 1);
    const quint64 w5 = elementWidthOf(pairsPerLayer);
    const quint64 small = quint64(l) + 8, boxes = 16ull * l + 4;
    QList<BlockColumn> layer;
    layer << emitterColumn(0x104, [](ByteWriter &w) { w.u32(0xFFFFFFFFu); w.u32(kArrayMarker); });
    layer << partsColumn(0x300, [&](ByteWriter &w) {
        packUIntRun(w, distinctLayers, true);
        for (int i = 0; i < 4; ++i)
            packUIntRun(w, ones, false);
        packUIntRun(w, pairsPerLayer, false);
        for (int i = 0; i < 2; ++i)
            packUIntRun(w, ones, false);
        for (int i = 0; i < 3; ++i)
            writeEmptyBoxRun(w, l);
        w.u32(kArrayMarker);
    }, {0x301, 0x302, 0x303, 0x304, 0x30b, 0x30c, 0x30d, 0x30f, 0x310, 0x311, 0x314},
       {small, small, small, small, w5 * l + 8, small, small, boxes, boxes, boxes, 8});
    layer << emitterColumn(0x100, [](ByteWriter &w) { w.u32(0); });
    layer << emitterColumn(0x103, [&](ByteWriter &w) { writeHeaderAndTemplateTail(w, l, 0, layerTailBlock()); });
    out.layerHeader = writeColumnBlock(l, layer, 29, l, 0, false);
}

// Number of 16-bit code values of the Shape 0x103 member.
quint32 codeValueCount(quint32 s, bool pathsOrTexts)
{
    if (pathsOrTexts && s <= 4)
        return 8;
    if (s <= 2)
        return 6;
    if (s <= 258)
        return ((s - 3) & ~3u) + 10;
    quint32 n = ((s + 1) & ~1u) + 6;
    const quint32 bits = (s + 1) & 6u;
    return bits == 2 || bits == 4 ? n - 2 : n;
}

quint32 codeFirstWord(const ShapeWork &work, quint32 s)
{
    if (!work.hasLinks)
        return s + 4;
    const auto linked = std::count_if(work.linkValue.cbegin(), work.linkValue.cend(), [](quint32 v) { return v != 0; });
    if (linked == 4)
        return 24;
    if (linked == 3)
        return 16;
    return s == 3 ? 11 : s + 4;
}

void writeSubIndexLead(ByteWriter &w, const ShapeWork &work, quint32 s)
{
    w.u32(0xFFFFFFFFu);
    w.u32(kArrayMarker);
    if (s <= 4) {
        const auto nz = std::find_if(work.subIndex.cbegin(), work.subIndex.cend(), [](quint32 v) { return v != 0; });
        w.u32(nz == work.subIndex.cend() ? 0 : *nz);
        return;
    }
    const quint32 width = elementWidthOf(work.subIndex);
    w.u32(width);
    const quint32 count = (s - 1) - ((s - 1) % (4 / width));
    w.uints(work.subIndex.constData(), count, int(width));
}

// Per-row arrays are written without their last four bytes, which open the next member: those of
// the geometry index (member 0x104) open member 0x300, those of the net or pin ids (member 0x300,
// when any figure has a link) open member 0x302. Up to four rows, that word holds every row.
quint32 arrayWidth(const QList<quint32> &values, quint32 s)
{
    return s <= 4 && largestOf(values) < 256 ? 1 : elementWidthOf(values);
}

QByteArray paddedArray(const QList<quint32> &values, quint32 width)
{
    ByteWriter w;
    w.uints(values.constData(), values.size(), int(width));
    w.padTo(4);
    return w.take();
}

// The last four bytes of paddedArray(values, width) (0 when it has none), without writing it.
quint32 lastPaddedWord(const QList<quint32> &values, quint32 width)
{
    const qsizetype end = (values.size() * width + 3) / 4 * 4;
    quint32 word = 0;
    for (qsizetype b = end - 4; b >= 0 && b < end; ++b) {
        const qsizetype i = b / width;
        if (i < values.size())
            word |= ((values[i] >> (8 * (b % width))) & 0xffu) << (8 * (b - (end - 4)));
    }
    return word;
}

quint32 subIndexTailWord(const ShapeWork &work, quint32 s)
{
    return lastPaddedWord(work.subIndex, arrayWidth(work.subIndex, s));
}

quint32 linkTailWord(const ShapeWork &work, quint32 s)
{
    return work.hasLinks ? lastPaddedWord(work.linkValue, arrayWidth(work.linkValue, s)) : 0;
}

void writeSubIndexHead(ByteWriter &w, const ShapeWork &work, quint32 s)
{
    w.u32(subIndexTailWord(work, s));
    w.u32(kArrayMarker);
    if (work.hasLinks) {
        const quint32 width = arrayWidth(work.linkValue, s);
        w.u32(width);
        const QByteArray links = paddedArray(work.linkValue, width);
        w.bytes(links.constData(), links.size() - 4);
        return;
    }
    if (s <= 4) {
        const bool anyZero = std::find(work.subIndex.cbegin(), work.subIndex.cend(), 0u) != work.subIndex.cend();
        const bool anySet = std::find_if(work.subIndex.cbegin(), work.subIndex.cend(), [](quint32 v) { return v; })
                            != work.subIndex.cend();
        if (anyZero && anySet)
            w.u32(1);
    }
}

// Room the Shape block can take at most: its rows, their points at their longest encoding and
// the sub-tables' fixed parts. Reserved at once, the image never regrows (nor moves) under it.
qsizetype shapeBlockBound(const ShapeWork &work)
{
    const qsizetype pointLists = work.lines.size() + work.paths.size() + work.polygons.size();
    return 65536 + 32 * work.figures.size() + 10 * work.pointCount + 24 * pointLists + 32 * work.texts.size()
           + 24 * (work.arcStarts.size() + work.donutCentres.size());
}

void writeShapeBlock(ByteWriter &out, const ShapeWork &work)
{
    // Every row's box and code are surely written: their pages are made at once.
    out.reserve(out.size() + shapeBlockBound(work), 18 * work.figures.size());
    const quint32 s = quint32(work.codes.size());
    const bool anySub = work.anySubTable();
    const bool compactPairs = work.pairs.size() <= 4;

    QList<BlockColumn> cols;
    if (anySub)
        cols << emitterColumn(0x104, [&](ByteWriter &w) { writeSubIndexLead(w, work, s); });
    else
        cols << fixedColumn(0x104, QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\xC8", 8));
    if (!anySub && !work.hasLinks)
        cols << fixedColumn(0x300, QByteArray("\x00\x00\x00\x00\x00\x00\x00\xC8", 8));
    else
        cols << emitterColumn(0x300, [&](ByteWriter &w) { writeSubIndexHead(w, work, s); });
    if (compactPairs) {
        cols << emitterColumn(0x302, [&](ByteWriter &w) {
            w.u32(linkTailWord(work, s));
            w.u32(kArrayMarker);
            w.u32(1);
            writeLppGroupWords(w, work.lppIndex);
        });
        cols << tailColumn(0x304, [&](ByteWriter &w) {
            writeLastGroupWord(w, work.lppIndex);
            w.u32(kArrayMarker);
            writeFigureBoxes(w, work.figures);
        }, 0x100, 4);
    } else {
        cols << partsColumn(0x302, [&](ByteWriter &w) {
            w.u32(linkTailWord(work, s));
            packUIntRun(w, work.lppIndex, false);
            w.padTo(4); // the box words and the 0x100 word stay word-aligned, right before 0x103
            w.u32(kArrayMarker);
            writeFigureBoxes(w, work.figures);
        }, {0x304, 0x100}, {16ull * s + 4, 4});
    }
    const quint32 n = codeValueCount(s, !work.paths.isEmpty() || !work.texts.isEmpty());
    cols << emitterColumn(0x103, [&](ByteWriter &w) { writeShapeCodeColumn(w, codeFirstWord(work, s), s, n, work.codes); });
    // The sub-tables are written where they stand in the block.
    if (!work.lines.isEmpty())
        cols << emitterColumn(0x30a, [&](ByteWriter &w) { writeGeomSubTable(w, work.lines); });
    if (!work.paths.isEmpty())
        cols << emitterColumn(0x30b, [&](ByteWriter &w) { writePathSubTable(w, work.paths); });
    if (!work.polygons.isEmpty())
        cols << emitterColumn(0x30c, [&](ByteWriter &w) { writeGeomSubTable(w, work.polygons); });
    if (!work.texts.isEmpty())
        cols << emitterColumn(0x30e, [&](ByteWriter &w) { writeTextSubTable(w, work.texts, work.textRefs); });
    if (!work.arcStarts.isEmpty())
        cols << emitterColumn(0x306, [&](ByteWriter &w) { writeArcSubTable(w, work.arcStarts, work.arcStops); });
    if (!work.donutCentres.isEmpty())
        cols << emitterColumn(0x307, [&](ByteWriter &w) {
            writeDonutSubTable(w, work.donutCentres, work.donutHoles, work.donutRadii);
        });
    const quint32 tail = work.polygons.isEmpty() || work.hasLinks ? 0 : 100;
    cols << emitterColumn(0x305, [tail](ByteWriter &w) { w.u32(tail); });
    writeColumnBlock(out, BlockLayout{s, 34, roundCapacity(s), 0, false}, cols);
}

} // namespace

bool writeGeneralShapeTables(const QList<WriteShapeRecord> &figures, const QList<quint64> &textOffsets,
                             const ShapeSectionSink &sink, QString &errorText)
{
    FigureCensus census;
    if (!takeCensus(figures, textOffsets, census, errorText))
        return false;
    const ShapeWork work = gather(figures, textOffsets, census);
    GeneralShapeTables headers;
    if (work.pairs.size() <= 4)
        compactHeaders(work, headers);
    else
        partFormHeaders(work, headers);
    sink(kLppHeaderSection, [&](ByteWriter &w) { w.bytes(headers.lppHeader); });
    sink(kLayerHeaderSection, [&](ByteWriter &w) { w.bytes(headers.layerHeader); });
    sink(kShapeSection, [&](ByteWriter &w) { writeShapeBlock(w, work); });
    errorText.clear();
    return true;
}

bool buildGeneralShapeTables(const QList<WriteShapeRecord> &figures, const QList<quint64> &textOffsets,
                             GeneralShapeTables &out, QString &errorText)
{
    GeneralShapeTables result;
    const auto keep = [&](quint64 section, const ColumnEmitter &write) {
        ByteWriter w;
        write(w);
        (section == kLppHeaderSection ? result.lppHeader : section == kLayerHeaderSection ? result.layerHeader
                                                                                           : result.shape) = w.take();
    };
    if (!writeGeneralShapeTables(figures, textOffsets, keep, errorText))
        return false;
    out = std::move(result);
    return true;
}

} // namespace oa
