// Assembly of a complete design file: the sections in TOC order with the condition under which each
// is written, and one small builder per section, run in the order their bytes follow each other.
#include "DesignImage.h"

#include <diZedeLib/writer/DesignStrings.h>
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/GeneralShapeTables.h>
#include <diZedeLib/writer/ObjectTables.h>
#include <diZedeLib/writer/ShapeTables.h>
#include <diZedeLib/writer/ViaTables.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <QHash>

#include <algorithm>

namespace oa {

namespace {

// Keeps a running union of boxes. The first box is copied in as is, so no starting value is
// needed, and set stays false if nothing was added.
struct BoundingBox {
    ObjBox box;
    bool set = false;
    void grow(const ObjBox &b)
    {
        if (!set) {
            box = b;
            set = true;
            return;
        }
        box.x1 = qMin(box.x1, b.x1);
        box.y1 = qMin(box.y1, b.y1);
        box.x2 = qMax(box.x2, b.x2);
        box.y2 = qMax(box.y2, b.y2);
    }
};

struct VectorDef {
    QString key;
    // The smallest and largest bit index seen for the key.
    quint32 low = 0, high = 0;
};

// Every text of the file, in the order the tables expect, with the positions the builders need.
struct NameList {
    // Every text in string-table order. add always appends, so the same text can appear more than
    // once unless intern is used.
    QList<QString> names;
    // Holds only texts added through intern, mapped to their index. Texts added by add are not in
    // it.
    QHash<QString, qsizetype> interned;
    // Per-row indexes into names, with −1 where an instance, net, term, pin or property value has
    // no text.
    QList<qsizetype> textPos, masterPos, instPos, netPos, termPos, pinPos, propNamePos, propValuePos, vectorPos;
    QList<qsizetype> paramNamePos, paramValuePos; // per parameter row: its name and its string value
    QList<qsizetype> viaDefPos, viaMasterPos; // per via header: its definition; per custom one its master

    qsizetype add(const QString &s)
    {
        names.append(s);
        return names.size() - 1;
    }
    // Returns the index of an earlier interned copy if one exists. Nets, terms, parameter texts
    // and via definition names with equal text therefore share one entry.
    qsizetype intern(const QString &s)
    {
        const auto hit = interned.constFind(s);
        if (hit != interned.constEnd())
            return hit.value();
        const qsizetype i = add(s);
        interned.insert(s, i);
        return i;
    }
};

// What the sections of one design are made of, worked out as the builders run.
struct DesignParts {
    // Keeps references to the design, its connectivity and the caller's error text, so the design
    // must outlive these parts.
    DesignParts(const WriteDesign &design, quint64 when, QString &error)
        : d(design), c(design.connectivity), seconds(when), errorText(error)
    {
    }

    const WriteDesign &d;
    const WriteConnectivity &c;
    quint64 seconds;
    QString &errorText;
    QList<quint32> globals;                 // rows of the global nets
    QList<VectorDef> vectorDefs;
    QList<quint32> vectorIndex;             // per instance: its vector definition
    QList<const WriteInstRecord *> masters; // in order of first use
    QList<quint32> masterIndex;             // per instance: its master
    QList<WriteParamRecord> params;         // the masters' parameters in master order
    QList<quint32> paramOwners;             // per parameter: its master's header row
    NameList nl;
    QList<quint64> offsets;                 // per name: its string offset
    QList<quint64> masterRows;              // name-table rows of the masters' library, cell, view
    // Filled by the name-table builder. instRows holds each named instance's row, while netRefs
    // and termRefs hold twice the row. All three are −1 when a row has no name.
    QList<qint32> instRows, netRefs, termRefs;
    // Via headers: one per definition, parameter block and master in order of first use.
    QList<const WriteViaRecord *> viaHeaders;
    QList<quint32> viaHeaderIndex;          // per via: its header
    QList<ViaParamWords> viaParams;         // distinct parameter blocks in order of first use
    QList<quint32> viaHeaderParam;          // per header: 1-based parameter row, 0 none
    QList<quint64> viaMasterRows;           // name-table rows of the custom headers' masters
    BoundingBox bbox;

