// The object-table step: which decoder reads which table, in the fixed pass order.
#include "TableDecoders.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <initializer_list>

namespace oa {

namespace {

constexpr quint32 kObjectTableStepFlags = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x10000
    | 0x20000 | 0x80000;

using TableDecoder = void (*)(TableContext &, const FileTocEntry &);

// The databases a rule applies to.
enum Databases : quint8 { AnyDb, DesignDb, TechDb };

// One table kind: its code in the numbering of the databases named, its decoder, its pass, and the
// list it fills. Pass 0 reads the table where the map lists it; later passes follow in order, each
// over the whole file, once the tables they refer to are read (blocks need modules, nets need globals
// and connect definitions, instance terminals need terminals).
struct TableRule {
    quint32 code;
    Databases databases;
    TableDecoder decode;
    int pass;
    bool skipOccData; // occurrence copies of the table are not read
    ObjectLists list;
};

using L = ObjectList;
const TableRule kRules[] = {
    {code(CommonCode::Prop), AnyDb, decodePropTable, 0, false, L::Properties},
    {code(CommonCode::Group), AnyDb, decodeGroupTable, 0, false, L::Groups},
    {code(CommonCode::GroupMem), AnyDb, decodeGroupMemTable, 0, false, L::Groups},
    {code(DesignCode::DesignParam), DesignDb, decodeDesignParamTable, 0, false, L::Params},
    {code(DesignCode::VectorInstDef), DesignDb, decodeVectorInstDefTable, 0, false, L::VectorInstDefs},
    {code(DesignCode::ConnectDef), DesignDb, decodeConnectDefTable, 0, false, L::ConnectDefs},
    {code(DesignCode::Pin), DesignDb, decodePinTable, 0, false, L::Pins},
    {code(DesignCode::Boundary), DesignDb, decodeBoundaryTable, 0, false, L::Boundaries},
    {code(DesignCode::Blockage), DesignDb, decodeBlockageTable, 0, false, L::Figures},
    {code(DesignCode::GlobalMem), DesignDb, decodeGlobalMemTable, 0, false, L::GlobalMems},
    {code(DesignCode::Feature), DesignDb, decodeFeatureTable, 0, false, L::Figures},
    {code(DesignCode::FeaturePolicy), DesignDb, decodeFeaturePolicyTable, 0, false, L::Figures},
    {code(DesignCode::FigGroup), DesignDb, decodeFigGroupTable, 0, false, L::Figures},
    {code(DesignCode::FigGroupMem), DesignDb, decodeFigGroupMemTable, 0, false, L::Figures},
    {code(DesignCode::GroupDef), AnyDb, decodeGroupDefTable, 0, false, L::Groups},
    {code(DesignCode::Module), DesignDb, decodeModuleTable, 0, false, L::Structure},
    {code(DesignCode::Block), DesignDb, decodeBlockTable, 1, false, L::Structure},
    {code(DesignCode::Occurrence), DesignDb, decodeOccurrenceTable, 2, false, L::Structure},
    {code(DesignCode::Net), DesignDb, decodeNetTable, 3, true, L::Nets},
    {code(DesignCode::Term), DesignDb, decodeTermTable, 4, false, L::Terms},
    {code(DesignCode::InstTerm), DesignDb, decodeInstTermTable, 5, false, L::InstTerms},
    {code(DesignCode::Guide), DesignDb, decodeGuideTable, 6, true, L::Figures},
    {code(TechCode::TechParam), TechDb, decodeTechParamTable, 0, false, L::Params},
    {code(CommonCode::Value), TechDb, decodeValueTable, 0, false, L::Technology},
    {code(CommonCode::Constraint), TechDb, decodeConstraintTable, 0, false, L::Technology},
    {code(CommonCode::ConstraintGroupMem), TechDb, decodeConstraintGroupMemTable, 0, false, L::Technology},
    {code(TechCode::Layer), TechDb, decodeLayerTable, 0, false, L::Technology},
    {code(TechCode::Purpose), TechDb, decodePurposeTable, 0, false, L::Technology},
    {code(TechCode::ViaSpec), TechDb, decodeViaSpecTable, 0, false, L::Technology},
    {code(TechCode::Feature), TechDb, decodeTechFeatureTable, 0, false, L::Technology},
    {code(TechCode::FeaturePolicy), TechDb, decodeTechFeaturePolicyTable, 0, false, L::Technology},
    {code(TechCode::GroupDef), TechDb, decodeGroupDefTable, 0, false, L::Groups},
    {code(CommonCode::ConstraintDef), TechDb, decodeNamedTechRows, 0, false, L::Technology},
    {code(CommonCode::ConstraintGroup), TechDb, decodeNamedTechRows, 0, false, L::Technology},
    {code(TechCode::DerivedLayerDef), TechDb, decodeNamedTechRows, 0, false, L::Technology},
    {code(TechCode::ConstraintGroupDef), TechDb, decodeNamedTechRows, 0, false, L::Technology},
    {code(TechCode::ViaDef), TechDb, decodeViaDefTable, 0, false, L::Technology},
};
constexpr int kPasses = 7;

// Which rules apply to a database: AnyDb ones to all, the others to theirs.
Databases databaseOf(const TableContext &ctx)
{
    return ctx.design() ? DesignDb : ctx.tech() ? TechDb : AnyDb;
}

// The rule for a table of this code in this kind of database: the first that applies.
const TableRule *firstRuleFor(Databases database, quint32 code)
{
    for (const TableRule &rule : kRules) {
        if (rule.code == code && (rule.databases == AnyDb || rule.databases == database))
            return &rule;
    }
    return nullptr;
}

// firstRuleFor of every code below kTabledCodes, worked out once: every table of every file asks.
constexpr quint32 kTabledCodes = 256;
using RuleTable = std::array<std::array<const TableRule *, kTabledCodes>, 3>;

const RuleTable &ruleTable()
{
    static const RuleTable table = [] {
        RuleTable t{};
        for (Databases database : {AnyDb, DesignDb, TechDb})
            for (quint32 code = 0; code < kTabledCodes; ++code)
                t[database][code] = firstRuleFor(database, code);
        return t;
    }();
    return table;
}

const TableRule *ruleFor(const TableContext &ctx, quint32 code)
{
    const Databases database = databaseOf(ctx);
    return code < kTabledCodes ? ruleTable()[database][code] : firstRuleFor(database, code);
}

// The rule that reads the table at entry; null for an empty entry, a table no rule reads, or an
// occurrence copy its rule passes over.
const TableRule *ruleOf(const TableContext &ctx, const FileTocEntry &e)
{
    const std::optional<quint32> c = e.empty ? std::nullopt : objectCode(ctx, e);
    const TableRule *rule = c ? ruleFor(ctx, *c) : nullptr;
    return rule && !(rule->skipOccData && (e.dataID & kOccDataBit)) ? rule : nullptr;
}

// A table of the file with the rule that reads it.
struct RuledTable {
    qsizetype entry; // in ctx.toc
    const TableRule *rule;
};

// The tables the selected lists read, in file order, each rule found once for every pass.
QVarLengthArray<RuledTable, 64> ruledTables(const TableContext &ctx)
{
    QVarLengthArray<RuledTable, 64> out;
    if (ctx.dataTblMap.isEmpty())
        return out;
    for (qsizetype i = 0; i < ctx.toc.size(); ++i) {
        const TableRule *rule = ruleOf(ctx, ctx.toc.at(i));
        if (rule && (rule->list & ctx.lists))
            out.append({i, rule});
    }
    return out;
}

} // namespace

void decodeObjectTables(TableContext &ctx)
{
    if (ctx.design() || ctx.tech())
        decodeNameTable(ctx);
    const QVarLengthArray<RuledTable, 64> tables = ruledTables(ctx);
    for (int pass = 0; pass < kPasses; ++pass) {
        for (const RuledTable &t : tables) {
            if (t.rule->pass == pass)
                t.rule->decode(ctx, ctx.toc.at(t.entry));
        }
    }
    if (ctx.lists & ObjectList::AppObjects) {
        for (const FileTocEntry &e : ctx.toc) {
            if (!e.empty && (e.dataID & kAppObjectBit))
                decodeAppObjectTable(ctx, e);
        }
        for (const FileTocEntry &e : ctx.toc) {
            if (!e.empty)
                decodeAppDefColumn(ctx, e);
        }
    }
    if (ctx.tech() && (ctx.lists & ObjectList::Technology)) {
        scanViewTypeUnits(ctx);
        resolveValueTexts(ctx);
        resolveNamesAndConstraints(ctx);
    }
}

ObjectTableLists decodeObjectTables(const QByteArray &image, bool swapped, quint16 dbType,
                                    const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                    const StringIndex &stringTable)
{
    TableContext ctx(image, swapped, dbType, dataTblMap, toc, stringTable);
    decodeObjectTables(ctx);
    return std::move(ctx.results);
}

namespace {

// Decodes, after the name table, only the tables the whole step reads with the given decoders, in
// its order: a caller that needs a few kinds of row skips every other table.
void decodeTablesOf(TableContext &ctx, std::initializer_list<TableDecoder> decoders)
{
    decodeNameTable(ctx);
    for (const FileTocEntry &e : ctx.toc) {
        const TableRule *rule = ruleOf(ctx, e);
        if (rule && std::find(decoders.begin(), decoders.end(), rule->decode) != decoders.end())
            rule->decode(ctx, e);
    }
}

} // namespace

QList<ParamRecord> decodeDesignParams(const QByteArray &image, bool swapped, quint16 dbType,
                                      const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                      const StringIndex &stringTable)
{
    TableContext ctx(image, swapped, dbType, dataTblMap, toc, stringTable);
    if (!ctx.design() || ctx.dataTblMap.isEmpty())
        return {};
    decodeTablesOf(ctx, {decodeDesignParamTable});
    return std::move(ctx.results.params);
}

namespace {

// The lists that lists rest on, with lists: what the step decodes for them.
ObjectLists withPrerequisites(ObjectLists lists)
{
    if (lists & ObjectList::Nets)
        lists |= ObjectList::ConnectDefs | ObjectList::GlobalMems;
    if (lists & ObjectList::AppObjects)
        lists |= ObjectList::Technology;
    return lists;
}

// Moves each list of from that lists names into into.
void takeLists(ObjectTableLists &into, ObjectTableLists &from, ObjectLists lists)
{
    const auto take = [&](ObjectLists list, auto field) {
        if (lists & list)
            into.*field = std::move(from.*field);
    };
    take(L::Properties, &ObjectTableLists::properties);
    take(L::Properties, &ObjectTableLists::unreadableProperties);
    take(L::Properties, &ObjectTableLists::rangeProperties);
    take(L::Properties, &ObjectTableLists::claimedProperties);
    take(L::Properties, &ObjectTableLists::doubtfulProperties);
    take(L::Params, &ObjectTableLists::params);
    take(L::Nets, &ObjectTableLists::nets);
    take(L::Terms, &ObjectTableLists::terms);
    take(L::InstTerms, &ObjectTableLists::instTerms);
    take(L::Pins, &ObjectTableLists::pins);
    take(L::Boundaries, &ObjectTableLists::boundaries);
    take(L::Structure, &ObjectTableLists::modules);
    take(L::Structure, &ObjectTableLists::blocks);
    take(L::Structure, &ObjectTableLists::occurrences);
    take(L::ConnectDefs, &ObjectTableLists::connectDefs);
    take(L::GlobalMems, &ObjectTableLists::globalMems);
    take(L::VectorInstDefs, &ObjectTableLists::vectorInstDefs);
    take(L::Groups, &ObjectTableLists::groups);
    take(L::Groups, &ObjectTableLists::groupMems);
    take(L::Groups, &ObjectTableLists::groupDefs);
    take(L::Figures, &ObjectTableLists::blockages);
    take(L::Figures, &ObjectTableLists::guides);
    take(L::Figures, &ObjectTableLists::features);
    take(L::Figures, &ObjectTableLists::featurePolicies);
    take(L::Figures, &ObjectTableLists::figGroups);
    take(L::Figures, &ObjectTableLists::figGroupMems);
    take(L::AppObjects, &ObjectTableLists::appDefs);
    take(L::AppObjects, &ObjectTableLists::appObjects);
    take(L::Technology, &ObjectTableLists::namedTechRows);
    take(L::Technology, &ObjectTableLists::values);
    take(L::Technology, &ObjectTableLists::constraints);
    take(L::Technology, &ObjectTableLists::techFeatures);
    take(L::Technology, &ObjectTableLists::techFeaturePolicies);
    take(L::Technology, &ObjectTableLists::viaSpecs);
    take(L::Technology, &ObjectTableLists::constraintGroupMems);
    take(L::Technology, &ObjectTableLists::layerNames);
    take(L::Technology, &ObjectTableLists::purposeNames);
    take(L::Technology, &ObjectTableLists::techLayers);
    take(L::Technology, &ObjectTableLists::viewTypeUnits);
    take(L::Technology, &ObjectTableLists::viaDefs);
    // The decoders' own lookup of names: the same in every decode of the file.
    if (into.nameTable.isEmpty())
        into.nameTable = std::move(from.nameTable);
}

} // namespace

ObjectLists decodeObjectLists(ObjectLists lists, ObjectLists held, const QByteArray &image, bool swapped,
                              quint16 dbType, const QHash<quint64, quint32> &dataTblMap,
                              const QList<FileTocEntry> &toc, const StringIndex &stringTable,
                              ObjectTableLists &out)
{
    const ObjectLists decoded = withPrerequisites(lists & ObjectList::All);
    if ((decoded & ~held) == 0)
        return held;
    TableContext ctx(image, swapped, dbType, dataTblMap, toc, stringTable);
    ctx.lists = decoded;
    decodeObjectTables(ctx);
    takeLists(out, ctx.results, decoded & ~held);
    return held | decoded;
}

namespace {

// The lists a technology's tables give, of those the decoders read alone (empty for any other
// database); of the layers, their names and numbers, which is what the layer map and the via
// definitions read of them.
ObjectTableLists decodeTechTablesOf(const QByteArray &image, bool swapped, quint16 dbType,
                                    const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                    const StringIndex &stringTable, std::initializer_list<TableDecoder> decoders)
{
    TableContext ctx(image, swapped, dbType, dataTblMap, toc, stringTable);
    if (!ctx.tech() || ctx.dataTblMap.isEmpty())
        return {};
    ctx.layerRecords = false;
    decodeTablesOf(ctx, decoders);
    return std::move(ctx.results);
}

} // namespace

QList<NamedTechRow> decodeTechLayerNames(const QByteArray &image, bool swapped, quint16 dbType,
                                         const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                         const StringIndex &stringTable)
{
    return decodeTechTablesOf(image, swapped, dbType, dataTblMap, toc, stringTable, {decodeLayerTable}).layerNames;
}

QList<ViaDefRecord> decodeTechViaDefs(const QByteArray &image, bool swapped, quint16 dbType,
                                      const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                      const StringIndex &stringTable)
{
    // A via definition names its layers through the layer names decoded before it, in file order
    // as the whole decode reads them.
    return decodeTechTablesOf(image, swapped, dbType, dataTblMap, toc, stringTable,
                              {decodeLayerTable, decodeViaDefTable})
        .viaDefs;
}

bool objectTableStepSelected(quint32 flags) { return (flags & kObjectTableStepFlags) != 0; }

bool runObjectTableStep(quint32 flags, const QByteArray &image, bool swapped, quint16 dbType,
                        const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                        const StringIndex &stringTable, ObjectTableLists &out)
{
    if (!objectTableStepSelected(flags))
        return false;
    out = decodeObjectTables(image, swapped, dbType, dataTblMap, toc, stringTable);
    return true;
}

} // namespace oa
