// The input form of the text-report target: a decoded file as the report reads it (header fields, table
// of contents, strings, map, object tables and every decoded list), laid out compactly, so that the
// report is reached without building a container and running the decode steps (their own targets fuzz
// those). fuzzSeeds writes the same form from the decoded sample files with RecordWriter.
//
//   byte 0    switches: bit 0 the TOC, 1 the strings, 2 the object tables, 3 the strings sorted (the
//             report's options); bit 4 the string table decoded, 5 the map decoded, 6 the open failed,
//             7 the data.dm property listing of the properties as well
//   header    headerFields() below
//   records   until the input ends: a tag byte (modulo kListCount, in forEachList's order), then one
//             record of that list (fields() of its type)
//
// Field forms (little-endian):
//   integer   b < 0xFC: b - 2 (1 is -1); 0xFC u16; 0xFD u32; 0xFE u64; 0xFF u32 sign-extended; then cut
//             to the field's width (0xFD ff ff ff ff is -1 or 0xFFFFFFFF)
//   flag      an integer, bit 0
//   text      n < 0xF0: n UTF-8 bytes; 0xF0..0xFE: (n - 0xF0) << 8 | next byte bytes; 0xFF: u16 count,
//             then one byte repeated count times (at most kMaxRepeat): long texts from short inputs
//   list      a count byte, then the items
// A read past the end gives zero or empty; a count never exceeds the bytes left.
#pragma once

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaDbReaderImpl.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace fuzzing {

constexpr int kMaxRepeat = 4096;

enum ReportSwitch : quint8 {
    kShowToc = 1,
    kShowStrings = 2,
    kShowObjectTables = 4,
    kSortStrings = 8,
    kStringsDecoded = 16,
    kMapDecoded = 32,
    kOpenFailed = 64,
    kDmListing = 128,
};

// ---- the fields of each record, in the order they are stored; one list serves reading and writing ----

template <class V> void fields(V &v, oa::Point &p) { v(p.x), v(p.y); }
template <class V> void fields(V &v, oa::Box &b) { v(b.x1), v(b.y1), v(b.x2), v(b.y2); }
template <class V> void fields(V &v, oa::FileTocEntry &e) { v(e.dataID), v(e.offset), v(e.size), v(e.empty), v(e.inHeaderBody); }
template <class V> void fields(V &v, oa::StringEntry &e) { v(e.offset), v(e.text); }
template <class V> void fields(V &v, oa::ObjectTableInfo &t)
{
    QList<quint64> members = t.members.list();
    v(t.dataID), v(t.typeCode), v(t.offset), v(t.usedSlots), v(t.member3Value), v(t.complete), v(members);
    t.members = members;
}
template <class V> void fields(V &v, oa::ShapeRecord &s)
{
    // A text's fields lie out of line; every record here gets its own (defaults read as none do).
    oa::TextFields &t = s.editText();
    quint8 pathStyle = s.pathStyle;
    v(s.box), v(t.origin), v(s.row), v(s.layer), v(s.purpose), v(s.assocValue), v(t.height), v(s.width);
    v(t.text), v(s.points), v(s.kind), v(pathStyle), v(s.beginExt), v(s.endExt);
    // The small fields share bytes in the records: two bytes of bits here, and the font.
    quint32 a = t.alignment | s.assocKind << 4 | s.hasLpp << 6 | s.reservedPurpose << 7;
    quint32 b = t.orientation | t.alignmentSet << 3 | s.widthSet << 4 | t.overbar << 5 | t.visible << 6
        | t.drafting << 7;
    quint32 font = t.font;
    v(a), v(b), v(font);
    s.pathStyle = pathStyle & 7;
    t.alignment = a & 15, s.assocKind = a >> 4 & 3, s.hasLpp = a >> 6 & 1, s.reservedPurpose = a >> 7 & 1;
    t.orientation = b & 7, t.alignmentSet = b >> 3 & 1, s.widthSet = b >> 4 & 1, t.overbar = b >> 5 & 1;
    t.visible = b >> 6 & 1, t.drafting = b >> 7 & 1, t.font = font & 15;
}
template <class V> void fields(V &v, oa::LppRow &r)
{
    v(r.lppIndex), v(r.layer), v(r.purpose), v(r.layerHeaderIndex), v(r.reservedPurpose);
}
template <class V> void fields(V &v, oa::LayerHeaderRow &r) { v(r.index), v(r.layerValue), v(r.maskValue); }
template <class V> void fields(V &v, oa::InstRecord &i)
{
    v(i.name), v(i.x), v(i.y), v(i.orientation), v(i.kind), v(i.libName), v(i.cellName), v(i.viewName);
    v(i.isArray), v(i.spacingX), v(i.spacingY), v(i.rows), v(i.columns), v(i.aux0), v(i.aux1), v(i.aux2);
    v(i.aux3), v(i.headerIndex), v(i.row), v(i.masterTerms);
}
template <class V> void fields(V &v, oa::PropRecord &p)
{
    v(p.id), v(p.name), v(p.valueType), v(p.value), v(p.ownerIndex), v(p.ownerType);
}
template <class V> void fields(V &v, oa::BlockRecord &b) { v(b.index), v(b.bbox), v(b.eeqMaster), v(b.top), v(b.visibleToModule); }
template <class V> void fields(V &v, oa::ModuleRecord &m)
{
    v(m.index), v(m.name), v(m.firstOccurrence), v(m.origin[0]), v(m.origin[1]), v(m.origin[2]), v(m.origName);
    v(m.timeStamp), v(m.origTimeStamp), v(m.top), v(m.visibleToBlock);
}
template <class V> void fields(V &v, oa::OccurrenceRecord &o)
{
    v(o.index), v(o.module), v(o.moduleName), v(o.next), v(o.occInstHeader), v(o.firstInst), v(o.firstNet);
    v(o.top), v(o.inTop), v(o.inBlock), v(o.inModule);
}
template <class V> void fields(V &v, oa::NetRecord &n)
{
    v(n.id), v(n.name), v(n.kind), v(n.sigType), v(n.firstTerm), v(n.inBlock), v(n.inModule), v(n.isGlobal);
}
template <class V> void fields(V &v, oa::TermRecord &t) { v(t.id), v(t.name), v(t.kind), v(t.termType), v(t.active); }
template <class V> void fields(V &v, oa::InstTermRecord &t)
{
    v(t.id), v(t.inst), v(t.net), v(t.term), v(t.kind), v(t.implicit), v(t.inBlock), v(t.inModule);
}
template <class V> void fields(V &v, oa::PinRecord &p) { v(p.id), v(p.name), v(p.term); }
template <class V> void fields(V &v, oa::GroupRecord &g) { v(g.id), v(g.name), v(g.def), v(g.firstMem); }
template <class V> void fields(V &v, oa::GroupMemRecord &m) { v(m.id), v(m.group), v(m.object), v(m.objectType); }
template <class V> void fields(V &v, oa::GroupDefRecord &d) { v(d.id), v(d.name), v(d.kind); }
template <class V> void fields(V &v, oa::ConnectDefRecord &c) { v(c.id), v(c.lookup), v(c.defaultName), v(c.object); }
template <class V> void fields(V &v, oa::BoundaryRecord &b)
{
    v(b.index), v(b.name), v(b.box), v(b.boxSet), v(b.extraBox), v(b.extraBoxSet), v(b.kind), v(b.points);
    v(b.hasPoints), v(b.pointsStored);
}
template <class V> void fields(V &v, oa::VectorInstDefRecord &d) { v(d.id), v(d.name), v(d.start), v(d.stop); }
template <class V> void fields(V &v, oa::GlobalMemRecord &g) { v(g.id), v(g.global), v(g.object), v(g.objectType); }
template <class V> void fields(V &v, oa::BlockageRecord &b) { v(b.index), v(b.subtype), v(b.box), v(b.boxSet); }
template <class V> void fields(V &v, oa::GuideRecord &g)
{
    v(g.index), v(g.beginPoint), v(g.endPoint), v(g.beginLayer), v(g.endLayer), v(g.net), v(g.direction);
}
template <class V> void fields(V &v, oa::FeatureRecord &f)
{
    v(f.id), v(f.featureId), v(f.name), v(f.dataModelRev), v(f.firstPolicy);
}
template <class V> void fields(V &v, oa::FeaturePolicyRecord &p)
{
    v(p.id), v(p.feature), v(p.op), v(p.kitRevMajor), v(p.kitRevMinor), v(p.action), v(p.next), v(p.name);
}
template <class V> void fields(V &v, oa::FigGroupRecord &g)
{
    v(g.index), v(g.name), v(g.origin), v(g.originSet), v(g.bbox), v(g.bboxSet), v(g.firstMem), v(g.ordered);
}
template <class V> void fields(V &v, oa::FigGroupMemRecord &m) { v(m.index), v(m.figType), v(m.figIndex), v(m.figGroup); }
template <class V> void fields(V &v, oa::NamedTechRow &r) { v(r.id), v(r.number), v(r.name); }
template <class V> void fields(V &v, oa::ValueRecord &r) { v(r.id), v(r.subType), v(r.text); }
template <class V> void fields(V &v, oa::ConstraintRecord &c) { v(c.id), v(c.name), v(c.def), v(c.value); }
template <class V> void fields(V &v, oa::ConstraintGroupMemRecord &m) { v(m.id), v(m.object), v(m.type), v(m.group); }
template <class V> void fields(V &v, oa::ViaSpecRecord &s) { v(s.id), v(s.layer1), v(s.layer2), v(s.value); }
template <class V> void fields(V &v, oa::TechFeatureRecord &f) { v(f.id), v(f.featureId), v(f.name); }
template <class V> void fields(V &v, oa::TechFeaturePolicyRecord &p) { v(p.id), v(p.feature), v(p.op); }
template <class V> void fields(V &v, oa::AppObjectRow &r) { v(r.id), v(r.text); }
template <class V> void fields(V &v, oa::AppObjectRecord &r) { v(r.name), v(r.rowCount), v(r.rows); }
template <class V> void fields(V &v, oa::AppDefRecord &d)
{
    v(d.name), v(d.dbType), v(d.dataType), v(d.type), v(d.domain), v(d.isAppObject);
}
template <class V> void fields(V &v, oa::PythonCellDef &d)
{
    v(d.pythonClass), v(d.codePkg), v(d.techHint), v(d.evaluator), v(d.dataID), v(d.offset), v(d.size), v(d.found);
}
template <class V> void fields(V &v, oa::SkillPcellDef &d)
{
    v(d.evaluator), v(d.procedure), v(d.genView), v(d.params), v(d.source), v(d.sourceLen), v(d.dataID);
    v(d.offset), v(d.size), v(d.found);
}

// What the report prints of the header, the string table and a failed open.
template <class V> void headerFields(V &v, oa::OaDbReaderImpl &h)
{
    v(h.dbType), v(h.schemaRev), v(h.swapped), v(h.tocStart), v(h.tocCapacity), v(h.hasZFlags), v(h.zFlags);
    v(h.compressed), v(h.wholeDatabaseCompressed), v(h.perMemberCompressed), v(h.hasDataModelRev);
    v(h.dataModelRev), v(h.dataModelBuild), v(h.hasSoftwareBuildInfo), v(h.appBuild), v(h.platform);
    v(h.appModelRev), v(h.kitModelRev), v(h.apiMinor), v(h.kitRel), v(h.kitBuild), v(h.hasSegSchemaRev);
    v(h.segSchemaRev), v(h.hasFlags), v(h.flags), v(h.hasCreateTime), v(h.createTime), v(h.hasLastSavedTime);
    v(h.lastSavedTime), v(h.hasTimeStamp), v(h.timeStamp), v(h.stringDataSize), v(h.warning), v(h.lastError);
}

// ---- the lists a record can go to ----

// A list of records: one more read from the input, or every one written with its tag.
template <class R> struct ListOf {
    QList<R> &rows;
    template <class V> void readOne(V &v) { v(rows.emplace_back()); }
    template <class V> void writeAll(V &v, quint8 tag, qsizetype most)
    {
        for (R &r : rows.mid(0, most))
            v.tag(tag), v(r);
    }
};

// The map's entries (dataID, object code); written in key order.
struct MapEntries {
    QHash<quint64, quint32> &map;
    template <class V> void readOne(V &v)
    {
        quint64 id = 0;
        quint32 code = 0;
        v(id), v(code);
        map.insert(id, code);
    }
    template <class V> void writeAll(V &v, quint8 tag, qsizetype most)
    {
        QList<quint64> ids = map.keys();
        std::sort(ids.begin(), ids.end());
        for (quint64 id : ids.mid(0, most)) {
            quint32 code = map.value(id);
            v.tag(tag), v(id), v(code);
        }
    }
};

// The technology's generic named rows: object code, then the row.
struct NamedRows {
    QHash<quint32, QList<oa::NamedTechRow>> &rows;
    template <class V> void readOne(V &v)
    {
        quint32 code = 0;
        v(code);
        v(rows[code].emplace_back());
    }
    template <class V> void writeAll(V &v, quint8 tag, qsizetype most)
    {
        QList<quint32> codes = rows.keys();
        std::sort(codes.begin(), codes.end());
        for (quint32 code : codes)
            for (oa::NamedTechRow &r : rows[code].mid(0, most))
                v.tag(tag), v(code), v(r);
    }
};

// A record the file has at most once (a pcell definition): a later one replaces it.
template <class R> struct OneOf {
    R &record;
    template <class V> void readOne(V &v) { v(record = R()); }
    template <class V> void writeAll(V &v, quint8 tag, qsizetype)
    {
        if (record.found)
            v.tag(tag), v(record);
    }
};

template <class R> ListOf<R> listOf(QList<R> &rows) { return {rows}; }

// Every list the report reads, in tag order; fn is called with each list's adaptor. The string
// table's entries are strings, set as the record's table by the caller.
template <class Fn> void forEachList(oa::OaDbReaderImpl &d, QList<oa::StringEntry> &strings, Fn &&fn)
{
    oa::ObjectTableLists &o = d.objectLists;
    fn(listOf(d.toc)), fn(listOf(strings)), fn(MapEntries{d.dataTblMap}), fn(listOf(d.objectTables));
    fn(listOf(d.shapeLists.shapes)), fn(listOf(d.shapeLists.lppRows)), fn(listOf(d.shapeLists.layerHeaderRows));
    fn(listOf(d.instanceLists.instances)), fn(listOf(o.properties)), fn(listOf(o.params)), fn(listOf(o.blocks));
    fn(listOf(o.modules)), fn(listOf(o.occurrences)), fn(listOf(o.nets)), fn(listOf(o.terms));
    fn(listOf(o.instTerms)), fn(listOf(o.pins)), fn(listOf(o.groups)), fn(listOf(o.groupMems));
    fn(listOf(o.groupDefs)), fn(listOf(o.connectDefs)), fn(listOf(o.boundaries)), fn(listOf(o.vectorInstDefs));
    fn(listOf(o.globalMems)), fn(listOf(o.blockages)), fn(listOf(o.guides)), fn(listOf(o.features));
    fn(listOf(o.featurePolicies)), fn(listOf(o.figGroups)), fn(listOf(o.figGroupMems)), fn(NamedRows{o.namedTechRows});
    fn(listOf(o.values)), fn(listOf(o.constraints)), fn(listOf(o.techFeatures)), fn(listOf(o.techFeaturePolicies));
    fn(listOf(o.viaSpecs)), fn(listOf(o.constraintGroupMems)), fn(listOf(o.layerNames)), fn(listOf(o.purposeNames));
    fn(listOf(o.appDefs)), fn(listOf(o.appObjects)), fn(OneOf<oa::PythonCellDef>{d.pythonCellDef});
    fn(OneOf<oa::SkillPcellDef>{d.skillPcellDef});
}

constexpr int kListCount = 43;

// ---- reading ----

class RecordReader {
public:
    RecordReader(const uint8_t *data, size_t size) : m_pos(data), m_end(data + size) {}

    bool atEnd() const { return m_pos == m_end; }
    qsizetype left() const { return m_end - m_pos; }
    quint8 byte() { return m_pos != m_end ? *m_pos++ : 0; }

    template <class T> std::enable_if_t<std::is_integral_v<T>> operator()(T &value) { value = T(integer()); }
    template <class T> std::enable_if_t<std::is_enum_v<T>> operator()(T &value)
    {
        value = T(std::underlying_type_t<T>(integer()));
    }
    void operator()(bool &flag) { flag = integer() & 1; }
    void operator()(QString &text)
    {
        const quint8 n = byte();
        if (n == 0xFF) {
            const qsizetype count = std::min<qsizetype>(qsizetype(little(2)), kMaxRepeat);
            text = QString(count, QLatin1Char(char(byte())));
            return;
        }
        const qsizetype length = n < 0xF0 ? n : qsizetype(n - 0xF0) << 8 | byte();
        const qsizetype taken = std::min(length, left());
        text = QString::fromUtf8(reinterpret_cast<const char *>(m_pos), taken);
        m_pos += taken;
    }
    void operator()(oa::PointList &points)
    {
        QList<oa::Point> list;
        (*this)(list);
        points = list;
    }
    template <class R> void operator()(QList<R> &list)
    {
        const qsizetype count = std::min<qsizetype>(byte(), left());
        list.reserve(count);
        for (qsizetype i = 0; i < count && !atEnd(); ++i)
            (*this)(list.emplace_back());
    }
    template <class R> auto operator()(R &record) -> decltype(fields(*this, record), void()) { fields(*this, record); }

private:
    quint64 little(int bytes)
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= quint64(byte()) << (8 * i);
        return value;
    }
    quint64 integer()
    {
        if (atEnd())
            return 0;
        const quint8 b = byte();
        switch (b) {
        case 0xFC: return little(2);
        case 0xFD: return little(4);
        case 0xFE: return little(8);
        case 0xFF: return quint64(qint64(qint32(little(4))));
        default: return quint64(qint64(b) - 2);
        }
    }

    const uint8_t *m_pos;
    const uint8_t *m_end;
};