    // A negative position maps to offset 0. offsets is filled only by the string-table builder, so
    // this is valid only after it runs.
    quint64 offsetOf(qsizetype pos) const { return pos < 0 ? 0 : offsets.at(pos); }
};

bool always(const DesignParts &) { return true; }
bool hasProps(const DesignParts &p) { return !p.c.props.isEmpty(); }
bool hasNets(const DesignParts &p) { return !p.c.nets.isEmpty(); }
bool hasGlobals(const DesignParts &p) { return !p.globals.isEmpty(); }
bool hasTerms(const DesignParts &p) { return !p.c.terms.isEmpty(); }
bool hasShapes(const DesignParts &p) { return !p.d.shapes.isEmpty(); }
bool hasInstances(const DesignParts &p) { return !p.d.instances.isEmpty(); }
bool hasVectors(const DesignParts &p) { return !p.vectorDefs.isEmpty(); }
bool hasInstTerms(const DesignParts &p) { return !p.c.instTerms.isEmpty(); }
bool hasPins(const DesignParts &p) { return !p.c.pins.isEmpty(); }
bool hasParams(const DesignParts &p) { return !p.params.isEmpty(); }
bool hasBoundaries(const DesignParts &p) { return !p.c.prBoundaries.isEmpty(); }
bool hasVias(const DesignParts &p) { return !p.d.vias.isEmpty(); }
bool hasViaParams(const DesignParts &p) { return !p.viaParams.isEmpty(); }
bool hasCustomVias(const DesignParts &p) { return !p.nl.viaMasterPos.isEmpty(); }
// Also decides whether the name-table builder writes a real table or the stored empty one.
bool anyNamed(const DesignParts &p) { return hasInstances(p) || hasNets(p) || hasTerms(p) || hasCustomVias(p); }

// The sections of a design file in TOC order, each with the condition under which it is written.
struct TocSlot {
    quint64 id;
    // Tested after all collection and before any builder runs, so it must depend only on the
    // design and the collected lists.
    bool (*present)(const DesignParts &);
};
// This gives the TOC order. Props sit before nets here, although the builders write their bytes
// after the vias.
const TocSlot kToc[] = {
    {id(SectionId::Header), always},
    {id(SectionId::ZFlags), always},
    {id(SectionId::DataModelRev), always},
    {id(SectionId::SoftwareBuildInfo), always},
    {id(SectionId::Flags), always},
    {id(SectionId::TimeStamp), always},
    {id(SectionId::CreateTime), always},
    {id(SectionId::LastSavedTime), always},
    {id(SectionId::IPADValid), always},
    {id(SectionId::DataTblMap), always},
    {id(SectionId::DataTblMapDM4FixedTbls), always},
    {kHeaderTrailerTable, always},
    {id(SectionId::PreDM5StringTbl), always},
    {id(SectionId::NameTbl), always},
    {tableId(CommonCode::Prop), hasProps},
    {tableId(DesignCode::Net), hasNets},
    {tableId(DesignCode::GlobalMem), hasGlobals},
    {tableId(DesignCode::Term), hasTerms},
    {tableId(DesignCode::Occurrence), always},
    {tableId(DesignCode::LPPHeader), hasShapes},
    {tableId(DesignCode::LayerHeader), hasShapes},
    {tableId(DesignCode::Shape), hasShapes},
    {tableId(DesignCode::InstHeader), hasInstances},
    {tableId(DesignCode::Inst), hasInstances},
    {tableId(DesignCode::VectorInstDef), hasVectors},
    {tableId(DesignCode::InstTerm), hasInstTerms},
    {tableId(DesignCode::Pin), hasPins},
    {tableId(DesignCode::DesignParam), hasParams},
    {tableId(DesignCode::Boundary), hasBoundaries},
    {tableId(DesignCode::ViaHeader), hasVias},
    {tableId(DesignCode::DesignViaParam), hasViaParams},
    {tableId(DesignCode::Block), always},
    {tableId(DesignCode::Module), always},
    {tableId(DesignCode::Via), hasVias},
    {id(SectionId::EODMarker), always},
};

// Global nets and vector definitions: both decide the section list.
void collectGlobalsAndVectors(DesignParts &p)
{
    // Global nets are recorded by their row in the net list.
    for (qsizetype i = 0; i < p.c.nets.size(); ++i)
        if (p.c.nets.at(i).global)
            p.globals.append(quint32(i));
    QHash<QString, quint32> vectorByKey;
    for (const WriteInstRecord &r : p.d.instances) {
        // Non-vector instances get 0 so that vectorIndex keeps one entry per instance.
        if (r.kind != InstKind::Vector && r.kind != InstKind::VectorBit) {
            p.vectorIndex.append(0);
            continue;
        }
        // The key is the base name, else the instance name, else "V". Instances with the same key
        // share one definition.
        const QString key = !r.baseName.isEmpty() ? r.baseName : !r.name.isEmpty() ? r.name : QStringLiteral("V");
        // A vector's range may run either way (I[4:1]); its definition spans the bits whatever their order.
        const qint32 first = r.kind == InstKind::Vector ? r.rangeStart : r.bitIndex;
        const qint32 last = r.kind == InstKind::Vector ? r.rangeStop : r.bitIndex;
        // For example, I[4:1] gives low 1 and high 4. A later bit I[6] under the same key widens
        // that definition to high 6.
        const quint32 low = quint32(qMin(first, last));
        const quint32 high = quint32(qMax(first, last));
        const auto hit = vectorByKey.constFind(key);
        if (hit == vectorByKey.constEnd()) {
            vectorByKey.insert(key, quint32(p.vectorDefs.size()));
            p.vectorIndex.append(quint32(p.vectorDefs.size()));
            p.vectorDefs.append({key, low, high});
        } else {
            VectorDef &v = p.vectorDefs[hit.value()];
            v.low = qMin(v.low, low);
            v.high = qMax(v.high, high);
            p.vectorIndex.append(hit.value());
        }
    }
}

// Via headers: vias of one definition with the same parameters (or the same master) share one.
void collectViaHeaders(DesignParts &p)
{
    QHash<QString, quint32> headerByKey;
    QHash<QByteArray, quint32> paramByBytes;
    // The ASCII unit separator keeps joined fields from running into each other in the key.
    const QChar sep(0x1F);
    for (const WriteViaRecord &v : p.d.vias) {
        // Every standard header has a block, as in real files (a via without values of its own the
        // default one, which takes everything from its definition): readers given none look for
        // one in other columns.
        const ViaParamWords words = v.hasParams ? v.params : defaultViaParamWords();
        QByteArray block;
        // Custom vias carry no parameter block, so they never get a parameter row.
        if (!v.custom)
            block = QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof words));
        // Custom headers are keyed by definition and master, and standard ones by definition and
        // the hex of their block.
        const QString key = v.custom ? QStringLiteral("c") + v.viaDefName + sep + v.libName + sep + v.cellName + sep + v.viewName
                                     : QStringLiteral("s") + v.viaDefName + sep + QString::fromLatin1(block.toHex());
        auto hit = headerByKey.constFind(key);
        if (hit == headerByKey.constEnd()) {
            quint32 paramRow = 0;
            // Identical blocks share one row even across definitions. The row is 1-based because
            // it is the list size after appending.
            if (!block.isEmpty()) {
                auto known = paramByBytes.constFind(block);
                if (known == paramByBytes.constEnd()) {
                    p.viaParams.append(words);
                    known = paramByBytes.insert(block, quint32(p.viaParams.size()));
                }
                paramRow = known.value();
            }
            // A new header's index is its position in viaHeaders. Every via, new or repeated,
            // records the index of its header.
            hit = headerByKey.insert(key, quint32(p.viaHeaders.size()));
            p.viaHeaders.append(&v);
            p.viaHeaderParam.append(paramRow);
        }
        p.viaHeaderIndex.append(hit.value());
    }
}

