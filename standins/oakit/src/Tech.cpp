// Technologies read from tech.db: layers, purposes, rules and via definitions.
#include "LibState.h"
#include "RecordProps.h"
#include "TechState.h"

#include <diZedeLib/DecodeCompleteness.h>
#include <diZedeLib/writer/TechWriter.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace OpenAccess_4 {

using namespace oakit;

namespace {

// The file's name, joined to a library's directory by ownTechFile to give the path of that
// library's own technology.
const QString kTechFile = QStringLiteral("tech.db");
// The name of the string property in a library's data side file that names the library it takes
// its technology from; attach writes it and attachedTechLib reads it.
const QString kTechLibProperty = QStringLiteral("techLibName");
// Attached technologies may refer on to another library; a loop of them ends here.
constexpr int kMaxAttachDepth = 8;

// The state of an open technology, after the checks every call on one makes.
TechState &technologyState(const oaTech *tech)
{
    kitCall();
    if (!tech)
        fail(QStringLiteral("no technology given"));
    // An object stays in kit().techs after its last close, so a pointer to it is still valid; the
    // check on openCount is what refuses calls on a closed one.
    tech->state().requireOpen();
    return tech->state();
}

// The same for a change: the technology must be open for appending or writing.
TechState &writableTechnologyState(const oaTech *tech)
{
    TechState &s = technologyState(tech);
    // Only 'r' forbids changes; both 'a' and 'w' allow them.
    if (s.mode == 'r')
        fail(QStringLiteral("the technology of %1 is open for reading only").arg(s.label()));
    return s;
}

QString ownTechFile(const oaLib *lib) { return lib->state().dir + QLatin1Char('/') + kTechFile; }

// Linear search of every technology object the kit has made. Closing keeps the object and its lib,
// so a later open of the same library returns the same oaTech pointer.
oaTech *techObjectOf(const oaLib *lib)
{
    for (const auto &t : kit().techs)
        if (t->state().lib == lib)
            return t.get();
    return nullptr;
}

// The library the data side file of lib names for its technology, read from the file itself; none
// without a side file. One that does not read fails the caller with its reason: taking it for a
// library without a technology would hand out none, or another library's.
QString attachedTechLib(const oaLib *lib)
{
    // The side file lives in the library's directory next to tech.db.
    const QString file = lib->state().dir + QStringLiteral("/data.dm");
    if (!QFileInfo::exists(file))
        return QString();
    oa::OaDbReader reader;
    if (!reader.open(file))
        fail(QStringLiteral("cannot read %1: %2").arg(file, reader.lastError()));
    try {
        // Only the data properties are decoded; nothing else in the side file is needed here.
        reader.decodeTables(oa::kDecodeDataProps);
        for (const oa::PropRecord &p : reader.properties())
            if (p.name == kTechLibProperty)
                return propTextOfRecord(p);
    } catch (const std::exception &e) {
        fail(QStringLiteral("cannot read %1: %2").arg(file, QString::fromUtf8(e.what())));
    }
    // A side file without the property counts the same as no side file: no attached library.
    return QString();
}

oaLib *attachedLib(const oaLib *lib)
{
    const QString name = attachedTechLib(lib);
    oaLib *ref = name.isEmpty() ? nullptr : openLibNamed(name);
    // A library naming itself counts as having no attached library, so openTech and exists do not
    // follow it onto itself.
    return ref == lib ? nullptr : ref;
}

bool hasOwnTech(const oaLib *lib)
{
    const oaTech *t = techObjectOf(lib);
    // A technology counts as the library's own when tech.db exists on disk, or when an object for
    // it is open: one made by create and not yet saved has no file yet.
    return QFileInfo(ownTechFile(lib)).isFile() || (t && t->state().openCount > 0);
}

oaTech *openTech(const oaLib *lib, oaChar mode, int depth)
{
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    if (mode != 'r' && mode != 'a' && mode != 'w')
        fail(QStringLiteral("invalid open mode '%1' for a technology").arg(QChar::fromLatin1(mode)));
    if (!hasOwnTech(lib)) {
        // At kMaxAttachDepth no further link is followed, so a chain such as A to B to A ends with
        // no technology after 8 hops instead of recursing without end.
        oaLib *ref = depth < kMaxAttachDepth ? attachedLib(lib) : nullptr;
        // The technology returned belongs to the attached library and is opened in the same mode,
        // so changes and saves go to that library's tech.db.
        return ref ? openTech(ref, mode, depth + 1) : nullptr;
    }
    oaTech *tech = techObjectOf(lib);
    if (!tech) {
        // The first open of a library's technology makes its object; later opens reuse it through
        // techObjectOf.
        kit().techs.push_back(std::unique_ptr<oaTech>(new oaTech));
        tech = kit().techs.back().get();
        tech->state().lib = const_cast<oaLib *>(lib);
    }
    TechState &s = tech->state();
    // Only the first open loads the file; later opens share the loaded objects, so changes made
    // under an earlier open are not read over.
    if (s.openCount == 0) {
        s.file = ownTechFile(lib);
        s.load(tech);
    }
    // 'r' never lowers the mode: a technology open for 'a' and then opened again for 'r' stays
    // 'a'. On a first open load has just reset the mode to 'r'.
    if (mode != 'r')
        s.mode = mode;
    // Each open must be matched by one close; the last close drops every object.
    ++s.openCount;
    return tech;
}

} // namespace

