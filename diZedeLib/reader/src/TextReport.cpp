// The database text report: its entry, the file and header blocks, the table of contents, the
// instance, shape and string listings, and the row writers the listings share.
#include <diZedeLib/TextReport.h>
#include <diZedeLib/TextDisplay.h>

#include <diZedeLib/FormatVocabulary.h>

#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace oa {

namespace {

// Builds a plain-text report of an opened database by writing blocks to one QTextStream in a fixed
// order. The file block always comes first. When the reader opened, the header, an optional table
// of contents, the object table summary and listings, the instances, the shapes with their
// properties, the managed side files for design databases and an optional string table follow.
// writeDatabaseReport sets this order and, before the instance and shape listings, asks the reader
// to decode shapes, instances and object tables, which changes the impl it is given. The row
// writers outside the anonymous namespace can be called from other translation units, and dumpText
// collects the same report into a QString.
const QString kBanner = QString(64, QLatin1Char('=')) + QLatin1Char('\n');
const QString kSeparator = QString(64, QLatin1Char('-')) + QLatin1Char('\n');

// Padded like QString::arg with a field width: negative left-aligns; nothing is ever cut.
QString pad(const QString &text, int width)
{
    // Example: pad("ab", -5) gives "ab   " and pad("ab", 3) gives " ab"; a text longer than the
    // width passes through whole, so later columns shift.
    return width < 0 ? text.leftJustified(-width, QLatin1Char(' ')) : text.rightJustified(width, QLatin1Char(' '));
}

// Lower-case hex with no prefix or padding, so callers add "0x" themselves; 255 becomes "ff".
QString hex(quint64 v) { return QString::number(v, 16); }

void writeFileBlock(const OaDbReaderImpl &impl, QTextStream &out)
{
    const QFileInfo info(impl.path);
    // The size comes from the loaded image, not from QFileInfo.
    const quint64 size = quint64(impl.fileImage.size());
    out << kBanner;
    out << "File   : " << info.fileName() << '\n';
    // The check is on the raw path, so a reader with no path gets an empty Path field.
    out << "Path   : " << (impl.path.isEmpty() ? QString() : info.absoluteFilePath()) << '\n';
    out << "Size   : " << formatByteSize(size) << "  (" << size << " bytes)\n";
}

void writeHeaderBlock(const OaDbReaderImpl &h, QTextStream &out)
{
    // Fifteen spaces put continuation lines under the values of labels such as "  Written by : ",
    // which is 15 characters wide.
    const QString indent15(15, QLatin1Char(' '));
    out << kSeparator << "Header\n";
    out << "  DB type    : " << databaseTypeName(h.dbType) << "  (id=" << h.dbType << ")\n";
    out << "  Schema rev : " << h.schemaRev << '\n';
    out << "  Byte order : " << (h.swapped ? "opposite-endian (swapped on read)" : "same-endian (native)") << '\n';
    // Each optional block below prints only when its has-flag is set, so a header that lacks a
    // field shows no line at all rather than a zero.
    if (h.hasDataModelRev) {
        out << "  DataModelRev: " << h.dataModelRev;
        if (!h.dataModelBuild.isEmpty())
            out << "  (build \"" << h.dataModelBuild << "\")";
        out << '\n';
    }
    if (h.hasSoftwareBuildInfo) {
        out << "  Written by : app \"" << h.appBuild << '"';
        if (!h.platform.isEmpty())
            out << " on " << h.platform;
        out << '\n';
        out << indent15 << "appModelRev=" << h.appModelRev << " kitModelRev=" << h.kitModelRev
            << " apiMinor=" << h.apiMinor << " kitRel=" << h.kitRel << '\n';
        if (!h.kitBuild.isEmpty())
            out << indent15 << "kit \"" << h.kitBuild << "\"\n";
    }
    if (h.hasSegSchemaRev)
        out << "  SegSchemaRev: " << h.segSchemaRev << '\n';
    if (h.hasZFlags) {
        out << "  Compression : zFlags=0x" << hex(h.zFlags);
        // Whole-database wins over per-member when both are set; a compressed file with neither
        // flag shows just "(COMPRESSED)".
        if (h.compressed) {
            out << "  (COMPRESSED";
            if (h.wholeDatabaseCompressed)
                out << ", whole-database";
            else if (h.perMemberCompressed)
                out << ", per-member";
            out << ')';
        } else {
            out << "  (none)";
        }
        out << '\n';
    }
    if (h.hasFlags)
        out << "  Flags       : 0x" << hex(h.flags) << '\n';
    if (h.hasCreateTime)
        out << "  Created     : " << formatTimestamp(h.createTime) << '\n';
    // TimeStamp is only a fallback: it prints raw, and only when there is no last-saved time.
    if (h.hasLastSavedTime)
        out << "  Last saved  : " << formatTimestamp(h.lastSavedTime) << '\n';
    else if (h.hasTimeStamp)
        out << "  TimeStamp   : " << h.timeStamp << '\n';
}

void writeToc(const OaDbReaderImpl &h, QTextStream &out)
{
    out << kSeparator << "Table of contents : " << h.toc.size() << " sections (start offset " << h.tocStart
        << ", capacity " << h.tocCapacity << ")\n";
    // The heading widths match the row widths below: 20 and 28 left-aligned for dataID and name,
    // 12 right-aligned for offset and size.
    out << "  " << pad(QStringLiteral("dataID"), -20) << "  " << pad(QStringLiteral("name"), -28) << "  "
        << pad(QStringLiteral("offset"), 12) << "  " << pad(QStringLiteral("size"), 12) << '\n';
    for (const FileTocEntry &e : h.toc) {
        // The dataID is zero-padded to 16 hex digits, so 0x1f prints as 0x000000000000001f,
        // filling 18 of the 20 columns.
        out << "  " << pad(QStringLiteral("0x") + QString::number(e.dataID, 16).rightJustified(16, QLatin1Char('0')), -20)
            << "  " << pad(tocSectionName(e.dataID), -28) << "  ";
        // An empty entry prints no offset or size; the row ends after the placeholder and never
        // gets the in-header-body note.
        if (e.empty) {
            out << pad(QStringLiteral("(flag/empty)"), 12) << '\n';
            continue;
        }
        out << pad(QString::number(e.offset), 12) << "  " << pad(QString::number(e.size), 12);
        if (e.inHeaderBody)
            out << "  (in header body)";
        out << '\n';
    }
}

void writeObjectTableSummary(const OaDbReaderImpl &h, QTextStream &out)
{
    out << kSeparator << "Object tables : " << h.objectTables.size() << " present (of " << h.dataTblMap.size()
        << " mapped dataIDs)\n";
    // One lambda formats both the heading and the rows, so their column widths cannot drift apart.
    const auto line = [&out](const QString &a, const QString &b, const QString &c, const QString &d) {
        out << "  " << pad(a, -8) << "  " << pad(b, -22) << "  " << pad(c, 8) << "  " << pad(d, 5) << '\n';
    };
    line(QStringLiteral("dataID"), QStringLiteral("type"), QStringLiteral("rows"), QStringLiteral("cols"));
    // The row count prints "?" for a table that is not complete, instead of a slot count.
    for (const ObjectTableInfo &t : h.objectTables)
        line(QStringLiteral("0x") + hex(t.dataID), objectTypeName(h.dbType, t.typeCode),
             t.complete ? QString::number(t.usedSlots) : QStringLiteral("?"), QString::number(t.members.size()));
    out << "  (rows = used table slots; columns located by member dataID)\n";
}

// -1 marks an unknown bound or bit, shown as "?".
QString bitText(qint32 bit) { return bit == -1 ? QStringLiteral("?") : QString::number(bit); }

void writeVectorPart(const InstRecord &inst, const QList<VectorInstDefRecord> &defs, QTextStream &out)
{
    // aux0 holds the definition reference for both kinds; the other aux fields depend on the kind:
    // aux1 and aux2 are start and stop for Vector, aux3 is the bit for VectorBit.
    const qint32 def = inst.aux0;
    if (inst.kind == InstKind::Vector) {
        const qint32 start = inst.aux1, stop = inst.aux2;
        // With every field unset the instance line gets no vector part at all.
        if (def == -1 && start == -1 && stop == -1)
            return;
        const QString name = vectorInstDefRefName(defs, def);
        // A resolved name is preferred; a definition that does not resolve but is not -1 prints
        // its raw index instead.
        if (!name.isEmpty())
            out << " vector def=\"" << name << '"';
        else if (def != -1)
            out << " vector defIndex=" << def;
        // A range prints when either end is known, e.g. start 7 and stop -1 gives " [7:?]".
        if (start != -1 || stop != -1)
            out << " [" << bitText(start) << ':' << bitText(stop) << ']';
    } else if (inst.kind == InstKind::VectorBit) {
        const qint32 bit = inst.aux3;
        if (def == -1 && bit == -1)
            return;
        const QString name = vectorInstDefRefName(defs, def);
        if (!name.isEmpty())
            out << " vectorBit def=\"" << name << '"';
        else if (def != -1)
            out << " vectorBit defIndex=" << def;
        if (bit != -1)
            out << " bit=" << bit;
    }
}

void writeInstances(const OaDbReaderImpl &h, QTextStream &out)
{
    const QList<InstRecord> &insts = h.instanceLists.instances;
    // With no instances the section is left out entirely, separator included.
    if (insts.isEmpty())
        return;
    out << kSeparator << "InstHeader + Inst : " << insts.size() << " instances\n";
    for (const InstRecord &inst : insts) {
        out << "inst " << inst.name << " at " << inst.x << ',' << inst.y << " (" << orientationName(inst.orientation)
            << ')';
        // The master is printed only when all three names are present; a partial reference is left
        // out.
        if (!inst.libName.isEmpty() && !inst.cellName.isEmpty() && !inst.viewName.isEmpty())
            out << " to " << inst.libName << '/' << inst.cellName << '/' << inst.viewName;
        out << ' ' << instKindName(inst.kind);
        // An array instance shows its grid instead of vector data, so a line never carries both.
        if (inst.isArray)
            out << " cols=" << inst.columns << " rows=" << inst.rows << " dx=" << inst.spacingX
                << " dy=" << inst.spacingY;
        else
            writeVectorPart(inst, h.objectLists.vectorInstDefs, out);
        out << '\n';
    }
}

// A text display as stored: the object and attribute it names, then what it shows where it can
// be told, and how it is drawn.
void writeTextDisplay(const OaDbReaderImpl &h, const TextDisplayNames &names, const ShapeRecord &s, QTextStream &out)
{
    const TextFields &f = s.textFields();
    out << ", display of ";
    // A negative object type means none; any other value is named in the numbering of this
    // database's type.
    if (f.shownObjectType >= 0)
        out << objectTypeName(h.dbType, quint32(f.shownObjectType));
    else
        out << "no object";
    out << " #" << f.shownObject << " attribute " << f.shownAttribute << " format " << int(f.displayFormat);
    // names.shown gives no value when the displayed value cannot be resolved, which prints "value
    // unresolved" rather than an empty string.
    if (const std::optional<QString> shown = names.shown(s))
        out << ", value: \"" << *shown << '"';
    else
        out << ", value unresolved";
    out << ", height " << f.height << ", position (" << f.origin.x << ',' << f.origin.y << "), alignment "
        << textAlignmentName(f.alignment);
    // The orientation is left out when it has no name.
    if (const QString orientation = orientationName(f.orientation); !orientation.isEmpty())
        out << ", orientation " << orientation;
    out << " font '" << s.fontName() << '\'';
    if (f.overbar)
        out << " overbar";
    if (f.visible)
        out << " visible";
    if (f.drafting)
        out << " drafting";
}

// A text's string and look; an evaluated text shows no font or flags.
void writeTextFields(const ShapeRecord &s, bool look, QTextStream &out)
{
    out << ", value: \"" << s.text() << "\", height " << s.height() << ", position (" << s.origin().x << ','
        << s.origin().y << "), alignment " << textAlignmentName(s.alignment());
    if (!look)
        return;
    out << " font '" << s.fontName() << '\'';
    if (s.overbar())
        out << " overbar";
    if (s.visible())
        out << " visible";
    if (s.drafting())
        out << " drafting";
}

// What a shape line shows of a shape of its kind after the box, layer and links.
void writeShapeKindFields(const OaDbReaderImpl &h, const TextDisplayNames &names, const ShapeRecord &s,
                          QTextStream &out)
{
    // Text and display kinds return after their own fields and never print points; figure kinds
    // break out to the point list below.
    switch (s.kind) {
    case ShapeKind::Text: return writeTextFields(s, true, out);
    case ShapeKind::EvalText: return writeTextFields(s, false, out);
    case ShapeKind::PropDisplay:
    case ShapeKind::AttrDisplay:
    case ShapeKind::TextOverride:
    case ShapeKind::InstPropDisplay:
    case ShapeKind::InstAttrDisplay: return writeTextDisplay(h, names, s, out);
    case ShapeKind::Arc:
    case ShapeKind::Donut:
    case ShapeKind::Dot:
    case ShapeKind::Ellipse:
    case ShapeKind::Line:
    case ShapeKind::Path:
    case ShapeKind::PathSeg:
    case ShapeKind::Polygon:
    case ShapeKind::Rect: break;
    }
    // A figure shows its points, as does a shape of a kind no name is known for.
    if (s.points.isEmpty())
        return;
    // Each point prints as " (x,y)", so two points give ", pointArray( (0,0) (10,5) )".
    out << ", pointArray(";
    for (const Point &p : s.points)
        out << " (" << p.x << ',' << p.y << ')';
    out << " )";
}

void writeShapeLine(const OaDbReaderImpl &h, const TextDisplayNames &names, const ShapeRecord &s, bool design,
                    QTextStream &out)
{
    // Rows are stored 0-based and printed 1-based; widening to qint64 keeps the largest qint32 row
    // from overflowing, and row -1 prints as #0.
    out << "shape #" << (qint64(s.row) + 1) << ' ' << shapeKindName(s.kind) << " ((" << s.box.x1 << ',' << s.box.y1
        << ") (" << s.box.x2 << ',' << s.box.y2 << "))";
    if (s.hasLpp)
        out << " on " << s.layer << '/' << (s.reservedPurpose ? -1 : s.purpose);
    // Net, pin and term connections are printed only for design databases.
    if (design)
        writeShapeConnections(out, s, h.objectLists.nets, h.objectLists.pins, h.objectLists.terms);
    writeShapeKindFields(h, names, s, out);
    out << '\n';
}

void writeShapes(const OaDbReaderImpl &h, QTextStream &out)
{
    const QList<ShapeRecord> &shapes = h.shapeLists.shapes;
    const bool design = h.dbType == quint16(DbType::Design);
    // Properties are grouped by owning shape row only for designs; other database types get an
    // empty map, so no property lines print.
    const QMap<qint32, QList<PropRecord>> props =
        design ? groupShapeProps(h.objectLists.properties) : QMap<qint32, QList<PropRecord>>();
    // shown records the rows whose properties were already written under their shape, so the loop
    // below prints only the rest.
    QSet<qint32> shown;
    const TextDisplayNames names(h.objectLists.terms, h.objectLists.nets);
    if (!shapes.isEmpty()) {
        out << kSeparator << "Shape : " << shapes.size() << " shapes (DBU)\n";
        for (const ShapeRecord &s : shapes) {
            writeShapeLine(h, names, s, design, out);
            const auto it = props.constFind(s.row);
            // Row -1 is skipped outright; groupShapeProps never makes a -1 group either.
            if (s.row == -1 || it == props.cend())
                continue;
            for (const PropRecord &p : *it)
                writeShapePropLine(out, p, 2);
            shown.insert(s.row);
        }
    }
    // Properties of shapes the shape step did not keep (a bad box, say) are still shown.
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (shown.contains(it.key()))
            continue;
        // These leftover groups print in ascending row order, because QMap iterates its keys
        // sorted.
        out << "shape #" << (qint64(it.key()) + 1) << " (geometry not shown)\n";
        for (const PropRecord &p : it.value())
            writeShapePropLine(out, p, 2);
    }
}