// What tells one master (a parameterised master's variant: with its values) from another.
QString masterKey(const WriteInstRecord &r)
{
    // Floats are written with 9 and doubles with 17 significant digits, enough for distinct values
    // to give distinct keys.
    const QChar sep(0x1F);
    QString key = r.libName + sep + r.cellName + sep + r.viewName;
    for (const WriteParamRecord &v : r.params) {
        key += sep + v.name + sep + QString::number(int(v.valueType)) + sep + v.stringValue + sep
               + QString::number(v.intValue) + sep + QString::number(double(v.floatValue), 'g', 9) + sep
               + QString::number(v.doubleValue, 'g', 17) + sep + QString::number(int(v.boolValue));
    }
    return key;
}

// Masters in order of first use, and every text in the order the string table keeps them.
void collectNames(DesignParts &p)
{
    QHash<QString, quint32> masterByKey;
    for (const WriteInstRecord &r : p.d.instances) {
        const QString key = masterKey(r);
        // Only a new master adds its parameters, each owned by the master's index. Instances that
        // resolve to an existing master add none.
        if (!masterByKey.contains(key)) {
            masterByKey.insert(key, quint32(p.masters.size()));
            for (const WriteParamRecord &v : r.params) {
                p.params.append(v);
                p.paramOwners.append(quint32(p.masters.size()));
            }
            p.masters.append(&r);
        }
        p.masterIndex.append(masterByKey.value(key));
    }
    NameList &nl = p.nl;
    // The order of the adds below is the string-table order: cell name, texts, master names, then
    // instance, net, term, pin, property, vector, parameter and via names.
    nl.add(p.d.cellName);
    for (const WriteShapeRecord &s : p.d.shapes)
        if (s.kind == ShapeKind::Text || s.kind == ShapeKind::EvalText)
            nl.textPos.append(nl.add(s.text));
    for (const WriteInstRecord *m : p.masters) {
        nl.masterPos.append(nl.add(m->libName));
        nl.masterPos.append(nl.add(m->cellName));
        nl.masterPos.append(nl.add(m->viewName));
    }
    for (const WriteInstRecord &r : p.d.instances)
        nl.instPos.append(r.name.isEmpty() ? -1 : nl.add(r.name));
    for (const WriteNetRecord &n : p.c.nets)
        nl.netPos.append(n.name.isEmpty() ? -1 : nl.intern(n.name));
    for (const WriteTermRecord &t : p.c.terms)
        nl.termPos.append(t.name.isEmpty() ? -1 : nl.intern(t.name));
    for (const WritePinRecord &pin : p.c.pins)
        nl.pinPos.append(pin.name.isEmpty() ? -1 : nl.add(pin.name));
    for (const WritePropRecord &prop : p.c.props) {
        nl.propNamePos.append(nl.add(prop.name));
        // String and enum values, and the type name of an application value, live in the string table.
        const PropValueType type = PropValueType(prop.valueType);
        const bool named = type == PropValueType::String || type == PropValueType::Enum;
        // Values of other types get −1, which offsetOf turns into offset 0.
        nl.propValuePos.append(named                        ? nl.add(prop.stringValue)
                               : type == PropValueType::App ? nl.add(prop.appType)
                                                            : -1);
    }
    for (const VectorDef &v : p.vectorDefs)
        nl.vectorPos.append(nl.add(v.key));
    for (const WriteParamRecord &v : p.params) {
        nl.paramNamePos.append(nl.intern(v.name));
        nl.paramValuePos.append(v.valueType == ParamValueType::String ? nl.intern(v.stringValue) : -1);
    }
    // Each custom header adds three entries in header order. The via builder walks them with its
    // own counter.
    for (const WriteViaRecord *v : p.viaHeaders) {
        nl.viaDefPos.append(nl.intern(v->viaDefName));
        if (v->custom) {
            nl.viaMasterPos.append(nl.add(v->libName));
            nl.viaMasterPos.append(nl.add(v->cellName));
            nl.viaMasterPos.append(nl.add(v->viewName));
        }
    }
}