// --- state -----------------------------------------------------------------------------------------

namespace oakit {

void TechState::requireOpen() const
{
    if (openCount <= 0)
        fail(QStringLiteral("the technology of %1 was closed").arg(label()));
}

// Empty for a state with no library yet.
QString TechState::label() const { return lib ? lib->state().name : QString(); }

// drop clears owned, so every layer, purpose, via definition and constraint handed out for this
// technology is destroyed. It keeps lib and file, which later opens and saves still need.
void TechState::drop()
{
    reader.reset();
    layers.clear();
    purposes.clear();
    viaDefs.clear();
    layerByNumber.clear();
    fileBlocks.clear();
    fileRows.clear();
    fileCustomDefs.clear();
    otherLayers.clear();
    owned.clear();
    // With openCount at 0, requireOpen fails every later call until the technology is opened
    // again.
    openCount = 0;
    modified = false;
    mode = 'r';
}

namespace {

// The file's via definitions: the standard ones with their blocks. Definition rows are found by
// name; those that are no standard definition are custom ones.
void loadViaDefs(TechState &s, oaTech *tech, const oa::ObjectTableLists &tables)
{
    // The first row id of each definition name; a later row with a repeated name stays a custom
    // one.
    QHash<QString, quint32> defRows;
    for (const oa::NamedTechRow &row : tables.namedTechRows.value(oa::code(oa::TechCode::ViaDef))) {
        if (!defRows.contains(row.name))
            defRows.insert(row.name, row.id);
        // Every definition row starts as a custom one and leaves fileCustomDefs below once a
        // standard record of its name is found.
        s.fileCustomDefs.insert(row.id, row.name);
    }
    for (const oa::ViaDefRecord &row : tables.viaDefs) {
        auto def = std::make_unique<oaStdViaDef>();
        def->tech = tech;
        def->name = toKitString(row.name);
        // Layers are found by number, so layers must be loaded before this runs; a number with no
        // layer leaves the pointer null.
        def->layer1 = s.layerByNumber.value(oaLayerNum(row.layer1), nullptr);
        def->layer2 = s.layerByNumber.value(oaLayerNum(row.layer2), nullptr);
        def->params = viaParamOf(row.params);
        def->inFile = true;
        // The block as read, so a save can write it back unchanged, override bits included.
        s.fileBlocks.insert(def.get(), row.params);
        // Rows are 1-based, so 0 from value() means no row of that name. Example: rows {1: V12, 2:
        // X} and one standard record V12 give V12 row 1 and leave {2: X} as custom.
        if (const quint32 r = defRows.value(row.name)) {
            s.fileRows.insert(def.get(), r);
            s.fileCustomDefs.remove(r);
        }
        s.viaDefs.push_back(def.get());
        s.owned.push_back(std::move(def));
    }
}

} // namespace

void TechState::load(oaTech *tech)
{
    // drop first so a reload does not add to old objects; it also sets openCount to 0, which
    // openTech raises after load returns.
    drop();
    // The foundry rules group is tied to this technology again, since drop does not touch it.
    foundryRules.tech = tech;
    foundryRules.defType = oacFoundryRulesGroupDefType;
    reader = std::make_unique<oa::OaDbReader>();
    if (!reader->open(file)) {
        const QString why = reader->lastError();
        // The reader is released before failing, so a failed open leaves no reader for the units.
        reader.reset();
        fail(QStringLiteral("cannot read technology %1: %2").arg(file, why));
    }
    try {
        reader->decodeTables(oa::kDecodeTech);
        // A technology that does not decode whole (cut short or damaged) would open with fewer
        // layers and via definitions, or none, and a save of it would lose the rest: it does not open.
        const QString shortfall = oa::incompleteDecodeReason(*reader);
        // A non-empty reason is thrown so that the catch below drops whatever was made and reports
        // it with the file.
        if (!shortfall.isEmpty())
            throw std::runtime_error(shortfall.toStdString());
        // The first detail record of each layer number; later ones with the same number are
        // ignored.
        QHash<quint32, const oa::TechLayerRecord *> details;
        for (const oa::TechLayerRecord &row : reader->techLayers())
            if (!details.contains(row.number))
                details.insert(row.number, &row);
        // Each named layer row makes one layer object, as oaPhysicalLayer whether or not it has
        // details.
        for (const oa::NamedTechRow &row : reader->techLayerNames()) {
            auto layer = std::make_unique<oaPhysicalLayer>();
            layer->tech = tech;
            layer->number = row.number;
            layer->name = toKitString(row.name);
            if (const oa::TechLayerRecord *d = details.value(row.number, nullptr)) {
                layer->material = d->material;
                layer->routingDir = d->routingDirection;
                // A negative mask number is kept as 0xFFFFFFFF, and techRecords turns that back
                // into -1: -1 becomes 0xFFFFFFFF and returns as -1, while 3 stays 3.
                layer->maskNumber = d->maskNumber < 0 ? 0xFFFFFFFFu : oaUInt4(d->maskNumber);
                // Only layers with a detail record have minimum width and spacing that
                // oaLayerConstraint::find can return.
                layer->hasMinWidth = layer->hasMinSpacing = true;
                layer->minWidth = d->minWidth;
                layer->minSpacing = d->minSpacing;
            } else {
                // A layer without details is recorded here, so techRecords saves it with kind 1.
                otherLayers.insert(layer.get());
            }
            // The first layer of a number is the one found by number; a later layer with the same
            // number stays in layers but is reachable only by name.
            if (!layerByNumber.contains(layer->number))
                layerByNumber.insert(layer->number, layer.get());
            fileRows.insert(layer.get(), row.id);
            layers.push_back(layer.get());
            owned.push_back(std::move(layer));
        }
        const oa::ObjectTableLists &tables = reader->objectTables();
        for (const oa::NamedTechRow &row : tables.purposeNames) {
            auto purpose = std::make_unique<oaPurpose>();
            purpose->tech = tech;
            purpose->number = row.number;
            purpose->name = toKitString(row.name);
            fileRows.insert(purpose.get(), row.id);
            purposes.push_back(purpose.get());
            owned.push_back(std::move(purpose));
        }
        // Via definitions come last because they look their layers up in layerByNumber.
        loadViaDefs(*this, tech, tables);
    } catch (const std::exception &e) {
        // A failed load leaves no partly read objects and openCount at 0.
        drop();
        fail(QStringLiteral("cannot read technology %1: %2").arg(file, QString::fromUtf8(e.what())));
    }
}

namespace {

// -1 stands for no layer in the written record.
qint32 layerNumberOf(const oaLayer *layer) { return layer ? qint32(layer->number) : -1; }

oa::ViaParamWords paramWords(const oa::StdViaParams &block)
{
    quint32 words[oa::StdViaParams::kWords];
    // The block is flattened into kWords words and copied into the writer's fixed array.
    block.toWords(words);
    oa::ViaParamWords out{};
    std::copy(std::begin(words), std::end(words), out.begin());
    return out;
}

// Puts each record at its object's row of the file, the objects made since after them (their rows
// noted in made), and free rows between.
template <class Record, class Object, class Make>
QList<Record> rowsOf(const std::vector<Object *> &objects, const QHash<const oaObject *, quint32> &fileRows,
                     QMap<quint32, Record> fixed, QHash<const oaObject *, quint32> &made, Make record)
{
    // New rows start after the highest fixed row and, below, after the highest file row of any
    // object, so they never take a row already in use.
    quint32 last = fixed.isEmpty() ? 0 : fixed.lastKey();
    for (const Object *o : objects)
        last = std::max(last, fileRows.value(o, 0));
    for (const Object *o : objects) {
        // An object with no file row (0) was made since the read: it takes the next free row,
        // noted in made so save can record it once the write succeeds.
        quint32 row = fileRows.value(o, 0);
        if (row == 0) {
            row = ++last;
            made.insert(o, row);
        }
        // An object placed at a row that fixed already holds replaces that entry.
        fixed.insert(row, record(o));
    }
    QList<Record> out;
    for (auto it = fixed.cbegin(); it != fixed.cend(); ++it) {
        // Gaps are filled with default records. Example: fixed {2: custom}, object A at row 1 and
        // new B: last is 2, B gets 3, and out is [A, custom, B]; rows 1 and 4 alone would give
        // [r1, empty, empty, r4].
        while (quint32(out.size()) + 1 < it.key())
            out.append(Record());
        out.append(it.value());
    }
    return out;
}

// The technology as the writer's records, row for row as its file has them; the sections of the
// file the kit keeps no objects for are carried over from it.
oa::WriteTechnology techRecords(const TechState &s, QHash<const oaObject *, quint32> &made)
{
    oa::WriteTechnology out;
    // A non-physical layer keeps a kind of its own (bit 0).
    out.layers = rowsOf<oa::WriteTechLayer>(s.layers, s.fileRows, {}, made, [&s](const oaLayer *l) {
        oa::WriteTechLayer r;
        // Kind 1 for layers in otherLayers and 0 for the rest.
        r.kind = s.otherLayers.contains(l) ? 1 : 0;
        r.number = l->number;
        r.name = l->name.text();
        if (const auto *physical = dynamic_cast<const oaPhysicalLayer *>(l)) {
            // The reverse of the mapping in load: 0xFFFFFFFF is written as -1.
            r.maskNumber = physical->maskNumber == 0xFFFFFFFFu ? -1 : qint32(physical->maskNumber);
            r.material = quint8(physical->material.value());
            r.routingDirection = quint8(physical->routingDir.value());
        }
        return r;
    });
    out.purposes = rowsOf<oa::WriteTechPurpose>(s.purposes, s.fileRows, {}, made, [](const oaPurpose *p) {
        return oa::WriteTechPurpose{p->number, p->name.text()};
    });
    // The file's custom definitions are kept by row and name only; as the fixed rows below they
    // keep their places between the standard ones.
    QMap<quint32, oa::WriteViaDef> customRows;
    for (auto it = s.fileCustomDefs.cbegin(); it != s.fileCustomDefs.cend(); ++it) {
        oa::WriteViaDef r;
        r.name = it.value();
        r.custom = true;
        customRows.insert(it.key(), r);
    }
    out.viaDefs = rowsOf<oa::WriteViaDef>(s.viaDefs, s.fileRows, customRows, made, [&s](const oaViaDef *def) {
        oa::WriteViaDef r;
        r.name = def->name.text();
        r.layer1 = layerNumberOf(def->layer1);
        r.layer2 = layerNumberOf(def->layer2);
        if (const auto *standard = dynamic_cast<const oaStdViaDef *>(def)) {
            const auto read = s.fileBlocks.constFind(def);
            // A definition read from the file whose values are unchanged is written with its block
            // as read; a changed or new one is rebuilt from its values with no definition, so
            // every override bit is cleared.
            const bool unchanged = read != s.fileBlocks.cend() && viaParamOf(read.value()) == standard->params;
            r.params = paramWords(unchanged ? read.value() : stdViaBlockOf(standard->params, nullptr));
        } else {
            // Definitions that are not standard ones are written with their name and layers,
            // marked custom.
            r.custom = true;
        }
        return r;
    });
    return out;
}

} // namespace

void TechState::save()
{
    // A technology made in memory has no file yet and is written to the library's own tech.db.
    const QString target = file.isEmpty() ? ownTechFile(lib) : file;
    QHash<const oaObject *, quint32> made;
    oa::WriteTechnology records = techRecords(*this, made);
    if (!file.isEmpty()) {
        QFile base(file);
        if (!base.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot save the technology of %1: cannot read %2: %3").arg(label(), file, base.errorString()));
        // The current file's bytes go to the writer as its base, which is where the sections the
        // kit keeps no objects for come from.
        records.base = base.readAll();
    }
    QString error;
    // A failed write fails here, before any state changes, so the rows in made are not recorded
    // and modified stays set.
    if (!oa::writeTechnology(target, records, error))
        fail(QStringLiteral("cannot save the technology of %1: %2").arg(label(), error));
    file = target;
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        fileRows.insert(it.key(), it.value());
    for (oaViaDef *def : viaDefs)
        def->inFile = true;
    // Only a successful write clears modified.
    modified = false;
    // A technology made in memory reads its units from the file from now on.
    if (!reader) {
        auto fresh = std::make_unique<oa::OaDbReader>();
        // If the new file does not open, there is still no reader, and the units stay at their
        // defaults of 1000 and 0.
        if (fresh->open(file)) {
            fresh->decodeTables(oa::kDecodeTech);
            reader = std::move(fresh);
        }
    }
}

void saveTechnologyOfDefinition(const oaStdViaDef &def, const QString &designLabel)
{
    const oaTech *tech = def.getTech();
    TechState *s = tech ? &tech->state() : nullptr;
    // A closed technology, or one open for reading only, cannot be saved, and the design's save
    // fails with both names.
    if (!s || s->openCount <= 0 || s->mode == 'r')
        fail(QStringLiteral("cannot save design %1: its via definition %2 is not in the technology's file, and "
                            "the technology is not open for writing")
                 .arg(designLabel, def.name.text()));
    s->save();
}

void closeTechsOf(const oaLib *lib)
{
    // Drops every technology of the library whatever its open count, so all their objects are
    // destroyed; the oaTech objects themselves stay in kit().techs.
    for (const auto &t : kit().techs)
        if (t->state().lib == lib)
            t->state().drop();
}

oaViaParam viaParamOf(const oa::StdViaParams &b)
{
    oaViaParam p;
    p.setLayer1Enc(oaVector(b.layer1Enc[0], b.layer1Enc[1]));
    p.setLayer2Enc(oaVector(b.layer2Enc[0], b.layer2Enc[1]));
    p.setImplant1Enc(oaVector(b.implant1Enc[0], b.implant1Enc[1]));
    p.setImplant2Enc(oaVector(b.implant2Enc[0], b.implant2Enc[1]));
    p.setLayer1Offset(oaVector(b.layer1Offset[0], b.layer1Offset[1]));
    p.setLayer2Offset(oaVector(b.layer2Offset[0], b.layer2Offset[1]));
    p.setCutSpacing(oaVector(b.cutSpacing[0], b.cutSpacing[1]));
    p.setOriginOffset(oaVector(b.originOffset[0], b.originOffset[1]));
    p.setCutWidth(oaDist(b.cutWidth));
    p.setCutHeight(oaDist(b.cutHeight));
    p.setCutLayer(b.cutLayer);
    // A zero count of columns or rows reads as 1.
    p.setCutColumns(b.cutColumns ? b.cutColumns : 1);
    p.setCutRows(b.cutRows ? b.cutRows : 1);
    return p;
}

oa::StdViaParams stdViaBlockOf(const oaViaParam &values, const oaViaParam *definition)
{
    oa::StdViaParams b;
    // Each vector is stored as two 32-bit values, x then y.
    const auto pair = [](qint32 (&out)[2], const oaVector &v) {
        out[0] = qint32(v.x());
        out[1] = qint32(v.y());
    };
    pair(b.layer1Enc, values.getLayer1Enc());
    pair(b.layer2Enc, values.getLayer2Enc());
    pair(b.implant1Enc, values.getImplant1Enc());
    pair(b.implant2Enc, values.getImplant2Enc());
    pair(b.layer1Offset, values.getLayer1Offset());
    pair(b.layer2Offset, values.getLayer2Offset());
    pair(b.cutSpacing, values.getCutSpacing());
    pair(b.originOffset, values.getOriginOffset());
    b.cutWidth = qint32(values.getCutWidth());
    b.cutHeight = qint32(values.getCutHeight());
    b.cutLayer = values.getCutLayer();
    b.cutColumns = values.getCutColumns();
    b.cutRows = values.getCutRows();
    // Clear the bit of every value that is the via's own: all of them without a definition.
    const oaViaParam none;
    // Without a definition, values are compared with a default oaViaParam, but all makes every bit
    // be cleared anyway.
    const oaViaParam &d = definition ? *definition : none;
    const bool all = definition == nullptr;
    const struct {
        bool differs;
        quint32 bit;
    } fields[] = {
        {!(values.getLayer1Enc() == d.getLayer1Enc()), oa::kOverrideLayer1Enc},
        {!(values.getLayer2Enc() == d.getLayer2Enc()), oa::kOverrideLayer2Enc},
        {!(values.getImplant1Enc() == d.getImplant1Enc()), oa::kOverrideImplant1Enc},
        {!(values.getImplant2Enc() == d.getImplant2Enc()), oa::kOverrideImplant2Enc},
        {!(values.getLayer1Offset() == d.getLayer1Offset()), oa::kOverrideLayer1Offset},
        {!(values.getLayer2Offset() == d.getLayer2Offset()), oa::kOverrideLayer2Offset},
        {!(values.getCutSpacing() == d.getCutSpacing()), oa::kOverrideCutSpacing},
        {!(values.getOriginOffset() == d.getOriginOffset()), oa::kOverrideOriginOffset},
        {values.getCutWidth() != d.getCutWidth(), oa::kOverrideCutWidth},
        {values.getCutHeight() != d.getCutHeight(), oa::kOverrideCutHeight},
        {values.getCutLayer() != d.getCutLayer(), oa::kOverrideCutLayer},
        {values.getCutColumns() != d.getCutColumns(), oa::kOverrideCutColumns},
        {values.getCutRows() != d.getCutRows(), oa::kOverrideCutRows},
    };
    // Only the bits of values that differ (or all of them) are cleared; the rest keep the block's
    // default mask. Example: a definition cut width of 100 and a value of 120 clear
    // kOverrideCutWidth.
    for (const auto &f : fields)
        if (all || f.differs)
            b.overrideMask &= ~f.bit;
    return b;
}

void mergeViaParams(oaViaParam &out, const oa::StdViaParams &b, bool haveDefinition)
{
    // The block's values, with zero columns and rows read as 1 by viaParamOf.
    const oaViaParam own = viaParamOf(b);
    // A cleared override bit marks a value the via sets itself.
    const auto mine = [&](quint32 bit) { return !haveDefinition || !(b.overrideMask & bit); };
    // Values whose bit is set are left as out already holds them, normally the definition's.
    if (mine(oa::kOverrideLayer1Enc))
        out.setLayer1Enc(own.getLayer1Enc());
    if (mine(oa::kOverrideLayer2Enc))
        out.setLayer2Enc(own.getLayer2Enc());
    if (mine(oa::kOverrideImplant1Enc))
        out.setImplant1Enc(own.getImplant1Enc());
    if (mine(oa::kOverrideImplant2Enc))
        out.setImplant2Enc(own.getImplant2Enc());
    if (mine(oa::kOverrideLayer1Offset))
        out.setLayer1Offset(own.getLayer1Offset());
    if (mine(oa::kOverrideLayer2Offset))
        out.setLayer2Offset(own.getLayer2Offset());
    if (mine(oa::kOverrideCutSpacing))
        out.setCutSpacing(own.getCutSpacing());
    if (mine(oa::kOverrideOriginOffset))
        out.setOriginOffset(own.getOriginOffset());
    if (mine(oa::kOverrideCutWidth))
        out.setCutWidth(own.getCutWidth());
    if (mine(oa::kOverrideCutHeight))
        out.setCutHeight(own.getCutHeight());
    if (mine(oa::kOverrideCutLayer))
        out.setCutLayer(own.getCutLayer());
    if (mine(oa::kOverrideCutColumns))
        out.setCutColumns(own.getCutColumns());
    if (mine(oa::kOverrideCutRows))
        out.setCutRows(own.getCutRows());
}

} // namespace oakit

// --- oaTech --------------------------------------------------------------------------------------------

oaTech::oaTech() : d(std::make_unique<TechState>()) {}

oaTech::~oaTech() = default;

oaTech *oaTech::open(const oaLib *lib, oaChar mode)
{
    kitCall();
    // A public open starts at depth 0, so up to kMaxAttachDepth attached libraries are followed.
    return openTech(lib, mode, 0);
}

oaTech *oaTech::open(const oaScalarName &libName, oaChar mode)
{
    kitCall();
    return openTech(requireLib(libName), mode, 0);
}

oaBoolean oaTech::exists(const oaLib *lib, oaBoolean local)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    // A library's own technology, on disk or open, answers at once.
    if (hasOwnTech(lib))
        return true;
    // local asks about the library's own technology only; attached ones are not followed.
    if (local)
        return false;
    const oaLib *current = lib;
    // The same bound as openTech, so exists and open agree on where a chain of attachments ends.
    for (int depth = 0; depth < kMaxAttachDepth; ++depth) {
        current = attachedLib(current);
        if (!current)
            return false;
        if (hasOwnTech(current))
            return true;
    }
    return false;
}

