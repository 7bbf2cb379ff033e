// The object-table step: decodes every object table of one opened database file into plain records.
#pragma once

#include <diZedeLib/ByteReader.h>
#include <diZedeLib/FileFormat.h>
#include <diZedeLib/StringTable.h>
#include <diZedeLib/TableBlock.h>
#include <diZedeLib/shapes/ShapeTableReader.h>
#include <diZedeLib/tables/TableRecords.h>
#include <diZedeLib/tables/TechRecords.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace oa {

// Every list the step produces; the reader handle keeps this record once the step has run.
struct ObjectTableLists {
    QList<PropRecord> properties;
    QList<ParamRecord> params;
    QList<BlockRecord> blocks;
    QList<ModuleRecord> modules;
    QList<OccurrenceRecord> occurrences;
    QList<NetRecord> nets;
    QList<TermRecord> terms;
    QList<InstTermRecord> instTerms;
    QList<PinRecord> pins;
    QList<GroupRecord> groups;
    QList<GroupMemRecord> groupMems;
    QList<GroupDefRecord> groupDefs;
    QList<ConnectDefRecord> connectDefs;
    QList<BoundaryRecord> boundaries;
    QList<VectorInstDefRecord> vectorInstDefs;
    QList<GlobalMemRecord> globalMems;
    QList<BlockageRecord> blockages;
    QList<GuideRecord> guides;
    QList<FeatureRecord> features;
    QList<FeaturePolicyRecord> featurePolicies;
    QList<FigGroupRecord> figGroups;
    QList<FigGroupMemRecord> figGroupMems;
    QHash<quint32, QList<NamedTechRow>> namedTechRows; // object type code -> rows
    QList<ValueRecord> values;
    QList<ConstraintRecord> constraints;
    QList<TechFeatureRecord> techFeatures;
    QList<TechFeaturePolicyRecord> techFeaturePolicies;
    QList<ViaSpecRecord> viaSpecs;
    QList<ConstraintGroupMemRecord> constraintGroupMems;
    QList<quint32> nameTable;
    QList<NamedTechRow> layerNames;
    QList<NamedTechRow> purposeNames;
    QList<TechLayerRecord> techLayers;
    QList<ViewTypeUnits> viewTypeUnits;
    QList<ViaDefRecord> viaDefs;
    QList<AppDefRecord> appDefs;
    QList<AppObjectRecord> appObjects;
    // Property rows passed over although they have a name: their value or their name could not be
    // read (a damaged table). Rows without a name are free slots and not counted.
    quint32 unreadableProperties = 0;
    // Property rows passed over because their ranged values have no text form.
    quint32 rangeProperties = 0;
};

// One table block with its column directory.
struct TableSpan {
    qint64 start = 0;
    qint64 end = 0;
    TableColumnMap map;
    bool has(quint64 member) const { return columnOffset(map, member) >= 0; }
    // Absolute start of the member's column, -1 when absent.
    qint64 column(quint64 member) const;
};

// Value rendering rules of property and parameter values.
enum class ValueRule : quint8 { None, Int, Float, String, App, Double, Boolean, Time, Hier };

// Object type codes of the design, technology and common numberings that the dispatch names.
namespace objcode {
constexpr quint32 Prop = 0, Group = 1, GroupMem = 2, Value = 4, ConstraintDef = 7, Constraint = 8,
                  ConstraintGroup = 9, ConstraintGroupMem = 10, GroupDef = 77;
constexpr quint32 Net = 12, Term = 14, InstHeader = 16, VectorInstDef = 19, InstTerm = 20, ConnectDef = 21,
                  Occurrence = 23, Pin = 28, DesignParam = 30, Boundary = 37, ViaHeader = 42, DesignViaParam = 47,
                  Blockage = 51, Guide = 52, Block = 61, Module = 62, GlobalMem = 71, Feature = 73,
                  FeaturePolicy = 74, FigGroup = 75, FigGroupMem = 76;
constexpr quint32 TechLayer = 12, TechPurpose = 13, TechViaDef = 15, TechViaSpec = 18, TechFeature = 19,
                  TechFeaturePolicy = 20, TechDerivedLayerDef = 26, TechGroupDef = 27, TechConstraintGroupDef = 28,
                  TechParam = 29, TechViaVariant = 30;
} // namespace objcode