// Fills a fresh record from the input: every decode step counts as done, so the report decodes
// nothing itself; returns the report's options.
inline oa::ReportOptions readReportRecords(const uint8_t *data, size_t size, oa::OaDbReaderImpl &d)
{
    RecordReader in(data, size);
    const quint8 switches = in.byte();
    d.fileImage = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    d.opened = !(switches & kOpenFailed);
    d.stringTableParsed = switches & kStringsDecoded;
    d.dataTblMapParsed = switches & kMapDecoded;
    d.shapesDecoded = d.instancesDecoded = d.objectTablesDecoded = true;
    d.pythonCellDefDone = d.skillPcellDefDone = d.skillPcellPartsDone = true;
    headerFields(in, d);
    QList<oa::StringEntry> strings;
    while (!in.atEnd()) {
        const int tag = in.byte() % kListCount;
        int k = 0;
        forEachList(d, strings, [&](auto &&list) {
            if (k++ == tag)
                list.readOne(in);
        });
    }
    d.strings = strings;
    oa::ReportOptions options;
    options.showToc = switches & kShowToc;
    options.showStrings = switches & kShowStrings;
    options.showObjectTables = switches & kShowObjectTables;
    options.sortStrings = switches & kSortStrings;
    return options;
}

// ---- writing (the seed maker) ----