oaBoolean oaTech::exists(const oaScalarName &libName, oaBoolean local)
{
    kitCall();
    oaLib *lib = openLibNamed(libName.kitText());
    // A name that opens no library gives false instead of failing.
    return lib ? exists(lib, local) : false;
}

oaTech *oaTech::create(const oaLib *lib)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    // A library whose tech.db exists, or whose technology is open, cannot get a second one.
    if (hasOwnTech(lib))
        fail(QStringLiteral("library %1 has a technology already").arg(lib->state().name));
    // A closed object left from an earlier open is reused, so there is one object per library.
    oaTech *tech = techObjectOf(lib);
    if (!tech) {
        kit().techs.push_back(std::unique_ptr<oaTech>(new oaTech));
        tech = kit().techs.back().get();
    }
    TechState &s = tech->state();
    // drop clears what an earlier open left; file is cleared so the first save writes the
    // library's own tech.db, and with no reader the units stay at their defaults until then.
    s.drop();
    s.lib = const_cast<oaLib *>(lib);
    s.file.clear();
    s.foundryRules.tech = tech;
    s.foundryRules.defType = oacFoundryRulesGroupDefType;
    s.mode = 'a';
    // Created open once, for appending, and marked changed: it must be saved before the last
    // close, which otherwise drops it.
    s.openCount = 1;
    s.modified = true;
    return tech;
}