void writeManagedFiles(const OaDbReaderImpl &h, QTextStream &out)
{
    const MasterTagInfo info = readMasterTag(h.path);
    // Without a master.tag beside the file there is nothing to list, and the data.dm properties
    // are not tried either.
    if (!info.found)
        return;
    const QList<ManagedFile> files = listManagedFiles(info);
    // An empty listing leaves out the heading, but the property blocks are still tried.
    if (!files.isEmpty()) {
        out << "managed files:\n";
        for (const ManagedFile &f : files)
            out << f.kind << " (" << f.path << ")\n";
    }
    reportDmProperties(out, info);
}

void writeStrings(const OaDbReaderImpl &h, const ReportOptions &options, QTextStream &out)
{
    out << kSeparator;
    // A table that was not decoded reports the reader's warning, if any, in place of the entries.
    if (!h.stringTableParsed) {
        out << "String table : not decoded";
        if (!h.warning.isEmpty())
            out << "  (" << h.warning << ')';
        out << '\n';
        return;
    }
    const QList<StringEntry> &strings = h.strings.entries();
    out << "String table : " << strings.size() << " strings, " << formatByteSize(h.stringDataSize) << " used\n";
    const auto write = [&out](const StringEntry &e) {
        out << "  @" << pad(QString::number(e.offset), 10) << "  " << e.text << '\n';
    };
    if (!options.sortStrings) {
        for (const StringEntry &e : strings)
            write(e);
        return;
    }
    // Sorting pointers avoids copying the entries, and stable_sort keeps equal texts in file
    // order.
    QList<const StringEntry *> sorted;
    sorted.reserve(strings.size());
    for (const StringEntry &e : strings)
        sorted.append(&e);
    // QString's operator< compares UTF-16 code units, so the order is case-sensitive, with
    // upper-case ASCII before lower-case.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StringEntry *a, const StringEntry *b) { return a->text < b->text; });
    for (const StringEntry *e : sorted)
        write(*e);
}

} // namespace

