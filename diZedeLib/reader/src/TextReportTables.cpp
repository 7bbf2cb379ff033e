// The object-table listings of the database text report, one small writer per row kind.
#include <diZedeLib/TextReport.h>

#include <diZedeLib/FormatVocabulary.h>

#include <QHash>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace oa {

namespace {

// Owner-type code that writeProps compares each property's ownerType against, and only in design
// files, to hold back properties that belong to shapes.
constexpr quint32 kShapeOwner = quint32(DesignCode::Shape);

// A file whose dbType is neither design nor tech fails both tests: design-only headlines and the
// technology listings are then skipped for it.
bool isDesign(const OaDbReaderImpl &h) { return h.dbType == quint16(DbType::Design); }
bool isTech(const OaDbReaderImpl &h) { return h.dbType == quint16(DbType::Tech); }

// A reference printed as the referenced row's number (index + 1); -1 prints nothing.
void writeRef(QTextStream &out, const char *label, qint32 ref)
{
    // Stored references are 0-based and -1 means none; ref 4 prints the label then 5. The widening
    // to qint64 keeps the +1 from overflowing at the top of qint32.
    if (ref != -1)
        out << label << (qint64(ref) + 1);
}

// Prints the corners in stored order with a leading space and no normalisation, e.g. box 0,0,10,5
// gives " ((0,10) ..." only as x1,y1 then x2,y2: " ((0,0) (10,5))".
void writeBox(QTextStream &out, const Box &b)
{
    out << " ((" << b.x1 << ',' << b.y1 << ") (" << b.x2 << ',' << b.y2 << "))";
}

// An empty text prints nothing, so an empty name and an absent one look the same in the report.
void writeQuoted(QTextStream &out, const QString &text)
{
    if (!text.isEmpty())
        out << " \"" << text << '"';
}

// One listing: separator, headline and one entry per row; an empty list gives the table headline
// of (name, code) when that applies (emptyCode < 0: nothing at all).
template <class Row, class Entry>
void listing(QTextStream &out, const OaDbReaderImpl &h, const char *name, const QList<Row> &rows, qint64 emptyCode,
             Entry entry)
{
    // An empty list never writes a separator or a count line; at most writeTableHeadline speaks
    // for it.
    if (rows.isEmpty()) {
        // A negative emptyCode comes from designCode in non-design files or from tech-only tables
        // that pass -1, and makes an empty list print nothing.
        if (emptyCode >= 0)
            writeTableHeadline(out, h, name, quint32(emptyCode));
        return;
    }
    // A non-empty table always opens with a separator and "Name : count", e.g. three nets give
    // "Net : 3".
    writeSeparator(out);
    out << name << " : " << rows.size() << '\n';
    // The entry callback writes the whole row itself, including its own newline; listing adds
    // nothing between rows.
    for (const Row &r : rows)
        entry(r);
}

// Design-only tables give their headline only in design files.
qint64 designCode(const OaDbReaderImpl &h, quint32 code) { return isDesign(h) ? qint64(code) : -1; }

// Four cases: both -1 prints nothing; a known type name with an index gives " on <name> #k" (index
// 2 gives #3); a name alone gives " on <name>"; an index whose type has no name gives " owner #k".
// A -1 ownerType is still passed on as an unsigned code, so what objectTypeName gives for it
// decides the case.
void writeOwner(QTextStream &out, quint16 dbType, qint32 ownerType, qint32 ownerIndex)
{
    if (ownerType == -1 && ownerIndex == -1)
        return;
    const QString name = objectTypeName(dbType, quint32(ownerType));
    if (!name.isEmpty() && ownerIndex != -1)
        out << " on " << name << " #" << (qint64(ownerIndex) + 1);
    else if (!name.isEmpty())
        out << " on " << name;
    else if (ownerIndex != -1)
        out << " owner #" << (qint64(ownerIndex) + 1);
}

// Shared by properties and params: the row type needs name, value, ownerType and ownerIndex. An
// empty kind or an empty value leaves out its part, so a row prints as little as `prop "w"` plus
// its owner.
template <class Row> void writeValueRow(QTextStream &out, const char *word, const Row &r, const QString &kind, quint16 dbType)
{
    out << word << " \"" << r.name << '"';
    if (!kind.isEmpty())
        out << " (" << kind << ')';
    if (!r.value.isEmpty())
        out << ": " << r.value;
    writeOwner(out, dbType, r.ownerType, r.ownerIndex);
    out << '\n';
}

// Design files leave shape properties out of this table; technology and other files list every
// property here.
void writeProps(QTextStream &out, const OaDbReaderImpl &h)
{
    QList<PropRecord> props;
    // ownerType is compared as a signed value against the shape code, so only an exact match is
    // held back.
    for (const PropRecord &p : h.objectLists.properties)
        if (!isDesign(h) || p.ownerType != qint32(kShapeOwner)) // shape properties follow their shapes
            props.append(p);
    // When every property was held back, the table still appears with a count of 0, which tells
    // "all properties are on shapes" apart from "no properties". The return keeps listing from
    // writing the Prop headline in its place.
    if (props.isEmpty() && h.objectLists.properties.size() > 0) {
        writeSeparator(out);
        out << "Prop : 0\n";
        return;
    }
    // The Prop headline code is not wrapped in designCode, so an empty property list gives a
    // headline in any file type.
    listing(out, h, "Prop", props, code(CommonCode::Prop),
            [&](const PropRecord &p) { writeValueRow(out, "prop", p, paramKindName(p.valueType), h.dbType); });
}

void writeParams(QTextStream &out, const OaDbReaderImpl &h)
{
    // The name follows the file type, but the headline only applies in design files, so an empty
    // TechParam list prints nothing at all.
    const char *name = isTech(h) ? "TechParam" : "DesignParam";
    listing(out, h, name, h.objectLists.params, designCode(h, code(DesignCode::DesignParam)),
            [&](const ParamRecord &p) { writeValueRow(out, "param", p, valueTypeName(p.valueType), h.dbType); });
}

// The value is read as unsigned: below 10^9 it prints as a plain number (12345 gives "12345");
// from 10^9 up, which includes a stored -1 read as 4294967295, it goes through formatTimestamp.
QString timeOrNumber(qint32 stamp)
{
    const quint32 v = quint32(stamp);
    return v < 1000000000u ? QString::number(v) : formatTimestamp(v);
}

// Modules, blocks and occurrences, in that order, each headline only in design files.
void writeStructure(QTextStream &out, const OaDbReaderImpl &h)
{
    const ObjectTableLists &o = h.objectLists;
    // Each module prints one head line and then one indented line per set detail; a -1 reference,
    // empty strings and a zero time stamp are each left out.
    listing(out, h, "Module", o.modules, designCode(h, code(DesignCode::Module)), [&](const ModuleRecord &m) {
        out << "module " << m.index << " name \"" << m.name << '"' << (m.top ? " top" : "")
            << (m.visibleToBlock ? " visibleToBlock" : "") << '\n';
        if (m.firstOccurrence != -1)
            out << "  firstOccurrence " << (qint64(m.firstOccurrence) + 1) << '\n';
        // Printed when any of the three parts is set, so empty parts still leave their slashes,
        // e.g. "  origin a//c".
        if (!m.origin[0].isEmpty() || !m.origin[1].isEmpty() || !m.origin[2].isEmpty())
            out << "  origin " << m.origin[0] << '/' << m.origin[1] << '/' << m.origin[2] << '\n';
        if (!m.origName.isEmpty())
            out << "  origName \"" << m.origName << "\"\n";
        // A zero time stamp counts as unset and is not printed.
        if (m.timeStamp != 0)
            out << "  timeStamp " << timeOrNumber(m.timeStamp) << '\n';
        if (m.origTimeStamp != 0)
            out << "  origTimeStamp " << timeOrNumber(m.origTimeStamp) << '\n';
    });
    listing(out, h, "Block", o.blocks, designCode(h, code(DesignCode::Block)), [&](const BlockRecord &b) {
        out << "block " << b.index;
        // A box whose inverted() reports true is left out together with its " bbox" word.
        if (!b.bbox.inverted()) {
            out << " bbox";
            writeBox(out, b.bbox);
        }
        out << (b.top ? " top" : "") << (b.visibleToModule ? " visibleToModule" : "") << '\n';
        if (!b.eeqMaster.isEmpty())
            out << "  eeqMaster \"" << b.eeqMaster << "\"\n";
    });
    // Occurrence references go to indented lines of their own after the flags line.
    listing(out, h, "Occurrence", o.occurrences, designCode(h, code(DesignCode::Occurrence)), [&](const OccurrenceRecord &c) {
        out << "occurrence " << c.index;
        if (!c.moduleName.isEmpty())
            out << " module \"" << c.moduleName << '"';
        out << (c.top ? " top" : "") << (c.inTop ? " inTop" : "") << (c.inBlock ? " inBlock" : "")
            << (c.inModule ? " inModule" : "") << '\n';
        // Fixed print order next, occInstHeader, firstInst, firstNet; each -1 is skipped and every
        // other value is shifted to 1-based, e.g. firstNet 0 prints "  firstNet 1".
        const std::pair<const char *, qint32> details[] = {
            {"  next ", c.next}, {"  occInstHeader ", c.occInstHeader}, {"  firstInst ", c.firstInst},
            {"  firstNet ", c.firstNet}};
        for (const auto &[label, ref] : details)
            if (ref != -1)
                out << label << (qint64(ref) + 1) << '\n';
    });
}

// The instances by the instance-table row that instance terminals name (the list position where
// the row is unknown).
class InstancesByRow {
public:
    // Keys each instance by its row, or by its list position when the row is negative.
    // QHash::insert replaces an earlier entry, so with a duplicate key the later instance wins.
    explicit InstancesByRow(const QList<InstRecord> &instances) : m_instances(instances)
    {
        for (qsizetype i = 0; i < instances.size(); ++i)
            m_positions.insert(instances[i].row >= 0 ? instances[i].row : qint32(i), i);
    }
    // Returns a pointer into the referenced list, or nullptr when no instance has that key.
    const InstRecord *at(qint32 row) const
    {
        const auto found = m_positions.constFind(row);
        return found == m_positions.cend() ? nullptr : &m_instances[*found];
    }

private:
    // Only a reference: the instance list must stay alive and unchanged while this object is used.
    const QList<InstRecord> &m_instances;
    QHash<qint32, qsizetype> m_positions;
};

// An instance terminal's terminal is a position among its master's terminals, named by the list
// the design keeps for the master. The report reads no master: without that list it can give the
// position only (1-based, as other references).
void writeInstTermTerm(QTextStream &out, const InstRecord *inst, qint32 position)
{
    // -1 means the instance terminal names no terminal, and nothing is printed.
    if (position == -1)
        return;
    // Without a decoded instance no name is looked up; a missing name falls back to the position,
    // e.g. position 0 prints " term #1".
    const std::optional<QString> name = inst ? instTermName(*inst, position) : std::nullopt;
    if (name)
        out << " term \"" << *name << '"';
    else
        out << " term #" << (qint64(position) + 1);
}

// Takes a non-const reader because guides and instance terminals may first start lazy decoding of
// shapes and instances.
void writeConnectivity(QTextStream &out, OaDbReaderImpl &h)
{
    const ObjectTableLists &o = h.objectLists;
    listing(out, h, "Net", o.nets, designCode(h, code(DesignCode::Net)), [&](const NetRecord &n) {
        out << "net " << n.id << " name \"" << n.name << "\" " << netKindName(n.kind) << " sigType "
            << sigTypeName(n.sigType) << (n.inBlock ? " inBlock" : "") << (n.inModule ? " inModule" : "")
            << (n.isGlobal ? " isGlobal" : "") << '\n';
        if (n.firstTerm != -1)
            out << "  firstTerm " << (qint64(n.firstTerm) + 1) << '\n';
    });
    // Shapes are decoded only when there are guides, since only the guide rows read
    // h.shapeLists.layerHeaderRows.
    if (!o.guides.isEmpty())
        ensureShapesDecoded(h);
    listing(out, h, "Guide", o.guides, designCode(h, code(DesignCode::Guide)), [&](const GuideRecord &g) {
        out << "guide " << g.index << " (" << g.beginPoint.x << ',' << g.beginPoint.y << ") (" << g.endPoint.x << ','
            << g.endPoint.y << ')';
        // Layers print when either end is set, each resolved through the layer header rows, e.g. "
        // layers 3/3".
        if (g.beginLayer != -1 || g.endLayer != -1)
            out << " layers " << layerHeaderLayer(h.shapeLists.layerHeaderRows, g.beginLayer) << '/'
                << layerHeaderLayer(h.shapeLists.layerHeaderRows, g.endLayer);
        // A guide's net is a 1-based row; 0 is what a guide without a net decodes to.
        const QString net = g.net > 0 ? netRefName(o.nets, g.net) : QString();
        // An empty net name leaves the net part out.
        if (!net.isEmpty())
            out << " net \"" << net << '"';
        out << '\n';
    });
    listing(out, h, "Term", o.terms, designCode(h, code(DesignCode::Term)), [&](const TermRecord &t) {
        out << "term " << t.id << " name \"" << t.name << "\" " << termKindName(t.kind) << ' '
            << termTypeName(t.termType) << '\n';
    });
    // Instances are decoded only when instance terminals exist, and must be decoded before
    // InstancesByRow reads h.instanceLists.instances.
    if (!o.instTerms.isEmpty())
        ensureInstancesDecoded(h);
    const InstancesByRow instances(h.instanceLists.instances);
    listing(out, h, "InstTerm", o.instTerms, designCode(h, code(DesignCode::InstTerm)), [&](const InstTermRecord &it) {
        out << "instTerm " << it.id;
        // it.inst is looked up as an instance-table row, matching the keys InstancesByRow built.
        const InstRecord *placed = instances.at(it.inst);
        // A row the instance step did not decode has its generated name.
        const QString inst = placed ? placed->name : instanceRefName({}, it.inst);
        // An empty name, whether placed or generated, leaves the inst part out.
        if (!inst.isEmpty())
            out << " inst \"" << inst << '"';
        writeInstTermTerm(out, placed, it.term);
        // A net reference that netRefName can name nothing for prints nothing.
        const QString net = netRefName(o.nets, it.net);
        if (!net.isEmpty())
            out << " net \"" << net << '"';
        out << ' ' << instTermKindName(it.kind) << (it.implicit ? " implicit" : "") << (it.inBlock ? " inBlock" : "")
            << (it.inModule ? " inModule" : "") << '\n';
    });
    listing(out, h, "Pin", o.pins, designCode(h, code(DesignCode::Pin)), [&](const PinRecord &p) {
        out << "pin " << p.id;
        writeQuoted(out, p.name);
        // The term reference always prints as a 1-based row; its name follows in quotes only when
        // termRefName gives a non-empty result not beginning with "term ", so that text is not
        // repeated.
        if (p.term != -1) {
            out << " term " << (qint64(p.term) + 1);
            const QString term = termRefName(o.terms, p.term);
            if (!term.isEmpty() && !term.startsWith(QLatin1String("term ")))
                out << " \"" << term << '"';
        }
        out << '\n';
    });
}

void writeGroupsAndFigures(QTextStream &out, const OaDbReaderImpl &h)
{
    const ObjectTableLists &o = h.objectLists;
    // The Group headline code is not design-only, so an empty group list gives a headline in any
    // file type.
    listing(out, h, "Group", o.groups, code(CommonCode::Group), [&](const GroupRecord &g) {
        out << "group " << g.name;
        // The kind comes from the group definition that g.def points at; an empty result drops the
        // parentheses too.
        const QString kind = groupDefKindRef(o.groupDefs, g.def);
        if (!kind.isEmpty())
            out << '(' << kind << ')';
        out << '\n';
        if (g.firstMem != -1)
            out << "  firstMem " << (qint64(g.firstMem) + 1) << '\n';
    });
    // Tech files use the technology GroupDef code; every other file, including one that is neither
    // type, uses the design code.
    listing(out, h, "GroupDef", o.groupDefs, isTech(h) ? code(TechCode::GroupDef) : code(DesignCode::GroupDef),
            [&](const GroupDefRecord &d) {
                out << "groupDef " << d.id;
                writeQuoted(out, d.name);
                // The kind is printed only when hierFlatName has a name for it.
                const QString kind = hierFlatName(qint32(d.kind));
                if (!kind.isEmpty())
                    out << " (" << kind << ')';
                out << '\n';
            });
    listing(out, h, "ConnectDef", o.connectDefs, designCode(h, code(DesignCode::ConnectDef)), [&](const ConnectDefRecord &c) {
        out << "connectDef " << c.id;
        if (!c.lookup.isEmpty())
            out << " lookup \"" << c.lookup << '"';
        if (!c.defaultName.isEmpty())
            out << " default \"" << c.defaultName << '"';
        // The object is named as a net when netRefName gives a name not beginning with "N__";
        // otherwise its raw row prints, e.g. object 6 gives " object #7".
        if (c.object != -1) {
            const QString net = netRefName(o.nets, c.object);
            if (!net.isEmpty() && !net.startsWith(QLatin1String("N__")))
                out << " net \"" << net << '"';
            else
                out << " object #" << (qint64(c.object) + 1);
        }
        out << '\n';
    });
}

// Whether stored points are just the box's four corners (in any order); unstored points always match.
bool boundaryPointsMatchBox(const BoundaryRecord &b)
{
    // Boundaries without stored points take their shape from the box, so they count as matching.
    if (!b.pointsStored)
        return true;
    // Anything but exactly four points, or no box to compare with, cannot match.
    if (b.points.size() != 4 || !b.boxSet)
        return false;
    // Sorting both lists by x then y makes the test independent of point order. Box 0,0,10,5 sorts
    // to (0,0),(0,5),(10,0),(10,5), and the four points in any winding sort alike; a repeated
    // corner makes the lists differ.
    const auto less = [](const Point &a, const Point &c) { return a.x != c.x ? a.x < c.x : a.y < c.y; };
    QList<Point> points = b.points;
    QList<Point> corners = {{b.box.x1, b.box.y1}, {b.box.x1, b.box.y2}, {b.box.x2, b.box.y2}, {b.box.x2, b.box.y1}};
    std::sort(points.begin(), points.end(), less);
    std::sort(corners.begin(), corners.end(), less);
    return points == corners;
}

// With any boundary that has a box, only that one boundary is written as the "pr-boundary" block;
// only when none has a box are all boundaries listed row by row.
void writeBoundaries(QTextStream &out, const OaDbReaderImpl &h)
{
    const QList<BoundaryRecord> &all = h.objectLists.boundaries;
    const BoundaryRecord *withBox = nullptr;
    // The first boundary that isPrBoundary accepts and that has a box is preferred.
    for (const BoundaryRecord &b : all)
        if (isPrBoundary(b) && b.boxSet) {
            withBox = &b;
            break;
        }
    // Otherwise the first boundary with a box is taken; the !withBox test ends the loop at the
    // first hit.
    for (int i = 0; !withBox && i < all.size(); ++i)
        if (all[i].boxSet)
            withBox = &all[i];
    // The full listing is the only path that names every boundary, its subtype and its stored
    // points.
    if (!withBox) {
        listing(out, h, "Boundary", all, designCode(h, code(DesignCode::Boundary)), [&](const BoundaryRecord &b) {
            out << "boundary " << b.index;
            writeQuoted(out, b.name);
            out << " subtype " << boundaryKindName(b.kind) << (b.pointsStored ? " storedPoints" : "");
            if (b.boxSet)
                writeBox(out, b.box);
            // Points print only when they are both present and stored.
            if (b.hasPoints && b.pointsStored) {
                out << " points";
                for (const Point &p : b.points)
                    out << " (" << p.x << ',' << p.y << ')';
            }
            out << '\n';
        });
        return;
    }
    const BoundaryRecord &b = *withBox;
    writeSeparator(out);
    out << "pr-boundary:\n";
    // Stored points that are not just the box corners print as the outline from
    // shapeOutlinePoints; otherwise the box's corners are printed.
    if (b.pointsStored && !boundaryPointsMatchBox(b)) {
        for (const Point &p : shapeOutlinePoints(b))
            out << "( " << p.x << ',' << p.y << ')';
        out << '\n';
        return;
    }
    const Box &x = b.box;
    // The corners go in the fixed order x1,y1 then x1,y2, x2,y2, x2,y1, each as "( x,y)", e.g. "(
    // 0,0) ( 0,5) ( 10,5) ( 10,0)".
    out << "( " << x.x1 << ',' << x.y1 << ") ( " << x.x1 << ',' << x.y2 << ") ( " << x.x2 << ',' << x.y2 << ") ( "
        << x.x2 << ',' << x.y1 << ")\n";
}

// Codes 1 to 4 map to the names in order (3 gives "openInEditable"), -1 gives an empty string that
// callers leave out, and any other value prints as digits (0 gives "0").
QString opName(qint32 op)
{
    static const char *const names[] = {"open", "openInAppend", "openInEditable", "save"};
    if (op >= 1 && op <= 4)
        return QString::fromLatin1(names[op - 1]);
    return op == -1 ? QString() : QString::number(op);
}

// -1 prints as "*", so major 5 with minor -1 gives "5:*".
QString revText(qint32 v) { return v == -1 ? QStringLiteral("*") : QString::number(v); }

// These tables use designCode, so their headlines appear only in design files, though non-empty
// lists print in any file.
void writeDesignExtras(QTextStream &out, const OaDbReaderImpl &h)
{
    const ObjectTableLists &o = h.objectLists;
    listing(out, h, "VectorInstDef", o.vectorInstDefs, designCode(h, code(DesignCode::VectorInstDef)),
            [&](const VectorInstDefRecord &v) {
                out << "vectorInstDef " << v.id;
                writeQuoted(out, v.name);
                // The range prints when either end is set, with "?" for the missing end, e.g.
                // start 0 and stop -1 give " [0:?]".
                if (v.start != -1 || v.stop != -1)
                    out << " [" << (v.start == -1 ? QStringLiteral("?") : QString::number(v.start)) << ':'
                        << (v.stop == -1 ? QStringLiteral("?") : QString::number(v.stop)) << ']';
                out << '\n';
            });
    listing(out, h, "GlobalMem", o.globalMems, designCode(h, code(DesignCode::GlobalMem)), [&](const GlobalMemRecord &g) {
        out << "globalMem " << g.id;
        // Both references print 1-based through writeRef; the object type prints as its stored
        // number.
        writeRef(out, " global #", g.global);
        writeRef(out, " object #", g.object);
        if (g.objectType != -1)
            out << " type " << g.objectType;
        out << '\n';
    });
    listing(out, h, "Blockage", o.blockages, designCode(h, code(DesignCode::Blockage)), [&](const BlockageRecord &b) {
        out << "blockage " << b.index;
        // Subtype 0 is left out; int() makes the value print as a number.
        if (b.subtype != 0)
            out << " subtype " << int(b.subtype);
        if (b.boxSet)
            writeBox(out, b.box);
        out << '\n';
    });
    listing(out, h, "Feature", o.features, designCode(h, code(DesignCode::Feature)), [&](const FeatureRecord &f) {
        out << "feature " << f.id;
        writeQuoted(out, f.name);
        if (f.featureId != 0)
            out << " id " << f.featureId;
        if (f.dataModelRev != -1)
            out << " dataModelRev " << f.dataModelRev;
        writeRef(out, " firstPolicy ", f.firstPolicy);
        out << '\n';
    });
    listing(out, h, "FeaturePolicy", o.featurePolicies, designCode(h, code(DesignCode::FeaturePolicy)),
            [&](const FeaturePolicyRecord &p) {
                out << "featurePolicy " << p.id;
                // The feature reference prints as whatever featureRefName resolves it to in this
                // file's feature list.
                if (p.feature != -1)
                    out << " feature " << featureRefName(o.features, p.feature);
                const QString op = opName(p.op);
                if (!op.isEmpty())
                    out << " op " << op;
                const QString action = policyActionName(p.action);
                if (!action.isEmpty())
                    out << " action " << action;
                // The kit revision prints when either part is set; an unset part shows as "*".
                if (p.kitRevMajor != -1 || p.kitRevMinor != -1)
                    out << " kitRev " << revText(p.kitRevMajor) << ':' << revText(p.kitRevMinor);
                writeRef(out, " next ", p.next);
                out << '\n';
            });
    listing(out, h, "FigGroup", o.figGroups, designCode(h, code(DesignCode::FigGroup)), [&](const FigGroupRecord &g) {
        out << "figGroup " << g.index;
        writeQuoted(out, g.name);
        // An origin prints only when set and not at 0,0.
        if (g.originSet && (g.origin.x != 0 || g.origin.y != 0))
            out << " origin (" << g.origin.x << ',' << g.origin.y << ')';
        if (g.bboxSet)
            writeBox(out, g.bbox);
        writeRef(out, " firstMem ", g.firstMem);
        out << (g.ordered ? " ordered" : "") << '\n';
    });
    listing(out, h, "FigGroupMem", o.figGroupMems, designCode(h, code(DesignCode::FigGroupMem)),
            [&](const FigGroupMemRecord &m) {
                out << "figGroupMem " << m.index;
                if (m.figGroup != -1)
                    out << " figGroup " << figGroupRefName(o.figGroups, m.figGroup);
                // With a known figure type the type name and the 1-based figure index print
                // together; without one only the index prints, and a -1 index prints nothing.
                if (m.figType != -1)
                    out << ' ' << designObjectTypeName(quint32(m.figType)) << " #" << (qint64(m.figIndex) + 1);
                else
                    writeRef(out, " fig #", m.figIndex);
                out << '\n';
            });
}

// Reserved purposes are matched by exact, case-sensitive name.
bool isReservedPurpose(const QString &name)
{
    static const QSet<QString> reserved = {
        QStringLiteral("drawing"),   QStringLiteral("fill"),       QStringLiteral("slot"),
        QStringLiteral("OPCSerif"),  QStringLiteral("OPCAntiSerif"), QStringLiteral("annotation"),
        QStringLiteral("gapFill"),   QStringLiteral("redundant"),  QStringLiteral("oaAny"),
        QStringLiteral("oaNo"),      QStringLiteral("oaFillOPC"),  QStringLiteral("oaCustomFill")};
    return reserved.contains(name);
}

// One separator precedes every application-object table, not one per table.
void writeAppObjects(QTextStream &out, const QList<AppObjectRecord> &tables)
{
    if (tables.isEmpty())
        return;
    writeSeparator(out);
    for (const AppObjectRecord &t : tables) {
        // The count is the table's rowCount, which can be larger than the number of rows held.
        out << "AppObject " << t.name << " : " << t.rowCount << '\n';
        for (const AppObjectRow &r : t.rows) {
            out << "  appObject " << r.id;
            if (!r.text.isEmpty())
                out << ' ' << r.text;
            out << '\n';
        }
        // The shortfall is reported, e.g. rowCount 10 with 4 rows held gives "  ... (6 more
        // rows)"; with as many rows or more nothing extra prints.
        if (quint32(t.rows.size()) < t.rowCount)
            out << "  ... (" << (t.rowCount - quint32(t.rows.size())) << " more rows)\n";
    }
}

// The technology's named-row tables listed right after the application definitions.
const quint32 kEarlyNamedRows[] = {code(CommonCode::ConstraintDef), code(CommonCode::ConstraintGroup),
                                   code(TechCode::DerivedLayerDef), code(TechCode::ConstraintGroupDef),
                                   code(TechCode::ViaDef)};

// Layers, purposes, group members, values and the application objects and definitions.
void writeTechLayerListings(QTextStream &out, const OaDbReaderImpl &h)
{
    // Runs only for tech files. Layer and Purpose give headlines when empty; the remaining tables
    // here pass -1 and vanish when empty.
    const ObjectTableLists &o = h.objectLists;
    listing(out, h, "Layer", o.layerNames, code(TechCode::Layer),
            [&](const NamedTechRow &l) { out << "layer " << l.number << " \"" << l.name << "\"\n"; });
    listing(out, h, "Purpose", o.purposeNames, code(TechCode::Purpose), [&](const NamedTechRow &p) {
        // A reserved purpose prints without its number.
        if (isReservedPurpose(p.name))
            out << "purpose \"" << p.name << "\" (reserved)\n";
        else
            out << "purpose " << p.number << " \"" << p.name << "\"\n";
    });
    listing(out, h, "GroupMem", o.groupMems, -1, [&](const GroupMemRecord &m) {
        out << "groupMem " << m.id;
        writeRef(out, " group #", m.group);
        writeRef(out, " object #", m.object);
        if (m.objectType != -1)
            out << " type " << m.objectType;
        out << '\n';
    });
    listing(out, h, "Value", o.values, -1, [&](const ValueRecord &v) {
        out << "value " << v.id << ' ' << techValueTypeName(v.subType);
        if (!v.text.isEmpty())
            out << ' ' << v.text;
        out << '\n';
    });
    // Application objects are written between the Value and AppDef tables.
    writeAppObjects(out, o.appObjects);
    listing(out, h, "AppDef", o.appDefs, -1, [&](const AppDefRecord &a) {
        out << "appDef \"" << a.name << "\" type " << int(a.type) << " dbType " << a.dbType << " dataType "
            << a.dataType;
        if (a.domain != 0)
            out << " domain " << int(a.domain);
        out << (a.isAppObject ? " appObject" : "") << '\n';
    });
}

// Constraints, features, via specs and the named-row tables.
void writeTechRuleListings(QTextStream &out, const OaDbReaderImpl &h)
{
    const ObjectTableLists &o = h.objectLists;
    // The early named-row tables are written first and in this fixed order; the loop at the end
    // skips them so none is listed twice.
    for (const quint32 early : kEarlyNamedRows)
        writeTechGenericRows(out, h, early);
    // Constraint, member, feature, policy and via-spec tables pass -1, so an empty one prints
    // nothing.
    listing(out, h, "Constraint", o.constraints, -1, [&](const ConstraintRecord &c) {
        out << "constraint " << c.id;
        writeQuoted(out, c.name);
        writeRef(out, " def #", c.def);
        writeRef(out, " value #", c.value);
        out << '\n';
    });
    listing(out, h, "ConstraintGroupMem", o.constraintGroupMems, -1, [&](const ConstraintGroupMemRecord &m) {
        out << "constraintGroupMem " << m.id;
        writeRef(out, " group #", m.group);
        writeRef(out, " object #", m.object);
        if (m.type != -1)
            out << " type " << m.type;
        out << '\n';
    });
    listing(out, h, "Feature", o.techFeatures, -1, [&](const TechFeatureRecord &f) {
        out << "feature " << f.id;
        if (f.featureId != 0)
            out << " id " << f.featureId;
        writeQuoted(out, f.name);
        out << '\n';
    });
    listing(out, h, "FeaturePolicy", o.techFeaturePolicies, -1, [&](const TechFeaturePolicyRecord &p) {
        out << "featurePolicy " << p.id;
        if (p.feature != -1)
            out << " feature " << techFeatureRefName(o.techFeatures, p.feature);
        if (p.op != -1)
            out << " op " << p.op;
        out << '\n';
    });
    listing(out, h, "ViaSpec", o.viaSpecs, -1, [&](const ViaSpecRecord &v) {
        out << "viaSpec " << v.id;
        // The layer pair prints when either is set, each resolved by techLayerRefName against the
        // layer names.
        if (v.layer1 != -1 || v.layer2 != -1)
            out << ' ' << techLayerRefName(o.layerNames, v.layer1) << '/' << techLayerRefName(o.layerNames, v.layer2);
        // The value reference prints as stored, without the +1 that writeRef adds.
        if (v.value != -1)
            out << " value #" << v.value;
        out << '\n';
    });
    // The remaining generic codes in ascending order, so the report does not depend on hash order.
    QList<quint32> codes = o.namedTechRows.keys();
    // Sorting the codes fixes the order of the generic tables.
    std::sort(codes.begin(), codes.end());
    for (const quint32 c : codes) {
        const QList<NamedTechRow> &rows = o.namedTechRows[c];
        // Early codes and empty lists are skipped, so an empty code gets no separator.
        if (std::find(std::begin(kEarlyNamedRows), std::end(kEarlyNamedRows), c) != std::end(kEarlyNamedRows)
            || rows.isEmpty())
            continue;
        writeSeparator(out);
        // Each generic table is headed by its type name and row count, then its rows as id and
        // quoted name.
        out << objectTypeName(h.dbType, c) << " : " << rows.size() << '\n';
        for (const NamedTechRow &r : rows)
            out << "  " << r.id << " \"" << r.name << "\"\n";
    }
}

// Layer listings first, then rules and named rows.
void writeTechListings(QTextStream &out, const OaDbReaderImpl &h)
{
    writeTechLayerListings(out, h);
    writeTechRuleListings(out, h);
}

// Code 0 counts as covered in any file; otherwise the file type's set decides, and a file of
// neither type has every non-zero table listed raw by writeOtherTables.
bool coveredCode(const OaDbReaderImpl &h, quint32 code)
{
    static const QSet<quint32> design = {1,  2,  12, 14, 16, 18, 19, 20, 21, 23, 24, 25, 26, 28,
                                         30, 37, 51, 52, 61, 62, 71, 73, 74, 75, 76, 77};
    static const QSet<quint32> tech = {1, 2, 4, 7, 8, 9, 10, 12, 13, 15, 18, 19, 20, 26, 27, 28, 29};
    if (code == 0)
        return true;
    if (isDesign(h))
        return design.contains(code);
    if (isTech(h))
        return tech.contains(code);
    return false;
}

void writeOtherTables(QTextStream &out, const OaDbReaderImpl &h)
{
    // Every table not printed by a dedicated writer is shown only as a summary of its shape.
    for (const ObjectTableInfo &t : h.objectTables) {
        if (coveredCode(h, t.typeCode))
            continue;
        writeSeparator(out);
        const QList<quint64> members = t.members.list();
        // The data ID prints in hex (255 gives "0xff"); the row count shows "?" unless the table
        // is complete.
        out << objectTypeName(h.dbType, t.typeCode) << " : dataID 0x"
            << QString::number(t.dataID, 16) << ", " << (t.complete ? QString::number(t.usedSlots) : QStringLiteral("?"))
            << " rows, " << members.size() << " columns\n";
        // A table without columns gets no columns line.
        if (members.isEmpty())
            continue;
        out << "  columns:";
        for (const quint64 m : members)
            out << " 0x" << QString::number(m, 16);
        out << '\n';
    }
}

} // namespace