oaTech *oaTech::find(const oaLib *lib)
{
    kitCall();
    // find neither opens nor counts an open: it returns only an object that is open already.
    oaTech *tech = lib ? techObjectOf(lib) : nullptr;
    return tech && tech->state().openCount > 0 ? tech : nullptr;
}

void oaTech::attach(const oaLib *lib, const oaScalarName &techLib)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    // An empty name or the library's own name is refused.
    if (techLib.isEmpty() || techLib.kitText() == lib->state().name)
        fail(QStringLiteral("library %1 cannot take its technology from \"%2\"")
                 .arg(lib->state().name, techLib.kitText()));
    oaLibDMData *data = oaLibDMData::open(lib, 'a');
    // Any earlier property of the name is removed so the side file names one library.
    if (oaProp *old = data->propList().find(kTechLibProperty.toUtf8()))
        old->destroy();
    oaStringProp::create(data, toKitString(kTechLibProperty), techLib.bytes().constData());
    try {
        data->save();
    } catch (...) {
        data->close();
        throw;
    }
    data->close();
}

void oaTech::attach(const oaScalarName &lib, const oaScalarName &techLib) { attach(requireLib(lib), techLib); }

void oaTech::getLibName(oaScalarName &out) const
{
    kitCall();
    d->requireOpen();
    out = oaScalarName::fromKitText(d->lib->state().name);
}

