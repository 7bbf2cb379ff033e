// Assembly of a complete design file: names and strings, object tables, stored blocks, TOC.
#include "DesignImage.h"

#include <diZedeLib/writer/DesignStrings.h>
#include <diZedeLib/writer/DesignWriter.h>
#include <diZedeLib/writer/GeneralShapeTables.h>
#include <diZedeLib/writer/ObjectTables.h>
#include <diZedeLib/writer/ShapeTables.h>

#include <QHash>

#include <algorithm>

namespace oa {

namespace {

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
    quint32 low = 0, high = 0;
};

// Every text of the file, in the order the tables expect, with the positions the builders need.
struct NameList {
    QList<QString> names;
    QHash<QString, qsizetype> interned;
    QList<qsizetype> textPos, masterPos, instPos, netPos, termPos, pinPos, propNamePos, propValuePos, vectorPos;

    qsizetype add(const QString &s)
    {
        names.append(s);
        return names.size() - 1;
    }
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

void putI32(QByteArray &b, qsizetype at, qint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((quint32(v) >> (8 * i)) & 0xFF);
}

} // namespace

bool assembleDesignFile(const WriteDesign &d, bool compress, quint64 seconds, QByteArray &out, QString &errorText)
{
    const WriteConnectivity &c = d.connectivity;
    // Global nets and vector definitions decide the section list.
    QList<quint32> globals;
    for (qsizetype i = 0; i < c.nets.size(); ++i)
        if (c.nets.at(i).global)
            globals.append(quint32(i));
    QList<VectorDef> vectorDefs;
    QHash<QString, quint32> vectorByKey;
    QList<quint32> vectorIndex;
    for (const WriteInstRecord &r : d.instances) {
        if (r.kind != 2 && r.kind != 3) {
            vectorIndex.append(0);
            continue;
        }
        const QString key = !r.baseName.isEmpty() ? r.baseName : !r.name.isEmpty() ? r.name : QStringLiteral("V");
        const quint32 low = quint32(r.kind == 2 ? r.rangeStart : r.bitIndex);
        const quint32 high = quint32(r.kind == 2 ? r.rangeStop : r.bitIndex);
        const auto hit = vectorByKey.constFind(key);
        if (hit == vectorByKey.constEnd()) {
            vectorByKey.insert(key, quint32(vectorDefs.size()));
            vectorIndex.append(quint32(vectorDefs.size()));
            vectorDefs.append({key, low, high});
        } else {
            VectorDef &v = vectorDefs[hit.value()];
            v.low = qMin(v.low, low);
            v.high = qMax(v.high, high);
            vectorIndex.append(hit.value());
        }
    }

    QList<quint64> ids = {1, 42, 28, 29, 4, 5, 25, 6, 37, 7, 31, 0x13e, 10, 11};
    auto addIf = [&ids](bool cond, quint64 id) {
        if (cond)
            ids.append(id);
    };
    addIf(!c.props.isEmpty(), 12);
    addIf(!c.nets.isEmpty(), 0x101);
    addIf(!globals.isEmpty(), 0x13c);
    addIf(!c.terms.isEmpty(), 0x103);
    ids.append(0x10c);
    for (quint64 id : {0x10d, 0x10e, 0x10f})
        addIf(!d.shapes.isEmpty(), id);
    addIf(!d.instances.isEmpty(), 0x105);
    addIf(!d.instances.isEmpty(), 0x107);
    addIf(!vectorDefs.isEmpty(), 0x108);
    addIf(!c.instTerms.isEmpty(), 0x109);
    addIf(!c.pins.isEmpty(), 0x111);
    addIf(!c.prBoundaries.isEmpty(), 0x11a);
    ids << 0x132 << 0x133 << 40;

    DesignImage img(ids, compress);
    img.appendHeader(headerSection(seconds));

    // Masters in order of first use.
    QHash<QString, quint32> masterByKey;
    QList<const WriteInstRecord *> masters;
    QList<quint32> masterIndex;
    const QChar sep(0x1F);
    for (const WriteInstRecord &r : d.instances) {
        const QString key = r.libName + sep + r.cellName + sep + r.viewName;
        if (!masterByKey.contains(key)) {
            masterByKey.insert(key, quint32(masters.size()));
            masters.append(&r);
        }
        masterIndex.append(masterByKey.value(key));
    }

    NameList nl;
    nl.add(d.cellName);
    for (const WriteShapeRecord &s : d.shapes)
        if (s.kind == 3 || s.kind == 7)
            nl.textPos.append(nl.add(s.text));
    for (const WriteInstRecord *m : masters) {
        nl.masterPos.append(nl.add(m->libName));
        nl.masterPos.append(nl.add(m->cellName));
        nl.masterPos.append(nl.add(m->viewName));
    }
    for (const WriteInstRecord &r : d.instances)
        nl.instPos.append(r.name.isEmpty() ? -1 : nl.add(r.name));
    for (const WriteNetRecord &n : c.nets)
        nl.netPos.append(n.name.isEmpty() ? -1 : nl.intern(n.name));
    for (const WriteTermRecord &t : c.terms)
        nl.termPos.append(t.name.isEmpty() ? -1 : nl.intern(t.name));
    for (const WritePinRecord &p : c.pins)
        nl.pinPos.append(p.name.isEmpty() ? -1 : nl.add(p.name));
    for (const WritePropRecord &p : c.props) {
        nl.propNamePos.append(nl.add(p.name));
        // String and enum values, and the type name of an application value, live in the string table.
        const bool named = p.valueType == 4 || p.valueType == 12;
        nl.propValuePos.append(named ? nl.add(p.stringValue) : p.valueType == 5 ? nl.add(p.appType) : -1);
    }
    for (const VectorDef &v : vectorDefs)
        nl.vectorPos.append(nl.add(v.key));

    img.padTo8();
    QList<quint64> offsets;
    const qint64 stringStart = img.size();
    buildUtf8StringTable(offsets, img.bytes(), nl.names);
    img.set(10, quint64(stringStart), quint64(img.size() - stringStart));
    auto offsetOf = [&offsets](qsizetype pos) -> quint64 { return pos < 0 ? 0 : offsets.at(pos); };

    // Name table: the general table whenever an instance, net or term is there.
    QList<quint64> masterRows;
    QList<qint32> instRows(d.instances.size(), -1), netRefs(c.nets.size(), -1), termRefs(c.terms.size(), -1);
    if (d.instances.isEmpty() && c.nets.isEmpty() && c.terms.isEmpty()) {
        img.append(11, storedEmptyNameTable(), false);
    } else {
        QList<quint32> entries;
        const bool anyNamed = std::any_of(nl.instPos.begin(), nl.instPos.end(), [](qsizetype p) { return p >= 0; })
                              || std::any_of(nl.netPos.begin(), nl.netPos.end(), [](qsizetype p) { return p >= 0; })
                              || std::any_of(nl.termPos.begin(), nl.termPos.end(), [](qsizetype p) { return p >= 0; });
        if (anyNamed)
            entries.append(0);
        for (qsizetype i = 0; i < nl.instPos.size(); ++i) {
            if (nl.instPos.at(i) < 0)
                continue;
            instRows[i] = qint32(entries.size());
            entries.append(quint32(2 * offsetOf(nl.instPos.at(i)) + 1));
        }
        auto refs = [&](const QList<qsizetype> &pos, QList<qint32> &out) {
            for (qsizetype i = 0; i < pos.size(); ++i) {
                if (pos.at(i) < 0)
                    continue;
                out[i] = qint32(2 * entries.size());
                entries.append(quint32(2 * offsetOf(pos.at(i)) + 1));
            }
        };
        refs(nl.netPos, netRefs);
        refs(nl.termPos, termRefs);
        // The instance header names its masters' library, cell and view by name-table row + 1.
        for (qsizetype p : nl.masterPos) {
            masterRows.append(quint64(entries.size()));
            entries.append(quint32(2 * offsetOf(p) + 1));
        }
        img.append(11, buildNameTable(entries), false);
    }

    if (!c.nets.isEmpty()) {
        QList<qint32> firstTerm(c.nets.size(), -1), firstInstTerm(c.nets.size(), -1);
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
        img.padTo8();
        img.append(0x101, buildNetTable(c.nets, netRefs, firstTerm, firstInstTerm), true);
    } else {
        img.padTo8();
    }
    if (!globals.isEmpty())
        img.append(0x13c, buildGlobalMemTable(globals), true);
    if (!c.terms.isEmpty())
        img.append(0x103, buildTermTable(c.terms, termRefs), true);
    img.append(0x10c, storedOccurrenceTable(), true);

    BoundingBox bbox;
    if (!d.shapes.isEmpty()) {
        for (const WriteShapeRecord &s : d.shapes) {
            if (s.kind == 1 || s.kind == 2 || s.kind == 4) {
                if (!s.points.isEmpty())
                    bbox.grow(pointsBox(s.points));
            } else if (s.kind <= 9) {
                bbox.grow(s.box);
            }
        }
        ShapeTables sections;
        if (!collectMultiLppShapes(d.shapes, sections)) {
            QList<quint64> textOffsets;
            for (qsizetype p : nl.textPos)
                textOffsets.append(offsetOf(p));
            if (!buildGeneralShapeTables(d.shapes, textOffsets, sections, errorText))
                return false;
        }
        img.append(0x10d, sections.lppHeader, true);
        img.append(0x10e, sections.layerHeader, true);
        img.append(0x10f, sections.shape, true);
    }

    if (!d.instances.isEmpty()) {
        for (const WriteInstRecord &r : d.instances)
            bbox.grow({r.origin.x, r.origin.y, r.origin.x, r.origin.y});
        QList<quint64> libs, cells, views;
        for (qsizetype m = 0; m < masters.size(); ++m) {
            libs.append(masterRows.at(3 * m));
            cells.append(masterRows.at(3 * m + 1));
            views.append(masterRows.at(3 * m + 2));
        }
        img.append(0x105, buildInstHeaderTable(libs, cells, views), true);
        img.append(0x107, buildInstTable(d.instances, masterIndex, instRows, vectorIndex), true);
    }
    if (!vectorDefs.isEmpty()) {
        QList<quint32> keys, lows, highs;
        for (qsizetype i = 0; i < vectorDefs.size(); ++i) {
            keys.append(quint32(offsetOf(nl.vectorPos.at(i))) + 1);
            lows.append(vectorDefs.at(i).low + 1);
            highs.append(vectorDefs.at(i).high + 1);
        }
        img.append(0x108, buildVectorInstDefTable(keys, lows, highs), true);
    }
    if (!c.instTerms.isEmpty())
        img.append(0x109, buildInstTermTable(c.instTerms), true);
    if (!c.pins.isEmpty()) {
        QList<qint32> pinRefs;
        for (qsizetype p : nl.pinPos)
            pinRefs.append(qint32(offsetOf(p)));
        img.append(0x111, buildPinTable(c.pins, pinRefs), true);
    }
    if (!c.prBoundaries.isEmpty()) {
        for (const QList<ObjPoint> &poly : c.prBoundaries)
            bbox.grow(pointsBox(poly));
        img.append(0x11a, buildBoundaryTable(c.prBoundaries, c.prBoundaryBoxes), true);
    }
    if (!c.props.isEmpty()) {
        QList<quint32> names, values;
        for (qsizetype i = 0; i < c.props.size(); ++i) {
            names.append(quint32(offsetOf(nl.propNamePos.at(i))));
            values.append(quint32(offsetOf(nl.propValuePos.at(i))));
        }
        img.append(12, buildPropTable(c.props, names, values), true);
    }

    QByteArray block = storedBlockTable();
    if (bbox.set) {
        putI32(block, kBlockTableBoxOffset, bbox.box.x1);
        putI32(block, kBlockTableBoxOffset + 4, bbox.box.y1);
        putI32(block, kBlockTableBoxOffset + 8, bbox.box.x2);
        putI32(block, kBlockTableBoxOffset + 12, bbox.box.y2);
    }
    img.append(0x132, block, true);
    img.append(0x133, storedModuleTable(), true);
    out = img.finish();
    return true;
}

} // namespace oa
