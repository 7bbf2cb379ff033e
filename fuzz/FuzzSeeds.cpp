// fuzzSeeds OUTDIR [SAMPLES]: writes seed inputs for the fuzz targets into OUTDIR/<target>/:
// hand-made images of the test image builder, our writer's side files, and small pieces cut out
// of the real sample files (the header section, the string table, the map and a few small tables,
// with the table of contents shrunk to what is kept), and the sample files as the report's decoded
// records. scripts/fuzz.sh --seeds OUTDIR merges those that add coverage into the kept corpora.
#include "TableImage.h"
#include "textReport/ReportRecords.h"

#include <ImageBuilder.h>

#include <diZedeLib/FileFormat.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <tuple>

namespace {

QString outRoot;

void writeSeed(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString dir = outRoot + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray withPrefix(char mode, const QByteArray &bytes) { return QByteArray(1, mode) + bytes; }

// ---- hand-made images -------------------------------------------------------------------------

// A table block of two rows: the used-slot count (member 2) and one more column.
QByteArray smallTable(quint64 member, bool swapped)
{
    return oatest::tableBlock(2, {{2, oatest::columnArray(4, {3})}, {member, oatest::columnArray(4, {7, 9})}},
                              swapped);
}

QList<std::pair<QString, oatest::ImageBuilder>> builtImages()
{
    QList<std::pair<QString, oatest::ImageBuilder>> out;
    oatest::ImageBuilder plain;
    out.append({QStringLiteral("plain"), plain});
    oatest::ImageBuilder swapped;
    swapped.swapped = true;
    out.append({QStringLiteral("swapped"), swapped});
    oatest::ImageBuilder tech;
    tech.dbType = 1;
    tech.strings = {"metal1", "via1", "drawing"};
    out.append({QStringLiteral("tech"), tech});
    oatest::ImageBuilder bare;
    bare.withMap = false;
    bare.withStringTable = false;
    out.append({QStringLiteral("bare"), bare});
    oatest::ImageBuilder tables;
    tables.primary = {{0x101, 26}, {0x102, 12}};
    tables.body = {{0x101, smallTable(0x304, false)}, {0x102, smallTable(0x10, false)}};
    out.append({QStringLiteral("tables"), tables});
    oatest::ImageBuilder whole;
    whole.zFlags = 0x101;
    whole.compressWhole = true;
    whole.chunkSize = 256;
    whole.body = tables.body;
    whole.primary = tables.primary;
    out.append({QStringLiteral("whole"), whole});
    oatest::ImageBuilder members;
    members.zFlags = 0x100;
    members.compressMembers = true;
    members.body = tables.body;
    members.primary = tables.primary;
    out.append({QStringLiteral("members"), members});
    oatest::ImageBuilder membersSwapped = members;
    membersSwapped.swapped = true;
    membersSwapped.body = {{0x101, smallTable(0x304, true)}};
    out.append({QStringLiteral("members-swapped"), membersSwapped});
    return out;
}

// The structured form of the compression target: flags, then (id, length, bytes) sections.
QByteArray compressionRecipe(quint8 flags, const QList<std::pair<quint8, QByteArray>> &sections)
{
    QByteArray out(1, char(1));
    out.append(char(flags));
    for (const auto &s : sections) {
        out.append(char(s.first));
        out.append(char(s.second.size() & 0xff));
        out.append(char(s.second.size() >> 8));
        out.append(s.second);
    }
    return out;
}

QByteArray dataDmImage(const QList<std::pair<QString, QString>> &values, bool compress)
{
    oa::WriteDesign design;
    design.cellName = QStringLiteral("data");
    for (const auto &v : values) {
        oa::WritePropRecord p;
        p.name = v.first;
        p.stringValue = v.second;
        design.connectivity.props.append(p);
    }
    QByteArray image;
    QString error;
    oa::assembleDesignFile(design, compress, 1700000000, image, error);
    oa::WriteContext context;
    if (compress)
        oa::compressDatabase(image, context);
    return image;
}

void writeBuiltSeeds()
{
    for (const auto &[name, builder] : builtImages()) {
        const QByteArray image = builder.build();
        writeSeed("container", name, image);
        writeSeed("oaDbReader", name, image);
        if (builder.zFlags != 0)
            writeSeed("compression", name, withPrefix(0, image));
    }
    const QByteArray table = smallTable(0x10, false);
    writeSeed("compression", QStringLiteral("recipe-members"), compressionRecipe(0, {{1, table}, {2, "plain"}}));
    writeSeed("compression", QStringLiteral("recipe-whole"), compressionRecipe(2 | 4, {{1, table}}));
    writeSeed("compression", QStringLiteral("recipe-swapped"), compressionRecipe(1, {{1, smallTable(0x10, true)}}));

    const QList<std::pair<QString, QString>> values = {{"cdsNetlistingMode", "Analog"}, {"viewType", "maskLayout"}};
    writeSeed("dataDm", QStringLiteral("writer"), withPrefix(0, dataDmImage(values, false)));
    writeSeed("dataDm", QStringLiteral("writer-compressed"), withPrefix(0, dataDmImage(values, true)));
    writeSeed("dataDm", QStringLiteral("recipe"), withPrefix(1, QByteArray("cdsNetlistingMode\0Analog\0a\0\"b\"", 30)));
    writeSeed("dataDm", QStringLiteral("recipe-compressed"), withPrefix(3, QByteArray("viewType\0maskLayout", 19)));
}

// ---- pieces of real files ---------------------------------------------------------------------

struct RawEntry {
    quint64 id;
    quint64 offset;
    quint64 size;
};

// The image with only the header section, its sub-sections and the body sections keep accepts;
// the TOC holds just those, so the result is a few KB even for a large file. Empty when the
// image is not a plain (uncompressed) database.
QByteArray cutImage(const QByteArray &image, const std::function<bool(quint64 id, quint64 size)> &keep)
{
    oa::ByteReader reader(image);
    oa::DbHeader header;
    oa::RawToc raw;
    try {
        oa::checkHeader(reader, header);
        oa::readRawToc(reader, raw);
    } catch (...) {
        return QByteArray();
    }
    if (header.swapped)
        return QByteArray();
    qsizetype hdr = -1;
    for (qsizetype i = 0; i < raw.ids.size() && hdr < 0; ++i)
        if (raw.ids[i] == 1)
            hdr = i;
    if (hdr < 0 || raw.offsets[hdr] + raw.sizes[hdr] > quint64(image.size()))
        return QByteArray();
    const quint64 H = raw.offsets[hdr], S = raw.sizes[hdr];
    QList<RawEntry> inHeader, body;
    for (qsizetype i = 0; i < raw.ids.size(); ++i) {
        const RawEntry e{raw.ids[i], raw.offsets[i], raw.sizes[i]};
        if (i == hdr)
            continue;
        if (e.offset == oa::kNotPresent || e.offset < S)
            inHeader.append(e);
        else if (e.offset + e.size <= quint64(image.size()) && keep(e.id, e.size))
            body.append(e);
    }
    const quint32 count = quint32(1 + inHeader.size() + body.size());
    QByteArray out = image.left(16);
    QByteArray ids, offsets, sizes;
    auto addSlot = [&](quint64 id, quint64 offset, quint64 size) {
        ids.append(reinterpret_cast<const char *>(&id), 8);
        offsets.append(reinterpret_cast<const char *>(&offset), 8);
        sizes.append(reinterpret_cast<const char *>(&size), 8);
    };
    // The header section goes right after the TOC, on the same 8-byte phase as in the file.
    qint64 pos = 24 + 24 * qint64(count);
    auto place = [&](quint64 oldOffset) {
        while (pos % 8 != qint64(oldOffset % 8))
            ++pos;
        return pos;
    };
    const qint64 newH = place(H);
    pos = newH + qint64(S);
    addSlot(1, quint64(newH), S);
    for (const RawEntry &e : inHeader)
        addSlot(e.id, e.offset, e.size);
    QList<qint64> bodyAt;
    for (const RawEntry &e : body) {
        bodyAt.append(place(e.offset));
        pos = bodyAt.last() + qint64(e.size);
        addSlot(e.id, quint64(bodyAt.last()), e.size);
    }
    QByteArray counts(8, '\0');
    oatest::putU32(counts, 0, count, false);
    oatest::putU32(counts, 4, count, false);
    out.append(counts + ids + offsets + sizes);
    out.append(QByteArray(newH - out.size(), '\0'));
    out.append(image.mid(qint64(H), qint64(S)));
    for (qsizetype i = 0; i < body.size(); ++i) {
        out.append(QByteArray(bodyAt[i] - out.size(), '\0'));
        out.append(image.mid(qint64(body[i].offset), qint64(body[i].size)));
    }
    return out;
}

// A cut keeps what the container needs: the string table and the map still parse.
bool opensWhole(const QByteArray &image)
{
    oa::OaDbReader reader;
    return reader.openImage(image) && reader.warning().isEmpty() && reader.impl().stringTableParsed
        && reader.impl().dataTblMapParsed;
}

QString seedName(const QString &root, const QString &file)
{
    return QDir(root).relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('_'));
}

struct RealSeed {
    QString name;
    QByteArray container, tables, whole;
};

// The object codes each table target reads; the object-table and report targets take every table.
const std::set<quint32> kShapeCodes = {24, 25, 26, 65};
const std::set<quint32> kInstanceCodes = {16, 18, 42, 47, 64};

// Table recipes of one real file: each small table alone without strings, and a few tables at a
// time with the file's string texts (merging then keeps the smallest that reach what they reach).
// Files whose tables are stored compressed one by one are passed over (their blocks are chunks).
void writeTableRecipes(const QString &name, const QByteArray &image)
{
    oa::OaDbReader reader;
    if (!reader.openImage(image) || !reader.impl().dataTblMapParsed)
        return;
    const oa::OaDbReaderImpl &d = reader.impl();
    if (d.hasZFlags && d.zFlags != 0 && !d.bodyExpanded)
        return;
    fuzzing::TableRecipe bare;
    bare.flags = quint8(d.dbType & 7);
    fuzzing::TableRecipe withStrings = bare;
    for (const oa::StringEntry &e : d.strings.entries().mid(0, 255))
        withStrings.strings.append(e.text.toUtf8());
    struct Target {
        const char *name;
        std::function<bool(quint32 code)> wants;
        qsizetype perRecipe;
    };
    const Target targets[] = {
        {"shapes", [](quint32 code) { return kShapeCodes.count(code) != 0; }, fuzzing::kMaxTables},
        {"instances", [](quint32 code) { return kInstanceCodes.count(code) != 0; }, fuzzing::kMaxTables},
        {"objects", [](quint32 code) { return !kShapeCodes.count(code) && !kInstanceCodes.count(code); }, 8},
    };
    for (const Target &t : targets) {
        QList<fuzzing::TableRecipe> recipes;
        qsizetype grouped = -1;
        for (const oa::FileTocEntry &e : d.toc) {
            const auto code = d.dataTblMap.constFind(e.dataID);
            if (e.empty || code == d.dataTblMap.cend() || !t.wants(code.value()) || e.size > 4096
                || e.offset < 0 || e.offset + qint64(e.size) > d.fileImage.size())
                continue;
            const oatest::MapPair pair{e.dataID, code.value()};
            const oatest::BodySection table{e.dataID, d.fileImage.mid(e.offset, qint64(e.size))};
            recipes.append(bare);
            recipes.last().map.append(pair);
            recipes.last().tables.append(table);
            if (grouped < 0 || recipes[grouped].tables.size() >= t.perRecipe) {
                recipes.append(withStrings);
                grouped = recipes.size() - 1;
            }
            recipes[grouped].map.append(pair);
            recipes[grouped].tables.append(table);
        }
        for (qsizetype i = 0; i < recipes.size(); ++i) {
            const QByteArray recipe = fuzzing::writeTableRecipe(recipes[i]);
            if (recipe.size() > 16384)
                continue;
            const QString seed = name + QLatin1Char('-') + QString::number(i);
            writeSeed(t.name, seed, recipe);
        }
    }
}

// ---- decoded records for the text report ------------------------------------------------------

// Every listing of the report, and the data.dm listing for side files.
constexpr quint8 kAllListings = fuzzing::kShowToc | fuzzing::kShowStrings | fuzzing::kShowObjectTables;

// The record form of d (at most a few rows of each list); the form must read back as what it holds.
QByteArray reportRecords(oa::OaDbReaderImpl &d, quint8 switches, qsizetype most)
{
    const QByteArray bytes = fuzzing::writeReportRecords(d, switches, most);
    oa::OaDbReaderImpl back;
    fuzzing::readReportRecords(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()), back);
    if (fuzzing::writeReportRecords(back, switches, most) != bytes) {
        std::fprintf(stderr, "fuzzSeeds: the report records do not read back as written\n");
        std::exit(1);
    }
    return bytes;
}