oaLib *oaTech::getLib() const
{
    kitCall();
    d->requireOpen();
    return d->lib;
}

oaChar oaTech::getMode() const
{
    kitCall();
    d->requireOpen();
    return d->mode;
}

void oaTech::reopen(oaChar mode)
{
    kitCall();
    // reopen changes only the mode; nothing is read again and the open count stays.
    d->requireOpen();
    if (mode != 'r' && mode != 'a' && mode != 'w')
        fail(QStringLiteral("invalid open mode '%1' for a technology").arg(QChar::fromLatin1(mode)));
    d->mode = mode;
}

void oaTech::save()
{
    kitCall();
    // Saving needs 'a' or 'w'; the rules of the save itself are those of TechState::save.
    d->requireOpen();
    if (d->mode == 'r')
        fail(QStringLiteral("the technology of %1 is open for reading only").arg(d->label()));
    d->save();
}

void oaTech::close()
{
    kitCall();
    d->requireOpen();
    // Only the last close drops the state, and drop does not save: changes not saved by then are
    // lost.
    if (--d->openCount == 0)
        d->drop();
}

oaCollection<oaLayer> oaTech::getLayers() const
{
    kitCall();
    d->requireOpen();
    // The collection is given the address of the state's vector, which drop clears on the last
    // close.
    return oaCollection<oaLayer>(&d->layers);
}