// Lazy decoding runs only once the string table was parsed; without it the listings use whatever
// lists already hold.
void writeObjectTableListings(OaDbReaderImpl &h, QTextStream &out)
{
    if (h.stringTableParsed) {
        ensureShapesDecoded(h);
        ensureObjectTablesDecoded(h);
    }
    writeSeparator(out);
    out << "Object table blocks\n";
    if (isDesign(h)) {
        // The layer-purpose and layer-header tables appear only in design files, with their
        // headline codes given directly. A reserved purpose prints as -1 in place of its number.
        listing(out, h, "LPPHeader", h.shapeLists.lppRows, 24, [&](const LppRow &r) {
            out << "lpp " << r.lppIndex << " on " << r.layer << '/' << (r.reservedPurpose ? -1 : r.purpose);
            // The layer header index is left out when it is -1.
            if (r.layerHeaderIndex != -1)
                out << " layerHeader " << r.layerHeaderIndex;
            out << '\n';
        });
        listing(out, h, "LayerHeader", h.shapeLists.layerHeaderRows, 25, [&](const LayerHeaderRow &r) {
            out << "layerHeader " << r.index << " layer " << r.layerValue << " mask " << r.maskValue << '\n';
        });
    }
    // The section order is fixed: properties, params, pcell definitions, structure, connectivity,
    // groups, boundaries, design extras, technology tables and then the uncovered tables.
    writeProps(out, h);
    writeParams(out, h);
    writePcellDefBlocks(h, out);
    writeStructure(out, h);
    writeConnectivity(out, h);
    writeGroupsAndFigures(out, h);
    writeBoundaries(out, h);
    writeDesignExtras(out, h);
    if (isTech(h))
        writeTechListings(out, h);
    writeOtherTables(out, h);
}