using SectionBuilder = bool (*)(DesignParts &, DesignImage &);

bool writeHeader(DesignParts &p, DesignImage &img)
{
    img.appendHeader(headerSection(p.seconds));
    return true;
}

// Aligns to 8 bytes, writes the string table in place and records its span. It also fills offsets,
// which every later builder reads through offsetOf.
bool writeStrings(DesignParts &p, DesignImage &img)
{
    img.padTo8();
    const qint64 start = img.size();
    buildUtf8StringTable(p.offsets, img.bytes(), p.nl.names);
    img.set(id(SectionId::PreDM5StringTbl), quint64(start), quint64(img.size() - start));
    return true;
}

// The general name table whenever an instance, net or term is there; the stored empty one else.
bool writeNameTable(DesignParts &p, DesignImage &img)
{
    // Everything starts at −1, so rows left unnamed, and all rows when the stored empty table is
    // used, read as having no name.
    p.instRows = QList<qint32>(p.d.instances.size(), -1);
    p.netRefs = QList<qint32>(p.c.nets.size(), -1);
    p.termRefs = QList<qint32>(p.c.terms.size(), -1);
    if (!anyNamed(p)) {
        img.append(id(SectionId::NameTbl), storedEmptyNameTable(), false);
        return true;
    }
    const NameList &nl = p.nl;
    QList<quint32> entries;
    const auto named = [](const QList<qsizetype> &pos) {
        return std::any_of(pos.begin(), pos.end(), [](qsizetype i) { return i >= 0; });
    };
    // The leading zero entry is added only when some instance, net or term is named. Custom via
    // masters alone do not add it.
    if (named(nl.instPos) || named(nl.netPos) || named(nl.termPos))
        entries.append(0);
    for (qsizetype i = 0; i < nl.instPos.size(); ++i) {
        if (nl.instPos.at(i) < 0)
            continue;
        p.instRows[i] = qint32(entries.size());
        // Each entry is twice the string offset plus one. For example, offset 10 gives 21.
        entries.append(quint32(2 * p.offsetOf(nl.instPos.at(i)) + 1));
    }
    // Nets and terms record twice their row, where instances record the row itself.
    const auto refs = [&](const QList<qsizetype> &pos, QList<qint32> &out) {
        for (qsizetype i = 0; i < pos.size(); ++i) {
            if (pos.at(i) < 0)
                continue;
            out[i] = qint32(2 * entries.size());
            entries.append(quint32(2 * p.offsetOf(pos.at(i)) + 1));
        }
    };
    refs(nl.netPos, p.netRefs);
    refs(nl.termPos, p.termRefs);
    // The instance header names its masters' library, cell and view by name-table row + 1.
    for (qsizetype pos : nl.masterPos) {
        p.masterRows.append(quint64(entries.size()));
        entries.append(quint32(2 * p.offsetOf(pos) + 1));
    }
    // Custom via masters follow, three rows per custom header, and are read back by the via
    // builder.
    for (qsizetype pos : nl.viaMasterPos) {
        p.viaMasterRows.append(quint64(entries.size()));
        entries.append(quint32(2 * p.offsetOf(pos) + 1));
    }
    img.append(id(SectionId::NameTbl), buildNameTable(entries), false);
    return true;
}