oaCollection<oaPurpose> oaTech::getPurposes() const
{
    kitCall();
    d->requireOpen();
    return oaCollection<oaPurpose>(&d->purposes);
}

oaCollection<oaViaDef> oaTech::getViaDefs() const
{
    kitCall();
    d->requireOpen();
    return oaCollection<oaViaDef>(&d->viaDefs);
}

oaUInt4 oaTech::getDBUPerUU(const oaViewType *viewType) const
{
    kitCall();
    d->requireOpen();
    qint32 dbu = 0;
    quint8 unit = 0;
    // Units come from the reader only for a view type with a positive count; otherwise 1000
    // database units per user unit is returned.
    if (d->reader && viewType && d->reader->unitsForViewType(viewType->name.text(), &dbu, &unit) && dbu > 0)
        return oaUInt4(dbu);
    return 1000;
}

oaUserUnitsType oaTech::getUserUnits(const oaViewType *viewType) const
{
    kitCall();
    d->requireOpen();
    qint32 dbu = 0;
    quint8 unit = 0;
    if (d->reader && viewType && d->reader->unitsForViewType(viewType->name.text(), &dbu, &unit) && dbu > 0)
        return oaUserUnitsType(unit);
    // With no units for the view type, user units type 0 is returned.
    return oaUserUnitsType(0);
}