// A real file decoded by every step the report runs, as records.
void writeReportSeed(const QString &name, const QByteArray &image)
{
    oa::OaDbReader reader;
    if (!reader.openImage(image))
        return;
    try {
        oa::ReportOptions all;
        all.showToc = all.showStrings = all.showObjectTables = true;
        oa::dumpText(reader, all);
    } catch (const oa::OaError &) {
        return;
    }
    oa::OaDbReaderImpl &d = reader.impl();
    quint8 switches = kAllListings;
    switches |= d.stringTableParsed ? fuzzing::kStringsDecoded : 0;
    switches |= d.dataTblMapParsed ? fuzzing::kMapDecoded : 0;
    switches |= name.endsWith(QLatin1String("data.dm")) ? fuzzing::kDmListing : 0;
    // Four rows of each list reach every listing; the fuzzer's options keep an input within 4 KB.
    const QByteArray records = reportRecords(d, switches, 4);
    if (records.size() <= 4096)
        writeSeed("textReport", name, records);
}

// Hand-made records for what real files seldom hold: references past every list, extreme values,
// tables that did not decode, a failed open, nested side-file properties.
void writeReportEdgeSeeds()
{
    oa::OaDbReaderImpl d;
    d.dbType = quint16(oa::DbType::Design);
    d.hasCreateTime = d.hasLastSavedTime = true;
    d.createTime = ~quint64(0);
    d.lastSavedTime = quint64(1) << 62;
    d.stringDataSize = quint64(3) << 30;
    d.toc = {{1, 16, 64, false, false}, {0x101, -1, 0, true, false}};
    d.strings = QList<oa::StringEntry>{{0, QString()}, {1, QString(300, QLatin1Char('x'))}};
    d.objectTables = {{0x101, quint32(oa::DesignCode::Shape), 0, 2, 2, true, {0x300, 0x301}, {}}};
    oa::ShapeRecord text;
    text.kind = oa::ShapeKind::Text;
    text.box = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    text.assocKind = 3;
    text.assocValue = 1000;
    d.shapeLists.shapes = {text};
    oa::InstRecord inst;
    inst.kind = oa::InstKind::Vector;
    inst.aux0 = 99;
    d.instanceLists.instances = {inst};
    oa::ObjectTableLists &o = d.objectLists;
    oa::NetRecord net;
    net.id = 7;
    net.firstTerm = INT32_MAX;
    o.nets = {net};
    oa::InstTermRecord instTerm;
    instTerm.inst = 5;
    instTerm.net = -7;
    instTerm.term = INT32_MAX;
    o.instTerms = {instTerm};
    oa::PinRecord pin;
    pin.term = 40;
    o.pins = {pin};
    oa::PropRecord prop;
    prop.name = QStringLiteral("p");
    prop.valueType = 4;
    prop.ownerIndex = 12;
    prop.ownerType = qint32(oa::DesignCode::Shape);
    o.properties = {prop};
    oa::FeaturePolicyRecord policy;
    policy.feature = 3;
    policy.op = 9;
    policy.kitRevMinor = 2;
    o.featurePolicies = {policy};
    oa::FigGroupMemRecord member;
    member.figIndex = 4;
    member.figGroup = 8;
    o.figGroupMems = {member};
    oa::GuideRecord guide;
    guide.beginLayer = 3;
    guide.net = 2;
    o.guides = {guide};
    writeSeed("textReport", QStringLiteral("edge-references"), reportRecords(d, kAllListings | 0x30, 8));
    writeSeed("textReport", QStringLiteral("edge-not-decoded"), reportRecords(d, kAllListings | fuzzing::kSortStrings, 8));
    d.lastError = QStringLiteral("not a database");
    writeSeed("textReport", QStringLiteral("edge-open-failed"), reportRecords(d, fuzzing::kOpenFailed, 8));

    oa::OaDbReaderImpl side;
    side.dbType = quint16(oa::DbType::DMData);
    // A hierarchical property holds the properties whose owner is its row (id - 1).
    for (const auto &[id, owner, hierarchical] : {std::tuple(1u, -1, true), {2u, 0, true}, {3u, 1, false}}) {
        oa::PropRecord p;
        p.id = id;
        p.name = QStringLiteral("p%1").arg(id);
        p.valueType = hierarchical ? 9 : 4;
        p.value = hierarchical ? QString() : QStringLiteral("\"x\"");
        p.ownerIndex = owner;
        p.ownerType = owner == -1 ? -1 : 0;
        side.objectLists.properties.append(p);
    }
    writeSeed("textReport", QStringLiteral("edge-side-file-hierarchy"),
              reportRecords(side, kAllListings | 0x30 | fuzzing::kDmListing, 8));
}