bool writeNets(DesignParts &p, DesignImage &img)
{
    // Pads to 8 even when no net table follows.
    img.padTo8();
    if (!hasNets(p))
        return true;
    const WriteConnectivity &c = p.c;
    QList<qint32> firstTerm(c.nets.size(), -1), firstInstTerm(c.nets.size(), -1);
    // Walking backwards lets each net's lowest-indexed term win, and out-of-range nets are
    // skipped. For example, terms on nets 2, 5, 2 give firstTerm[2] = 0 and firstTerm[5] = 1.
    for (qsizetype i = c.terms.size() - 1; i >= 0; --i) {
        const qint32 n = c.terms.at(i).net;
        if (n >= 0 && n < c.nets.size())
            firstTerm[n] = qint32(i);
    }
    for (qsizetype i = c.instTerms.size() - 1; i >= 0; --i) {
        const qint32 n = c.instTerms.at(i).net;
        if (n >= 0 && n < c.nets.size())
            firstInstTerm[n] = qint32(i);
    }
    img.append(tableId(DesignCode::Net), buildNetTable(c.nets, p.netRefs, firstTerm, firstInstTerm), true);
    return true;
}

bool writeGlobals(DesignParts &p, DesignImage &img)
{
    if (hasGlobals(p))
        img.append(tableId(DesignCode::GlobalMem), buildGlobalMemTable(p.globals), true);
    return true;
}

bool writeTerms(DesignParts &p, DesignImage &img)
{
    if (hasTerms(p))
        img.append(tableId(DesignCode::Term), buildTermTable(p.c.terms, p.termRefs), true);
    return true;
}

// The stored table is written in every file whatever the design holds.
bool writeOccurrences(DesignParts &, DesignImage &img)
{
    img.append(tableId(DesignCode::Occurrence), storedOccurrenceTable(), true);
    return true;
}