// --- layers, purposes, rules --------------------------------------------------------------------------

oaLayer *oaLayer::find(const oaTech *tech, oaLayerNum number) { return oaPhysicalLayer::find(tech, number); }

oaLayer *oaLayer::find(const oaTech *tech, const oaString &name)
{
    technologyState(tech);
    // The first layer of the name, physical or not.
    for (oaLayer *l : tech->state().layers)
        if (l->name == name)
            return l;
    return nullptr;
}

oaPhysicalLayer *oaPhysicalLayer::find(const oaTech *tech, oaLayerNum number)
{
    technologyState(tech);
    // Found through layerByNumber, so for a repeated number this is the first layer read with it.
    return tech->state().layerByNumber.value(number, nullptr);
}

oaPhysicalLayer *oaPhysicalLayer::create(oaTech *tech, const oaString &name, oaLayerNum number,
                                         const oaMaterial &material, oaUInt4 maskNumber)
{
    TechState &s = writableTechnologyState(tech);
    if (name.isEmpty())
        fail(QStringLiteral("a layer needs a name"));
    // A new layer may repeat neither the number nor the name of any layer.
    for (const oaLayer *l : s.layers)
        if (l->number == number || l->name == name)
            fail(QStringLiteral("the technology of %1 has a layer %2 (%3) already")
                     .arg(s.label(), l->name.text())
                     .arg(l->number));
    auto layer = std::make_unique<oaPhysicalLayer>();
    layer->tech = tech;
    layer->name = name;
    layer->number = number;
    layer->material = material;
    // A new layer has no file row, so the next save places it after the existing rows.
    layer->maskNumber = maskNumber;
    oaPhysicalLayer *raw = layer.get();
    s.layers.push_back(raw);
    s.layerByNumber.insert(number, raw);
    s.owned.push_back(std::move(layer));
    // Marked changed for the technology, which must be saved before its last close.
    s.modified = true;
    return raw;
}

oaPurpose *oaPurpose::find(const oaTech *tech, oaPurposeNum number)
{
    technologyState(tech);
    // The first purpose with the number.
    for (oaPurpose *p : tech->state().purposes)
        if (p->number == number)
            return p;
    return nullptr;
}

namespace {

// One definition object per type number, for the life of the kit.
template <class Def>
Def *definitionOfType(int type)
{
    kitCall();
    // One object per type for the life of the program; std::map keeps its elements in place, so
    // the returned pointers stay valid as more types are added.
    static std::map<int, Def> defs;
    Def &def = defs[type];
    def.kind = type;
    return &def;
}

} // namespace

oaConstraintGroupDef *oaConstraintGroupDef::get(int type) { return definitionOfType<oaConstraintGroupDef>(type); }

oaLayerConstraintDef *oaLayerConstraintDef::get(int type) { return definitionOfType<oaLayerConstraintDef>(type); }

oaConstraintGroup *oaConstraintGroup::find(const oaConstraintGroupDef *def, const oaTech *tech)
{
    kitCall();
    if (!def || !tech)
        fail(QStringLiteral("a constraint group is found by its definition and technology"));
    tech->state().requireOpen();
    // Only the foundry rules type has a group, the technology's own; any other type gives null.
    return def->kind == oacFoundryRulesGroupDefType ? &tech->state().foundryRules : nullptr;
}