void writeSeparator(QTextStream &out) { out << kSeparator; }

// Writes the headline of the first table with a matching type code and returns true; with no such
// table it writes nothing and returns false, so the caller can leave the section out.
bool writeTableHeadline(QTextStream &out, const OaDbReaderImpl &impl, const char *name, quint32 code)
{
    for (const ObjectTableInfo &t : impl.objectTables) {
        if (t.typeCode != code)
            continue;
        out << name << " : dataID 0x" << hex(t.dataID) << ", "
            << (t.complete ? QString::number(t.usedSlots) : QStringLiteral("?")) << " rows, " << t.members.size()
            << " columns\n";
        return true;
    }
    return false;
}

void writeTechGenericRows(QTextStream &out, const OaDbReaderImpl &impl, quint32 code)
{
    // value() gives an empty list for an absent code, and an empty list writes nothing.
    const QList<NamedTechRow> rows = impl.objectLists.namedTechRows.value(code);
    if (rows.isEmpty())
        return;
    out << kSeparator << techObjectTypeName(code) << " : " << rows.size() << '\n';
    for (const NamedTechRow &r : rows)
        out << "  " << (r.number != 0 ? r.number : r.id) << " \"" << r.name << "\"\n";
}

void writeShapePropLine(QTextStream &out, const PropRecord &prop, int indent)
{
    // A negative indent is clamped to zero.
    out << QString(qMax(indent, 0), QLatin1Char(' ')) << "prop \"" << prop.name << '"';
    // The kind and the value are each left out when empty, so a property with no value prints just
    // prop "name" (kind).
    const QString kind = paramKindName(prop.valueType);
    if (!kind.isEmpty())
        out << " (" << kind << ')';
    if (!prop.value.isEmpty())
        out << ": " << prop.value;
    out << '\n';
}