bool writeShapes(DesignParts &p, DesignImage &img)
{
    if (!hasShapes(p))
        return true;
    // Paths, polygons and lines grow the box by their points, and other writable kinds by their
    // stored box.
    for (const WriteShapeRecord &s : p.d.shapes) {
        if (s.kind == ShapeKind::Path || s.kind == ShapeKind::Polygon || s.kind == ShapeKind::Line) {
            if (!s.points.isEmpty())
                p.bbox.grow(pointsBox(s.points));
        } else if (isWritableShapeKind(s.kind)) {
            p.bbox.grow(s.box);
        }
    }
    ShapeTables sections;
    // When collectMultiLppShapes returns false, the general tables are written instead, and their
    // failure message lands in errorText.
    if (!collectMultiLppShapes(p.d.shapes, sections)) {
        QList<quint64> textOffsets;
        for (qsizetype pos : p.nl.textPos)
            textOffsets.append(p.offsetOf(pos));
        const auto put = [&img](quint64 section, const ColumnEmitter &write) { img.write(section, write, true); };
        return writeGeneralShapeTables(p.d.shapes, textOffsets, put, p.errorText);
    }
    img.append(tableId(DesignCode::LPPHeader), sections.lppHeader, true);
    img.append(tableId(DesignCode::LayerHeader), sections.layerHeader, true);
    img.append(tableId(DesignCode::Shape), sections.shape, true);
    return true;
}

bool writeInstances(DesignParts &p, DesignImage &img)
{
    if (!hasInstances(p))
        return true;
    // Instances grow the box by their origin point only.
    for (const WriteInstRecord &r : p.d.instances)
        p.bbox.grow({r.origin.x, r.origin.y, r.origin.x, r.origin.y});
    QList<quint64> libs, cells, views;
    for (qsizetype m = 0; m < p.masters.size(); ++m) {
        libs.append(p.masterRows.at(3 * m));
        cells.append(p.masterRows.at(3 * m + 1));
        views.append(p.masterRows.at(3 * m + 2));
    }
    img.append(tableId(DesignCode::InstHeader), buildInstHeaderTable(libs, cells, views), true);
    img.append(tableId(DesignCode::Inst), buildInstTable(p.d.instances, p.masterIndex, p.instRows, p.vectorIndex), true);
    return true;
}

bool writeVectors(DesignParts &p, DesignImage &img)
{
    if (!hasVectors(p))
        return true;
    QList<quint32> keys, lows, highs;
    for (qsizetype i = 0; i < p.vectorDefs.size(); ++i) {
        // Keys are string offsets plus one, and bounds are stored plus one. For example, bits 1 to
        // 4 are stored as 2 and 5.
        keys.append(quint32(p.offsetOf(p.nl.vectorPos.at(i))) + 1);
        lows.append(p.vectorDefs.at(i).low + 1);
        highs.append(p.vectorDefs.at(i).high + 1);
    }
    img.append(tableId(DesignCode::VectorInstDef), buildVectorInstDefTable(keys, lows, highs), true);
    return true;
}

bool writeInstTerms(DesignParts &p, DesignImage &img)
{
    if (hasInstTerms(p))
        img.append(tableId(DesignCode::InstTerm), buildInstTermTable(p.c.instTerms), true);
    return true;
}

bool writePins(DesignParts &p, DesignImage &img)
{
    if (!hasPins(p))
        return true;
    QList<qint32> pinRefs;
    // Each pin gets its string offset, and an unnamed pin gets 0.
    for (qsizetype pos : p.nl.pinPos)
        pinRefs.append(qint32(p.offsetOf(pos)));
    img.append(tableId(DesignCode::Pin), buildPinTable(p.c.pins, pinRefs), true);
    return true;
}

bool writeParams(DesignParts &p, DesignImage &img)
{
    if (!hasParams(p))
        return true;
    QList<quint32> names, values;
    for (qsizetype i = 0; i < p.params.size(); ++i) {
        names.append(quint32(p.offsetOf(p.nl.paramNamePos.at(i))));
        // Non-string parameters get value 0 through offsetOf.
        values.append(quint32(p.offsetOf(p.nl.paramValuePos.at(i))));
    }
    img.append(tableId(DesignCode::DesignParam), buildDesignParamTable(p.params, p.paramOwners, names, values), true);
    return true;
}

bool writeBoundaries(DesignParts &p, DesignImage &img)
{
    if (!hasBoundaries(p))
        return true;
    // Each boundary's points grow the design box before the table is written.
    for (const QList<ObjPoint> &poly : p.c.prBoundaries)
        p.bbox.grow(pointsBox(poly));
    img.append(tableId(DesignCode::Boundary), buildBoundaryTable(p.c.prBoundaries, p.c.prBoundaryBoxes), true);
    return true;
}