// Used by one thread for one call of decodeObjectTables; its lists are then moved out.
class OaTableDecoder {
public:
    OaTableDecoder();
    ~OaTableDecoder();

    // Decodes every object table of the file. Throws OaError only for a read past the image that no
    // decoder guards; the lists then hold what was decoded so far.
    void decodeObjectTables(const QByteArray &image, bool swapped, quint16 dbType,
                            const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &tocEntries,
                            const QList<StringEntry> &stringTable);

    ObjectTableLists results;

    // Shared table routines.
    bool openTable(const FileTocEntry &entry, TableSpan &span);
    // openTable, then the row count; false unless the table can hold that many rows (isValidRowCount).
    bool openRowTable(const FileTocEntry &entry, TableSpan &span, quint32 &rows);
    quint32 tableRowCount(const TableSpan &t) const;
    // Member 2's word in file order (through the reader), else the column count. Throws past the image.
    quint32 fileOrderRowCount(const TableSpan &t);
    QString stringByKey(quint32 key) const;
    QString resolveNameRef(quint32 ref) const;
    QString nameTableText(qint32 value) const;
    bool readKindColumn(const TableSpan &t, quint32 row, quint16 &out) const;
    bool openSubTableColumn(const TableSpan &t, quint64 member, quint64 inner, qint64 &start, qint64 &end);
    static quint64 memberExtent(const TableColumnMap &map, quint64 member, quint64 defaultSize);
    QList<qint32> columnIndexes(const TableSpan &t, quint64 member) const;
    QList<qint32> columnWordsElseIndexes(const TableSpan &t, quint64 member) const;
    bool readMemberColumn(const TableSpan &t, quint64 member, QList<qint32> &out) const;
    bool readMemberWordsOrIndexes(const TableSpan &t, quint64 member, QList<qint32> &out) const;
    bool readRowQuad(const TableSpan &t, quint64 member, quint32 row, qint32 (&out)[4]);
    bool readRowPair(const TableSpan &t, quint64 member, quint32 row, qint32 (&out)[2]);
    double readFileDouble(qint64 position);
    quint32 layerNumberOf(quint32 ref) const;
    quint8 netSignalType(const TableSpan &t, quint32 row, quint8 variant);

    // Properties and parameters.
    void decodePropTable(const FileTocEntry &entry);
    QString valueText(const TableSpan &t, quint64 subMember, ValueRule rule, quint32 index);
    // The app rule; with stored, also the value's type name and bytes.
    QString appPropText(const TableSpan &t, quint64 subMember, quint32 index, PropRecord *stored = nullptr);
    // The stored bits of an int, float or double value into stored.valueBits (app values: appPropText).
    void readValueBits(const TableSpan &t, quint64 subMember, ValueRule rule, quint32 index, PropRecord &stored);
    void decodeParamTable(const FileTocEntry &entry, bool isTech);

    // Connectivity.
    void decodeNetTable(const FileTocEntry &entry);
    void decodeTermTable(const FileTocEntry &entry);
    void decodeInstTermTable(const FileTocEntry &entry);
    void decodePinTable(const FileTocEntry &entry);
    void decodeGlobalMemTable(const FileTocEntry &entry);
    void decodeConnectDefTable(const FileTocEntry &entry);
    void decodeVectorInstDefTable(const FileTocEntry &entry);
    quint8 connectDefSigType(const QString &name) const;

    // Structure and figures.
    void decodeModuleTable(const FileTocEntry &entry);
    void decodeBlockTable(const FileTocEntry &entry);
    void decodeOccurrenceTable(const FileTocEntry &entry);
    void decodeBoundaryTable(const FileTocEntry &entry);
    void decodeBlockageTable(const FileTocEntry &entry);
    void decodeGuideTable(const FileTocEntry &entry);
    void decodeFigGroupTable(const FileTocEntry &entry);
    void decodeFigGroupMemTable(const FileTocEntry &entry);