void writeShapeConnections(QTextStream &out, const ShapeRecord &shape, const QList<NetRecord> &nets,
                           const QList<PinRecord> &pins, const QList<TermRecord> &terms)
{
    // The three association kinds carry the net, the route and the pin a shape belongs to.
    const qint32 netRef = shape.assocValue1(), routeRef = shape.assocValue2(), pinRef = shape.assocValue3();
    // The pin is looked up by id first; if that fails, a pinRef from 1 to the pin count is taken
    // as a 1-based row, so pinRef 3 with no id match picks pins[2].
    if (pinRef != -1) {
        const PinRecord *pin = nullptr;
        for (const PinRecord &p : pins)
            if (p.id == quint32(pinRef)) {
                pin = &p;
                break;
            }
        if (!pin && pinRef >= 1 && pinRef <= pins.size())
            pin = &pins[pinRef - 1];
        // When no pin is found, or the pin has no name, the raw reference is printed.
        if (pin && !pin->name.isEmpty())
            out << ", connected to pin \"" << pin->name << '"';
        else
            out << ", connected to pin #" << pinRef;
        // The term suffix appears only when the pin names a term and that term resolves to a
        // non-empty name.
        if (pin && pin->term != -1) {
            const QString term = termRefName(terms, pin->term);
            if (!term.isEmpty())
                out << " term \"" << term << '"';
        }
    }
    // The route is reported only when there is no net; when a net is present, the route reference
    // is not printed.
    if (netRef == -1) {
        if (routeRef != -1)
            out << ", on route #" << routeRef;
        return;
    }
    const QString net = netRefName(nets, netRef);
    // netRefName gives a generated N__ name when nothing matches, so the numeric form prints only
    // when a row matched by id has an empty name.
    if (!net.isEmpty())
        out << ", on net \"" << net << '"';
    else
        out << ", on net #" << netRef;
}