class RecordWriter {
public:
    QByteArray bytes;

    void tag(quint8 t) { bytes.append(char(t)); }
    template <class T> std::enable_if_t<std::is_integral_v<T>> operator()(T &value) { integer(qint64(value), std::is_signed_v<T>); }
    template <class T> std::enable_if_t<std::is_enum_v<T>> operator()(T &value)
    {
        integer(qint64(std::underlying_type_t<T>(value)), std::is_signed_v<std::underlying_type_t<T>>);
    }
    void operator()(bool &flag) { integer(flag ? 1 : 0, false); }
    void operator()(QString &text)
    {
        const QByteArray utf8 = text.toUtf8().left(0xEFF);
        if (utf8.size() < 0xF0) {
            bytes.append(char(utf8.size()));
        } else {
            bytes.append(char(0xF0 + (utf8.size() >> 8)));
            bytes.append(char(utf8.size() & 0xFF));
        }
        bytes.append(utf8);
    }
    void operator()(oa::PointList &points)
    {
        QList<oa::Point> list(points.begin(), points.end());
        (*this)(list);
    }
    template <class R> void operator()(QList<R> &list)
    {
        const qsizetype count = std::min<qsizetype>(list.size(), 255);
        bytes.append(char(count));
        for (qsizetype i = 0; i < count; ++i)
            (*this)(list[i]);
    }
    template <class R> auto operator()(R &record) -> decltype(fields(*this, record), void()) { fields(*this, record); }

private:
    void little(quint64 value, int n)
    {
        for (int i = 0; i < n; ++i)
            bytes.append(char(value >> (8 * i)));
    }
    // The shortest form that reads back as the same value of the field's width.
    void integer(qint64 value, bool isSigned)
    {
        if (value >= -2 && value < 0xFC - 2) {
            bytes.append(char(value + 2));
        } else if (quint64(value) <= 0xFFFF) {
            bytes.append(char(0xFC)), little(quint64(value), 2);
        } else if (quint64(value) <= 0xFFFFFFFFu) {
            bytes.append(char(0xFD)), little(quint64(value), 4);
        } else if (isSigned && value >= INT32_MIN && value < 0) {
            bytes.append(char(0xFF)), little(quint64(value), 4);
        } else {
            bytes.append(char(0xFE)), little(quint64(value), 8);
        }
    }
};

// The record form of a decoded file, at most `most` records of each list.
inline QByteArray writeReportRecords(oa::OaDbReaderImpl &d, quint8 switches, qsizetype most)
{
    RecordWriter out;
    out.tag(switches);
    headerFields(out, d);
    int k = 0;
    QList<oa::StringEntry> strings = d.strings.entries();
    forEachList(d, strings, [&](auto &&list) { list.writeAll(out, quint8(k++), most); });
    return out.bytes;
}

} // namespace fuzzing