oaLayerConstraint *oaLayerConstraint::find(const oaConstraintGroup *group, oaLayerNum layer,
                                           const oaLayerConstraintDef *def, oaBoolean)
{
    kitCall();
    if (!group || !def || !group->tech)
        fail(QStringLiteral("a layer constraint is found by its group, layer and definition"));
    TechState &s = group->tech->state();
    s.requireOpen();
    const oaPhysicalLayer *l = s.layerByNumber.value(layer, nullptr);
    // Only minimum width and minimum spacing are answered, and only for a layer found by number.
    if (!l || (def->kind != oacMinWidthDefType && def->kind != oacMinSpacingDefType))
        return nullptr;
    const bool width = def->kind == oacMinWidthDefType;
    if (!(width ? l->hasMinWidth : l->hasMinSpacing))
        return nullptr;
    // Each call makes a new constraint owned by the technology, destroyed when it is dropped.
    auto constraint = std::make_unique<oaLayerConstraint>();
    constraint->value.value = width ? l->minWidth : l->minSpacing;
    oaLayerConstraint *raw = constraint.get();
    s.owned.push_back(std::move(constraint));
    return raw;
}

// --- via definitions -------------------------------------------------------------------------------

oaBoolean oaViaParam::operator==(const oaViaParam &o) const
{
    // Equal when every one of the thirteen values is equal.
    return layer1Enc == o.layer1Enc && layer2Enc == o.layer2Enc && implant1Enc == o.implant1Enc
        && implant2Enc == o.implant2Enc && layer1Offset == o.layer1Offset && layer2Offset == o.layer2Offset
        && cutSpacing == o.cutSpacing && originOffset == o.originOffset && cutWidth == o.cutWidth
        && cutHeight == o.cutHeight && cutLayer == o.cutLayer && cutColumns == o.cutColumns && cutRows == o.cutRows;
}

oaViaDef *oaViaDef::find(const oaTech *tech, const oaString &name)
{
    technologyState(tech);
    // The first definition of the name among those loaded or made; the file's custom definitions
    // are not in viaDefs.
    for (oaViaDef *def : tech->state().viaDefs)
        if (def->name == name)
            return def;
    return nullptr;
}

namespace {

void requireNewViaDef(oaTech *tech, const oaString &name, const oaLayer *layer1, const oaLayer *layer2)
{
    TechState &s = writableTechnologyState(tech);
    if (name.isEmpty() || !layer1 || !layer2)
        fail(QStringLiteral("a via definition needs a name and two layers"));
    // Names are checked only against viaDefs, so a name among the file's custom definitions
    // passes; oaCustomViaDef::create then takes that row over.
    for (const oaViaDef *def : s.viaDefs)
        if (def->name == name)
            fail(QStringLiteral("the technology of %1 has a via definition %2 already").arg(s.label(), name.text()));
}

template <class D>
D *addViaDef(oaTech *tech, std::unique_ptr<D> def)
{
    TechState &s = tech->state();
    D *raw = def.get();
    // A new definition has no file row, so a save places it after the existing rows.
    raw->tech = tech;
    s.viaDefs.push_back(raw);
    s.owned.push_back(std::move(def));
    s.modified = true;
    return raw;
}

} // namespace

oaStdViaDef *oaStdViaDef::create(oaTech *tech, const oaString &name, oaLayer *layer1, oaLayer *layer2,
                                 const oaViaParam &params, oaLayer *implant1, oaLayer *implant2)
{
    requireNewViaDef(tech, name, layer1, layer2);
    auto def = std::make_unique<oaStdViaDef>();
    def->name = name;
    def->layer1 = layer1;
    def->layer2 = layer2;
    def->params = params;
    def->implant1 = implant1;
    def->implant2 = implant2;
    return addViaDef(tech, std::move(def));
}

oaCustomViaDef *oaCustomViaDef::create(oaTech *tech, const oaString &name, const oaScalarName &lib,
                                       const oaScalarName &cell, const oaScalarName &view, oaLayer *layer1,
                                       oaLayer *layer2)
{
    requireNewViaDef(tech, name, layer1, layer2);
    auto def = std::make_unique<oaCustomViaDef>();
    def->name = name;
    def->libName = lib;
    def->cellName = cell;
    def->viewName = view;
    def->layer1 = layer1;
    def->layer2 = layer2;
    // The file's definition of that name (kept by name only) is the one made again: it keeps its
    // row, so the technology holds one definition of the name.
    TechState &s = tech->state();
    // Only the first custom row of the name is taken over; it leaves fileCustomDefs so the save
    // does not write the name twice.
    for (auto it = s.fileCustomDefs.begin(); it != s.fileCustomDefs.end(); ++it) {
        if (it.value() == name.text()) {
            s.fileRows.insert(def.get(), it.key());
            s.fileCustomDefs.erase(it);
            break;
        }
    }
    return addViaDef(tech, std::move(def));
}

// A design's technology is its library's own or the one the library takes its technology from;
// it is opened for reading (and stays open, as the kit keeps a design's technology).
oaTech *oaDesign::getTech() const
{
    kitCall();
    const oaLib *lib = getLib();
    // Each call opens the technology for reading once more and never closes it, so each call
    // raises the open count by one.
    return lib && oaTech::exists(lib, false) ? oaTech::open(lib, 'r') : nullptr;
}

} // namespace OpenAccess_4