void writeDatabaseReport(OaDbReaderImpl &impl, QTextStream &out, const ReportOptions &options)
{
    writeFileBlock(impl, out);
    // A reader that failed to open gets only the file block and its error; nothing else is tried.
    if (!impl.opened) {
        out << "ERROR  : " << impl.lastError << "\n\n";
        return;
    }
    writeHeaderBlock(impl, out);
    if (options.showToc)
        writeToc(impl, out);
    // A reader opened without the index gets it here: the report lists the same tables either way.
    if (!impl.objectTablesIndexed)
        indexObjectTables(impl.reader, impl, impl);
    // The summary needs the parsed dataID map, and the listings also need at least one table.
    if (options.showObjectTables && impl.dataTblMapParsed)
        writeObjectTableSummary(impl, out);
    if (options.showObjectTables && impl.dataTblMapParsed && !impl.objectTables.isEmpty())
        writeObjectTableListings(impl, out);
    // The three ensure calls run before the instance and shape writers, which read impl's
    // instance, shape and object lists.
    ensureShapesDecoded(impl);
    ensureInstancesDecoded(impl);
    ensureObjectTablesDecoded(impl);
    writeInstances(impl, out);
    writeShapes(impl, out);
    if (impl.dbType == quint16(DbType::Design))
        writeManagedFiles(impl, out);
    if (options.showStrings)
        writeStrings(impl, options, out);
    out << '\n';
}

// Forwards to writeDatabaseReport, which may decode more of the database as it writes, so
// reporting is not a read-only operation.
void OaDbReader::writeReport(QTextStream &out, const ReportOptions &options)
{
    writeDatabaseReport(*d, out, options);
}

QString dumpText(OaDbReader &handle, const ReportOptions &options)
{
    QString text;
    {
        // The inner scope destroys the stream before the return, so its buffered output is flushed
        // into text first.
        QTextStream out(&text, QIODevice::ReadWrite);
        handle.writeReport(out, options);
    }
    return text;
}

} // namespace oa
