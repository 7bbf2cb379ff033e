// The object-table step: dispatches each TOC entry to its table decoder in the fixed pass order.
#include <diZedeLib/tables/OaTableDecoder.h>

namespace oa {

namespace {

// Indexes into the six lists of tables whose decoding waits until every other mapped table has
// been read.
enum Deferred { DeferBlock, DeferOccurrence, DeferNet, DeferTerm, DeferInstTerm, DeferGuide };

// Any one of these step bits selects the object-table step.
constexpr quint32 kObjectTableStepFlags = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x10000
    | 0x20000 | 0x80000;

} // namespace

OaTableDecoder::OaTableDecoder() : shapeReader(std::make_unique<ShapeTableReader>()) {}

OaTableDecoder::~OaTableDecoder() = default;

// Clears every piece of per-decode state and gives the decoder a fresh shape reader, so one
// decoder can run `decodeObjectTables` again.
void OaTableDecoder::reset()
{
    results = ObjectTableLists();
    valueSubTables.clear();
    layerIndex = NamedIndex();
    purposeIndex = NamedIndex();
    stringsByKey.clear();
    shapeReader = std::make_unique<ShapeTableReader>();
    shapeReaderReady = false;
}

void OaTableDecoder::decodeObjectTables(const QByteArray &img, bool swapped, quint16 type,
                                        const QHash<quint64, quint32> &map, const QList<FileTocEntry> &toc,
                                        const QList<StringEntry> &strings)
{
    reset();
    image = img;
    reader = ByteReader(img, swapped);
    dbType = type;
    dataTblMap = map;
    tocEntries = toc;
    shapeSwapped = swapped;
    stringTable = strings;
    // One index of the string table; the first entry of a key wins, as a linear scan would find it.
    stringsByKey.reserve(strings.size());
    // Where two entries share an offset, the first one wins.
    for (const StringEntry &e : strings) {
        if (!stringsByKey.contains(e.offset))
            stringsByKey.insert(e.offset, e.text);
    }

    // Type 0 is a design database and type 1 a technology database, the same test `dispatch`
    // makes.
    if (dbType == 0 || dbType == 1)
        scanNameTable();

    QList<FileTocEntry> deferred[6];
    for (const FileTocEntry &e : tocEntries) {
        // With an empty map, no table is dispatched at all; entries whose data id is not in the
        // map are skipped too.
        if (e.empty || dataTblMap.isEmpty())
            continue;
        const auto it = dataTblMap.constFind(e.dataID);
        if (it != dataTblMap.cend())
            dispatch(e, it.value(), deferred);
    }

    // The deferred tables run in this fixed order, each after all directly dispatched tables:
    // blocks, occurrences, nets, terminals, instance terminals, guides.
    for (const FileTocEntry &e : deferred[DeferBlock])
        decodeBlockTable(e);
    for (const FileTocEntry &e : deferred[DeferOccurrence])
        decodeOccurrenceTable(e);
    for (const FileTocEntry &e : deferred[DeferNet])
        decodeNetTable(e);
    for (const FileTocEntry &e : deferred[DeferTerm])
        decodeTermTable(e);
    for (const FileTocEntry &e : deferred[DeferInstTerm])
        decodeInstTermTable(e);
    for (const FileTocEntry &e : deferred[DeferGuide])
        decodeGuideTable(e);

    for (const FileTocEntry &e : tocEntries) {
        // App-object tables are chosen by the data-id bit alone, whether or not the map lists
        // them.
        if (!e.empty && (e.dataID & kAppObjectBit))
            decodeAppObjectTable(e);
    }
    for (const FileTocEntry &e : tocEntries) {
        if (!e.empty)
            decodeAppDefColumn(e);
    }

    if (dbType == 1) {
        scanViewTypeUnits(tocEntries);
        for (const FileTocEntry &e : tocEntries) {
            // Only the first Value table, empty or not, carries the sub-tables every value is read from.
            const auto code = dataTblMap.constFind(e.dataID);
            if (code == dataTblMap.cend() || code.value() != objcode::Value)
                continue;
            TableSpan t;
            if (openTable(e, t))
                resolveValueTexts(t);
            // The loop breaks after the first Value entry even if that table fails to open.
            break;
        }
        resolveNamesAndConstraints();
    }
}

// Common codes are checked first for every database. A design database then either handles or
// ignores each code inside its switch and returns. Only other databases reach the group-definition
// test and, for a technology database, the technology switch.
void OaTableDecoder::dispatch(const FileTocEntry &e, quint32 c, QList<FileTocEntry> (&deferred)[6])
{
    using namespace objcode;
    const bool design = dbType == 0, tech = dbType == 1;
    if (c == Prop)
        return decodePropTable(e);
    // The flag tells `decodeParamTable` it is reading a technology table, not a design one.
    if (tech && c == TechParam)
        return decodeParamTable(e, true);
    if (design && c == DesignParam)
        return decodeParamTable(e, false);
    if (c == Group)
        return decodeGroupTable(e);
    if (c == GroupMem)
        return decodeGroupMemTable(e);
    if (design) {
        switch (c) {
        case VectorInstDef:
            // The fixed map of compressed designs gives section 31 this code; it is no table.
            if (e.dataID != 31)
                decodeVectorInstDefTable(e);
            return;
        case ConnectDef: return decodeConnectDefTable(e);
        case Pin: return decodePinTable(e);
        case Boundary: return decodeBoundaryTable(e);
        case Blockage: return decodeBlockageTable(e);
        case Guide:
            // Occurrence copies of guide tables are passed over; nets below are treated the same
            // way.
            if (!(e.dataID & kOccDataBit))
                deferred[DeferGuide].append(e);
            return;
        case GlobalMem: return decodeGlobalMemTable(e);
        case Feature: return decodeFeatureTable(e);
        case FeaturePolicy: return decodeFeaturePolicyTable(e);
        case FigGroup: return decodeFigGroupTable(e);
        case FigGroupMem: return decodeFigGroupMemTable(e);
        case GroupDef: return decodeGroupDefTable(e);
        case Net:
            if (!(e.dataID & kOccDataBit))
                deferred[DeferNet].append(e);
            return;
        case Term: deferred[DeferTerm].append(e); return;
        case InstTerm: deferred[DeferInstTerm].append(e); return;
        case Occurrence: deferred[DeferOccurrence].append(e); return;
        case Block: deferred[DeferBlock].append(e); return;
        case Module: return decodeModuleTable(e);
        default: return;
        }
    }
    // Only non-design databases get here, so a technology or any other database reads group
    // definitions under this code.
    if (c == GroupDef)
        return decodeGroupDefTable(e);
    // Databases that are neither design nor technology stop after the common tables.
    if (!tech)
        return;
    switch (c) {
    case Value: return decodeValueTable(e);
    case Constraint: return decodeConstraintTable(e);
    case ConstraintGroupMem: return decodeConstraintGroupMemTable(e);
    case TechLayer: return decodeLayerTable(e);
    case TechPurpose: return decodePurposeTable(e, results.purposeNames);
    case TechViaSpec: return decodeViaSpecTable(e);
    case TechFeature: return decodeTechFeatureTable(e);
    case TechFeaturePolicy: return decodeTechFeaturePolicyTable(e);
    case TechGroupDef: return decodeGroupDefTable(e);
    case ConstraintDef:
    case ConstraintGroup:
    case TechDerivedLayerDef:
    // These four codes share one decoder, which receives the code to tell them apart.
    case TechConstraintGroupDef: return decodeNamedTechRows(e, c, 0x200, true);
    case TechViaDef: return decodeViaDefTable(e);
    default: return;
    }
}

void OaTableDecoder::scanNameTable()
{
    results.nameTable.clear();
    for (const FileTocEntry &e : tocEntries) {
        if (e.empty || (e.dataID & 0xFF) != quint64(SectionId::NameTbl))
            continue;
        TableSpan t;
        // As in the group tables' name-table decoder, the first name-table entry ends the scan
        // whether or not column 0x101 can be read.
        if (openTable(e, t)) {
            QList<qint32> words;
            const qint64 c = t.column(0x101);
            if (c >= 0 && readColumnWords(image, c, t.end, words)) {
                results.nameTable.reserve(words.size());
                for (qint32 w : words)
                    results.nameTable.append(quint32(w));
            }
        }
        return;
    }
}

bool objectTableStepSelected(quint32 flags) { return (flags & kObjectTableStepFlags) != 0; }

bool runObjectTableStep(quint32 flags, const QByteArray &image, bool swapped, quint16 dbType,
                        const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                        const QList<StringEntry> &stringTable, ObjectTableLists &out)
{
    // When no step bit is set, `out` is left untouched.
    if (!objectTableStepSelected(flags))
        return false;
    OaTableDecoder decoder;
    decoder.decodeObjectTables(image, swapped, dbType, dataTblMap, toc, stringTable);
    // The results are moved out of the local decoder, which is destroyed on return.
    out = std::move(decoder.results);
    return true;
}

} // namespace oa