bool writeVias(DesignParts &p, DesignImage &img)
{
    if (!hasVias(p))
        return true;
    for (const WriteViaRecord &v : p.d.vias)
        p.bbox.grow({v.origin.x, v.origin.y, v.origin.x, v.origin.y});
    QList<ViaHeaderRow> headers;
    // Counts the custom headers seen so far, indexing viaMasterRows in threes. Standard headers
    // leave those row fields at their defaults.
    qsizetype master = 0;
    for (qsizetype h = 0; h < p.viaHeaders.size(); ++h) {
        ViaHeaderRow row;
        row.defNameRef = quint32(p.offsetOf(p.nl.viaDefPos.at(h))) + 1;
        row.paramRow = p.viaHeaderParam.at(h);
        if (p.viaHeaders.at(h)->custom) {
            row.libRow = quint32(p.viaMasterRows.at(3 * master)) + 1;
            row.cellRow = quint32(p.viaMasterRows.at(3 * master + 1)) + 1;
            row.viewRow = quint32(p.viaMasterRows.at(3 * master + 2)) + 1;
            ++master;
        }
        headers.append(row);
    }
    QList<quint32> headerRows;
    // Each via refers to its header by its 1-based row.
    for (quint32 h : p.viaHeaderIndex)
        headerRows.append(h + 1);
    img.append(tableId(DesignCode::ViaHeader), buildViaHeaderTable(headers), true);
    if (hasViaParams(p))
        img.append(tableId(DesignCode::DesignViaParam), buildDesignViaParamTable(p.viaParams), true);
    img.append(tableId(DesignCode::Via), buildViaTable(p.d.vias, headerRows), true);
    return true;
}

bool writeProps(DesignParts &p, DesignImage &img)
{
    if (!hasProps(p))
        return true;
    QList<quint32> names, values;
    for (qsizetype i = 0; i < p.c.props.size(); ++i) {
        names.append(quint32(p.offsetOf(p.nl.propNamePos.at(i))));
        values.append(quint32(p.offsetOf(p.nl.propValuePos.at(i))));
    }
    img.append(tableId(CommonCode::Prop), buildPropTable(p.c.props, names, values), true);
    return true;
}

// The block table carries the design's box: of every figure, placement and boundary written.
bool writeBlock(DesignParts &p, DesignImage &img)
{
    QByteArray block = storedBlockTable();
    // The box is patched in only when some shape, instance, boundary or via grew it; otherwise the
    // stored table goes out unchanged.
    if (p.bbox.set)
        putBox(block, kBlockTableBoxOffset, p.bbox.box);
    img.append(tableId(DesignCode::Block), block, true);
    return true;
}

bool writeModule(DesignParts &, DesignImage &img)
{
    img.append(tableId(DesignCode::Module), storedModuleTable(), true);
    return true;
}

// The builders in the order their bytes follow each other in the file (the end marker follows).
const SectionBuilder kBuilders[] = {writeHeader,     writeStrings, writeNameTable, writeNets,  writeGlobals,
                                    writeTerms,      writeOccurrences, writeShapes, writeInstances, writeVectors,
                                    writeInstTerms,  writePins,    writeParams, writeBoundaries, writeVias,  writeProps,  writeBlock,
                                    writeModule};

} // namespace

// Collection comes first, because collectNames reads the via headers and the sections present
// depend on globals, vectors and parameters. Builders then run in byte order, stopping at the
// first failure. The name table must precede nets, terms, instances and vias, which read its rows.
// The block must come after every builder that grows the box.
bool assembleDesignFile(const WriteDesign &d, bool compress, quint64 seconds, QByteArray &out, QString &errorText)
{
    DesignParts p(d, seconds, errorText);
    collectGlobalsAndVectors(p);
    collectViaHeaders(p);
    // Rejects the design before any names are collected when it has more distinct via headers than
    // kMaxViaHeaders.
    if (p.viaHeaders.size() > kMaxViaHeaders) {
        errorText = QStringLiteral("%1 distinct vias (definition, values or master): at most %2 can be read back")
                        .arg(p.viaHeaders.size())
                        .arg(kMaxViaHeaders);
        return false;
    }
    collectNames(p);
    QList<quint64> ids;
    for (const TocSlot &slot : kToc)
        if (slot.present(p))
            ids.append(slot.id);
    DesignImage img(ids, compress);
    for (SectionBuilder build : kBuilders)
        if (!build(p, img))
            return false;
    // out is set only on success. On failure it keeps whatever it held and errorText gives the
    // reason.
    out = img.finish();
    return true;
}

} // namespace oa