// The smallest few cuts of each kind of file (layout, schematic, symbol, side file, technology),
// so that the kept corpora stay small: merging keeps only what adds coverage anyway.
void writeRealSeeds(const QString &samples)
{
    constexpr int kPerKind = 4;
    QMap<QString, QList<RealSeed>> byKind;
    QDirIterator it(samples, {QStringLiteral("*.oa"), QStringLiteral("*.db"), QStringLiteral("data.dm")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        RealSeed seed{seedName(samples, file), {}, {}, f.readAll()};
        writeTableRecipes(seed.name, seed.whole);
        writeReportSeed(seed.name, seed.whole);
        // The container: header, string table and map only; small tables go to the whole-handle
        // target as well.
        seed.container = cutImage(seed.whole, [](quint64 id, quint64 size) {
            return (id == 10 || id == 40 || id == 0x13E) && size <= 4096;
        });
        seed.tables = cutImage(seed.whole, [](quint64 id, quint64 size) {
            return (id == 10 || id == 40 || (id & 0xff00u) != 0) && size <= 1024;
        });
        if (seed.container.isEmpty() || seed.container.size() > 8192 || !opensWhole(seed.container))
            continue;
        byKind[QFileInfo(file).fileName()].append(seed);
    }
    for (QList<RealSeed> &seeds : byKind) {
        std::sort(seeds.begin(), seeds.end(),
                  [](const RealSeed &a, const RealSeed &b) { return a.container.size() < b.container.size(); });
        for (const RealSeed &seed : seeds.mid(0, kPerKind)) {
            writeSeed("container", seed.name, seed.container);
            if (seed.tables.size() <= 16384)
                writeSeed("oaDbReader", seed.name, seed.tables);
            if (seed.name.endsWith(QLatin1String("data.dm")))
                writeSeed("dataDm", seed.name, withPrefix(0, seed.whole));
        }
    }
}

// ---- text inputs ------------------------------------------------------------------------------

QByteArray joined(const QList<QByteArray> &parts)
{
    return parts.join('\0');
}

void writeTextSeeds()
{
    writeSeed("libDefs", QStringLiteral("includes"),
              joined({"# libraries\nDEFINE mylib ./mylib\nINCLUDE a.defs\nSOFTINCLUDE sub/b.defs\r\n"
                      "ASSIGN mylib libMode shared\nDEFINE quoted \"$HOME/x y\"\n",
                      "DEFINE inc_lib /abs/inc // note\nINCLUDE lib.defs\n", "define lower ${DAV_KIT_DIR}/l\n"
                      "softinclude ../c\n", "DEFINE c_lib ../../up\nINCLUDE /fz/a.defs\n", "newlib", "/new/dir"}));
    writeSeed("libDefs", QStringLiteral("crlf"),
              joined({"DEFINE a /a\r\nDEFINE b /b # keep\r\nINCLUDE a.defs\r\n", "DEFINE b /b2\n", "", "", "a",
                      "/changed"}));
    writeSeed("libDefs", QStringLiteral("cds-lib"),
              joined({"INCLUDE c\nDEFINE aureo_lib ./aureo_lib\nDEFINE x $UNSET_VAR/x\n", "", "",
                      "DEFINE analogLib $CDSHOME/tools/dfII/etc/cdslib/artist/analogLib\n", "b", "/b"}));

    const char *oalibUnix = "<?xml version=\"1.0\"?>\n\n<Library DMSystem=\"oaDMFileSys\">\n"
                            "    <oaDMFileSys libReadOnly=\"No\"\n                 origFileSystem=\"Unix\"/>\n"
                            "</Library>\n";
    const char *oalibWindows = "<Library><oaDMFileSys origFileSystem = \"Windows\"/></Library>";
    writeSeed("libraryDir", QStringLiteral("unix"),
              joined({oalibUnix, "-- Master.tag File, Rev:1.0\nlayout.oa\n", "inv", "layout", "My Cell.x"}));
    writeSeed("libraryDir", QStringLiteral("windows"),
              joined({oalibWindows, "-- Master.tag File, Rev:1.0\n\n  abstract.oa  \n", "INV", "Sym bol", "aux"}));
    writeSeed("libraryDir", QStringLiteral("escapes"),
              joined({"origFileSystem=\"linux\"", "../escape.oa\n", "a/b", "..", "%%con"}));
    writeSeed("libraryDir", QStringLiteral("mixed"),
              joined({"ORIGFILESYSTEM=\"win\"", "missing.oa", "mixed", "%lay%out", "MyLib#2e"}));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzzSeeds OUTDIR [SAMPLES]\n");
        return 2;
    }
    outRoot = QString::fromLocal8Bit(argv[1]);
    writeBuiltSeeds();
    writeTextSeeds();
    writeReportEdgeSeeds();
    if (argc > 2)
        writeRealSeeds(QString::fromLocal8Bit(argv[2]));
    return 0;
}