    // Groups and application objects.
    void decodeGroupTable(const FileTocEntry &entry);
    void decodeGroupMemTable(const FileTocEntry &entry);
    void decodeGroupDefTable(const FileTocEntry &entry);
    void decodeAppObjectTable(const FileTocEntry &entry);
    void decodeAppDefColumn(const FileTocEntry &entry);

    // Technology layers, purposes, values and constraints.
    void decodePurposeTable(const FileTocEntry &entry, QList<NamedTechRow> &target);
    void decodeLayerTable(const FileTocEntry &entry);
    void decodeValueTable(const FileTocEntry &entry);
    void decodeConstraintTable(const FileTocEntry &entry);
    void decodeConstraintGroupMemTable(const FileTocEntry &entry);
    void decodeNamedTechRows(const FileTocEntry &entry, quint32 code, quint64 nameMember, bool wordsFirst);
    void scanViewTypeUnits(const QList<FileTocEntry> &toc);
    void resolveValueTexts(const TableSpan &t);
    QString techValueText(quint8 subType, quint32 k) const;
    void resolveNamesAndConstraints();
    const ValueSubTable &loadPropValueTable(const TableSpan &t, quint8 subType);
    bool scanIndexArray(qint64 start, qint64 end, QList<qint32> &out) const;
    bool scanWordArray(qint64 start, qint64 end, QList<quint32> &out);
    bool scanBoolArray(qint64 start, qint64 end, QList<quint8> &out) const;

    // Technology vias and features.
    void decodeViaDefTable(const FileTocEntry &entry);
    void decodeViaSpecTable(const FileTocEntry &entry);
    void decodeFeatureTable(const FileTocEntry &entry);
    void decodeFeaturePolicyTable(const FileTocEntry &entry);
    void decodeTechFeatureTable(const FileTocEntry &entry);
    void decodeTechFeaturePolicyTable(const FileTocEntry &entry);
    static QString featureName(quint32 id);

private:
    void reset();
    void scanNameTable();
    void dispatch(const FileTocEntry &entry, quint32 code, QList<FileTocEntry> (&deferred)[6]);
    void buildParamRow(const TableSpan &t, quint32 rows, bool isTech, const QList<qint32> &names,
                       const QList<qint32> &owners, const QList<qint32> &valueIndexes, quint32 row);
    // Position of the first layerNames / purposeNames entry whose number or id equals v, -1 if none.
    qint64 firstNamedRow(const QList<NamedTechRow> &rows, quint32 v) const;
    void indexNamedRows();

    ByteReader reader;
    QByteArray image;
    QHash<quint64, quint32> dataTblMap;
    QList<FileTocEntry> tocEntries;
    quint16 dbType = 0;
    bool shapeSwapped = false;
    std::unique_ptr<ShapeTableReader> shapeReader;
    bool shapeReaderReady = false;
    QList<StringEntry> stringTable;
    QHash<quint64, QString> stringsByKey;   // first entry of each key
    QHash<quint8, ValueSubTable> valueSubTables;
    // Lookups over layerNames and purposeNames: value -> first position by id and by number.
    struct NamedIndex {
        qsizetype indexed = 0;
        QHash<quint32, qsizetype> byId, byNumber;
    };
    mutable NamedIndex layerIndex, purposeIndex;
};

// True when the flag word selects the object-table step (cell view 0x8fbe0, technology 0x30000,
// data side file 0x80 all do).
bool objectTableStepSelected(quint32 flags);

// The object-table step as the reader handle runs it: nothing when the flags do not select it (false),
// else a fresh decoder's lists moved into out (true). An OaError reaches the caller; out is then untouched.
bool runObjectTableStep(quint32 flags, const QByteArray &image, bool swapped, quint16 dbType,
                        const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                        const QList<StringEntry> &stringTable, ObjectTableLists &out);

} // namespace oa