// Writes a Python pcell block and then a Skill block, each only when its definition was found;
// either can appear without the other.
void writePcellDefBlocks(OaDbReaderImpl &h, QTextStream &out)
{
    // Writes a labelled line only for a non-empty value.
    const auto field = [&out](const char *label, const QString &value) {
        if (!value.isEmpty())
            out << label << value << '\n';
    };
    // The data ID prints in hex, the offset and size in decimal.
    const auto tocLine = [&out](quint64 dataID, quint64 offset, quint64 size) {
        out << "  toc        : dataID 0x" << QString::number(dataID, 16) << "  offset " << offset << "  size " << size
            << '\n';
    };
    // Both definitions are ensured before their fields are read; the Skill one is ensured even
    // when the Python one was found.
    ensurePythonCellDef(h);
    const PythonCellDef &py = h.pythonCellDef;
    if (py.found) {
        writeSeparator(out);
        out << "Ciranova PcellDef\n";
        field("  evaluator  : ", py.evaluator);
        field("  pythonClass: ", py.pythonClass);
        field("  codePkg    : ", py.codePkg);
        field("  techHint   : ", py.techHint);
        tocLine(py.dataID, py.offset, py.size);
    }
    ensureSkillPcellDef(h);
    const SkillPcellDef &sk = h.skillPcellDef;
    if (!sk.found)
        return;
    writeSeparator(out);
    out << "Skill PcellDef\n";
    field("  evaluator  : ", sk.evaluator);
    field("  procedure  : ", sk.procedure);
    field("  genView    : ", sk.genView);
    if (!sk.params.isEmpty()) {
        out << "  paramCount : " << sk.params.size() << '\n';
        out << "  params     : " << sk.params.join(QStringLiteral(", ")) << '\n';
    }
    // The source length line always appears in a Skill block, even when no source text is held.
    out << "  sourceLen  : " << sk.sourceLen << '\n';
    tocLine(sk.dataID, sk.offset, sk.size);
    if (sk.source.isEmpty())
        return;
    out << "---- Skill source ----\n";
    // Each source line is indented by two spaces; a source ending in a newline yields one last
    // line of just "  ".
    for (const QStringView line : QStringView(sk.source).split(QLatin1Char('\n')))
        out << "  " << line << '\n';
    out << "---- end Skill source ----\n";
}

} // namespace oa
