// The object-table step: which decoder reads which table, in the fixed pass order.
#include "TableDecoders.h"

namespace oa {

namespace {

constexpr quint32 kObjectTableStepFlags = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x10000
    | 0x20000 | 0x80000;

using TableDecoder = void (*)(TableContext &, const FileTocEntry &);

// The databases a rule applies to.
enum Databases : quint8 { AnyDb, DesignDb, TechDb };

// One table kind: its code in the numbering of the databases named, its decoder, and its pass.
// Pass 0 reads the table where the map lists it; later passes follow in order, each over the whole
// file, once the tables they refer to are read (blocks need modules, nets need globals and connect
// definitions, instance terminals need terminals).
struct TableRule {
    quint32 code;
    Databases databases;
    TableDecoder decode;
    int pass;
    bool skipOccData; // occurrence copies of the table are not read
};

const TableRule kRules[] = {
    {code(CommonCode::Prop), AnyDb, decodePropTable, 0, false},
    {code(CommonCode::Group), AnyDb, decodeGroupTable, 0, false},
    {code(CommonCode::GroupMem), AnyDb, decodeGroupMemTable, 0, false},
    {code(DesignCode::DesignParam), DesignDb, decodeDesignParamTable, 0, false},
    {code(DesignCode::VectorInstDef), DesignDb, decodeVectorInstDefTable, 0, false},
    {code(DesignCode::ConnectDef), DesignDb, decodeConnectDefTable, 0, false},
    {code(DesignCode::Pin), DesignDb, decodePinTable, 0, false},
    {code(DesignCode::Boundary), DesignDb, decodeBoundaryTable, 0, false},
    {code(DesignCode::Blockage), DesignDb, decodeBlockageTable, 0, false},
    {code(DesignCode::GlobalMem), DesignDb, decodeGlobalMemTable, 0, false},
    {code(DesignCode::Feature), DesignDb, decodeFeatureTable, 0, false},
    {code(DesignCode::FeaturePolicy), DesignDb, decodeFeaturePolicyTable, 0, false},
    {code(DesignCode::FigGroup), DesignDb, decodeFigGroupTable, 0, false},
    {code(DesignCode::FigGroupMem), DesignDb, decodeFigGroupMemTable, 0, false},
    {code(DesignCode::GroupDef), AnyDb, decodeGroupDefTable, 0, false},
    {code(DesignCode::Module), DesignDb, decodeModuleTable, 0, false},
    {code(DesignCode::Block), DesignDb, decodeBlockTable, 1, false},
    {code(DesignCode::Occurrence), DesignDb, decodeOccurrenceTable, 2, false},
    {code(DesignCode::Net), DesignDb, decodeNetTable, 3, true},
    {code(DesignCode::Term), DesignDb, decodeTermTable, 4, false},
    {code(DesignCode::InstTerm), DesignDb, decodeInstTermTable, 5, false},
    {code(DesignCode::Guide), DesignDb, decodeGuideTable, 6, true},
    {code(TechCode::TechParam), TechDb, decodeTechParamTable, 0, false},
    {code(CommonCode::Value), TechDb, decodeValueTable, 0, false},
    {code(CommonCode::Constraint), TechDb, decodeConstraintTable, 0, false},
    {code(CommonCode::ConstraintGroupMem), TechDb, decodeConstraintGroupMemTable, 0, false},
    {code(TechCode::Layer), TechDb, decodeLayerTable, 0, false},
    {code(TechCode::Purpose), TechDb, decodePurposeTable, 0, false},
    {code(TechCode::ViaSpec), TechDb, decodeViaSpecTable, 0, false},
    {code(TechCode::Feature), TechDb, decodeTechFeatureTable, 0, false},
    {code(TechCode::FeaturePolicy), TechDb, decodeTechFeaturePolicyTable, 0, false},
    {code(TechCode::GroupDef), TechDb, decodeGroupDefTable, 0, false},
    {code(CommonCode::ConstraintDef), TechDb, decodeNamedTechRows, 0, false},
    {code(CommonCode::ConstraintGroup), TechDb, decodeNamedTechRows, 0, false},
    {code(TechCode::DerivedLayerDef), TechDb, decodeNamedTechRows, 0, false},
    {code(TechCode::ConstraintGroupDef), TechDb, decodeNamedTechRows, 0, false},
    {code(TechCode::ViaDef), TechDb, decodeViaDefTable, 0, false},
};
constexpr int kPasses = 7;

bool applies(const TableRule &rule, const TableContext &ctx)
{
    switch (rule.databases) {
    case AnyDb: return true;
    case DesignDb: return ctx.design();
    case TechDb: return ctx.tech();
    }
    return false;
}

// The rule for a table of this code in this database: the first that applies.
const TableRule *ruleFor(const TableContext &ctx, quint32 code)
{
    for (const TableRule &rule : kRules) {
        if (rule.code == code && applies(rule, ctx))
            return &rule;
    }
    return nullptr;
}

void runPass(TableContext &ctx, int pass)
{
    if (ctx.dataTblMap.isEmpty())
        return;
    for (const FileTocEntry &e : ctx.toc) {
        const std::optional<quint32> c = e.empty ? std::nullopt : objectCode(ctx, e);
        const TableRule *rule = c ? ruleFor(ctx, *c) : nullptr;
        if (rule && rule->pass == pass && !(rule->skipOccData && (e.dataID & kOccDataBit)))
            rule->decode(ctx, e);
    }
}

} // namespace

void decodeObjectTables(TableContext &ctx)
{
    if (ctx.design() || ctx.tech())
        decodeNameTable(ctx);
    for (int pass = 0; pass < kPasses; ++pass)
        runPass(ctx, pass);
    for (const FileTocEntry &e : ctx.toc) {
        if (!e.empty && (e.dataID & kAppObjectBit))
            decodeAppObjectTable(ctx, e);
    }
    for (const FileTocEntry &e : ctx.toc) {
        if (!e.empty)
            decodeAppDefColumn(ctx, e);
    }
    if (ctx.tech()) {
        scanViewTypeUnits(ctx);
        resolveValueTexts(ctx);
        resolveNamesAndConstraints(ctx);
    }
}

ObjectTableLists decodeObjectTables(const QByteArray &image, bool swapped, quint16 dbType,
                                    const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                    const QList<StringEntry> &stringTable)
{
    TableContext ctx(image, swapped, dbType, dataTblMap, toc, stringTable);
    decodeObjectTables(ctx);
    return std::move(ctx.results);
}

QList<ParamRecord> decodeDesignParams(const QByteArray &image, bool swapped, quint16 dbType,
                                      const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                                      const QList<StringEntry> &stringTable)
{
    TableContext ctx(image, swapped, dbType, dataTblMap, toc, stringTable);
    if (!ctx.design() || ctx.dataTblMap.isEmpty())
        return {};
    decodeNameTable(ctx);
    // The tables the full decode reads with the parameter decoder, in its order.
    for (const FileTocEntry &e : ctx.toc) {
        const std::optional<quint32> c = e.empty ? std::nullopt : objectCode(ctx, e);
        const TableRule *rule = c ? ruleFor(ctx, *c) : nullptr;
        if (rule && rule->decode == decodeDesignParamTable)
            rule->decode(ctx, e);
    }
    return std::move(ctx.results.params);
}

bool objectTableStepSelected(quint32 flags) { return (flags & kObjectTableStepFlags) != 0; }

bool runObjectTableStep(quint32 flags, const QByteArray &image, bool swapped, quint16 dbType,
                        const QHash<quint64, quint32> &dataTblMap, const QList<FileTocEntry> &toc,
                        const QList<StringEntry> &stringTable, ObjectTableLists &out)
{
    if (!objectTableStepSelected(flags))
        return false;
    out = decodeObjectTables(image, swapped, dbType, dataTblMap, toc, stringTable);
    return true;
}

} // namespace oa
