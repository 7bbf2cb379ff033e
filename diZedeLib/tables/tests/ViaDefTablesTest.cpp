// Via definitions of a technology: layer references, parameter blocks, hostile tables, and the real kit's
// definitions against its ASCII technology source.
#include "TableFixture.h"
#include "TestFiles.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/tables/ObjectTables.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace oa {
// Readable parameter blocks in failure messages.
inline void PrintTo(const StdViaParams &p, std::ostream *os)
{
    quint32 w[StdViaParams::kWords];
    p.toWords(w);
    *os << '{';
    for (int i = 0; i < StdViaParams::kWords; ++i)
        *os << (i ? " " : "") << qint32(w[i]);
    *os << '}';
}
} // namespace oa

using namespace oa;
using namespace tabletest;

namespace {

constexpr quint32 kTechLayerHeader = 22;

// A parameter block whose words are base, base + 1, ...; the cut layer is word 18.
StdViaParams numberedBlock(quint32 base)
{
    quint32 w[StdViaParams::kWords];
    for (int i = 0; i < StdViaParams::kWords; ++i)
        w[i] = base + quint32(i);
    StdViaParams p;
    p.fromWords(w);
    return p;
}

QByteArray blockBytes(const StdViaParams &p)
{
    quint32 w[StdViaParams::kWords];
    p.toWords(w);
    return QByteArray(reinterpret_cast<const char *>(w), sizeof w);
}

// Member 0x305: a nested table whose member 0x202 is the marker word, then the given bytes.
QByteArray paramTable(const QByteArray &afterMarker)
{
    return block(1, {{0x202, word(0xC8000000u) + afterMarker}});
}

// Three layers: ids 1, 2, 3 with numbers 5, 41, 7 (stored plus one).
struct TechImage {
    TestImage img;
    quint32 names[3];
    TechImage()
    {
        img.text("unused"); // key 0 names nothing
        const quint32 l[3] = {img.text("M1"), img.text("PAD"), img.text("M2")};
        img.add(0x101, code(TechCode::Layer),
                table(3, {{0x300, words({6, 42, 8})}, {0x301, words({l[0] + 1, l[1] + 1, l[2] + 1})},
                          {0x103, kinds({0, 0, 0})}}));
        for (int i = 0; i < 3; ++i)
            names[i] = img.text(QStringLiteral("V%1").arg(i));
    }
};

TEST(ViaDefTables, LayerRowReferencesGiveTheLayersNumbers)
{
    TechImage t;
    // Rows refer to layer ids 1 and 2, 3 and 1; the third to 42, which no row has, and to none.
    // No kind column: all standard.
    t.img.add(0x107, code(TechCode::ViaDef),
              table(3, {{0x300, words({t.names[0], t.names[1], t.names[2]})}, {0x301, words({1, 3, 42})},
                        {0x302, words({2, 1, 0})},
                        {0x305, paramTable(blockBytes(numberedBlock(100)) + blockBytes(numberedBlock(200))
                                           + blockBytes(numberedBlock(300)))}}));
    const auto dec = t.img.decode(1);
    const QList<ViaDefRecord> &v = dec->results.viaDefs;
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0].name, "V0");
    EXPECT_EQ(v[0].layer1, 5);
    EXPECT_EQ(v[0].layer2, 41); // id 2 is numbered 41, not 1
    EXPECT_EQ(v[1].layer1, 7);
    EXPECT_EQ(v[1].layer2, 5);
    EXPECT_EQ(v[0].params, numberedBlock(100));
    EXPECT_EQ(v[1].params, numberedBlock(200));
    EXPECT_EQ(v[1].params.cutLayer, 218u);
    EXPECT_EQ(v[2].layer1, 41); // taken as a layer number plus one
    EXPECT_EQ(v[2].layer2, 0);
    EXPECT_EQ(v[0].implant1Layer, 0);
    EXPECT_EQ(v[0].implant2Layer, 0);
}

TEST(ViaDefTables, LayerHeaderReferencesGiveTheHeadersNumbersEvenWhenTheHeaderTableComesLater)
{
    TechImage t;
    // Header rows name layers 41, 7 and 12 (stored plus one); 12 is no layer of this file.
    t.img.add(0x107, code(TechCode::ViaDef),
              table(3, {{0x300, words({t.names[0], t.names[1], t.names[2]})}, {0x307, words({1, 3, 9})},
                        {0x308, words({2, 0, 1})}, {0x301, words({1, 1, 1})},
                        {0x305, paramTable(blockBytes(numberedBlock(1)))}}));
    t.img.add(0x10f, kTechLayerHeader, table(3, {{0x300, words({42, 8, 13})}}));
    const auto dec = t.img.decode(1);
    const QList<ViaDefRecord> &v = dec->results.viaDefs;
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0].layer1, 41);
    EXPECT_EQ(v[0].layer2, 7);
    EXPECT_EQ(v[1].layer1, 12);
    EXPECT_EQ(v[1].layer2, 0); // stored 0: no layer
    EXPECT_EQ(v[2].layer1, 0); // header row 9 does not exist
    EXPECT_EQ(v[2].layer2, 41);
    // One block for three rows: the first row's, then the default block.
    EXPECT_EQ(v[0].params, numberedBlock(1));
    EXPECT_EQ(v[1].params, StdViaParams());
    EXPECT_EQ(v[2].params, StdViaParams());
}

TEST(ViaDefTables, CustomRowsAreNamedButGetNoRecordAndNoBlock)
{
    TechImage t;
    // Row 1 is custom (kind bit 0); the array holds blocks for the two standard rows only, after a
    // width word of 88.
    t.img.add(0x107, code(TechCode::ViaDef),
              table(3, {{0x300, words({t.names[0], t.names[1], t.names[2]})}, {0x301, words({2, 2, 2})},
                        {0x302, words({4, 4, 4})}, {0x103, kinds({0, 1, 0})},
                        {0x305, paramTable(word(88) + blockBytes(numberedBlock(10)) + blockBytes(numberedBlock(20)))}}));
    const auto dec = t.img.decode(1);
    const QList<ViaDefRecord> &v = dec->results.viaDefs;
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].name, "V0");
    EXPECT_EQ(v[1].name, "V2");
    EXPECT_EQ(v[0].params, numberedBlock(10));
    EXPECT_EQ(v[1].params, numberedBlock(20));
    ASSERT_EQ(dec->results.namedTechRows.value(code(TechCode::ViaDef)).size(), 3);
}

TEST(ViaDefTables, HostileParameterTablesGiveDefaultBlocks)
{
    const QList<QByteArray> nested = {
        QByteArray(),                                                    // no member 0x305 content
        QByteArray(40, '\xff'),                                          // no valid nested header
        block(1, {{0x202, QByteArray(16, '\0')}}),                      // no marker word
        paramTable(blockBytes(numberedBlock(1)).left(87)),               // one byte short of a block
        block(1, {{0x201, word(0xC8000000u) + blockBytes(numberedBlock(1))}}), // no member 0x202
    };
    for (int i = 0; i < nested.size(); ++i) {
        SCOPED_TRACE(i);
        TechImage t;
        QList<oatest::Column> columns = {{0x300, words({t.names[0]})}, {0x301, words({2})}, {0x302, words({3})}};
        if (!nested[i].isEmpty())
            columns.append({0x305, nested[i]});
        t.img.add(0x107, code(TechCode::ViaDef), table(1, columns));
        const auto dec = t.img.decode(1);
        ASSERT_EQ(dec->results.viaDefs.size(), 1);
        EXPECT_EQ(dec->results.viaDefs[0].params, StdViaParams());
        EXPECT_EQ(dec->results.viaDefs[0].layer2, 7);
    }
}

// The nested table of paramTable with its one directory entry's offset or size replaced.
QByteArray forgedParamTable(const QByteArray &afterMarker, int field, quint64 value)
{
    QByteArray b = paramTable(afterMarker);
    quint32 header = 0;
    memcpy(&header, b.constData(), 4);
    // Directory: u64 spare, u32 rows, u32 count, then the member, offset and size of the one column.
    memcpy(b.data() + header + 16 + 8 * field, &value, 8);
    return b;
}

TEST(ViaDefTables, ForgedNestedDirectoriesStayInsideTheTable)
{
    const QByteArray one = blockBytes(numberedBlock(1));
    struct Case {
        int field; // 1 offset, 2 size
        quint64 value;
        bool keepsBlock;
    };
    const Case cases[] = {
        {1, 0x7FFFFFFFFFFFFFF0ull, false}, // column far past the table
        {1, 0xFFFFFFFFFFFFFFFCull, false}, // offset wrapping to 0: the nested header is no block array
        {1, 0x8000000000000000ull, false}, // negative offset
        {2, 0xFFFFFFFFFFFFFFFFull, true},  // size far past the table: clipped to it
        {2, 3, false},                     // size too small for one block
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        TechImage t;
        t.img.add(0x107, code(TechCode::ViaDef),
                  table(1, {{0x300, words({t.names[0]})}, {0x301, words({1})},
                            {0x305, forgedParamTable(one, c.field, c.value)}}));
        const auto dec = t.img.decode(1);
        ASSERT_EQ(dec->results.viaDefs.size(), 1);
        EXPECT_EQ(dec->results.viaDefs[0].params, c.keepsBlock ? numberedBlock(1) : StdViaParams());
    }
}

// --- The real kit ----------------------------------------------------------------------------------

// One parenthesised list of the .tf text, or an atom.
struct Sexp {
    QString atom;
    QList<Sexp> items;
    bool isList = false;
};

// The .tf text without its ";" comments.
QString tfWithoutComments(const QString &text)
{
    QStringList lines = text.split('\n');
    for (QString &l : lines) {
        const qsizetype c = l.indexOf(';');
        if (c >= 0)
            l.truncate(c);
    }
    return lines.join('\n');
}

// The items of "keyword( ... )" in text, parsed as lists and atoms (quotes dropped).
QList<Sexp> tfSectionItems(const QString &text, const QString &keyword)
{
    const QRegularExpression open("\\b" + keyword + "\\(");
    const auto m = open.match(text);
    if (!m.hasMatch())
        return {};
    QList<Sexp> stack = {Sexp{}};
    stack.last().isList = true;
    static const QRegularExpression token(R"re(\(|\)|"[^"]*"|[^\s()"]+)re");
    for (auto it = token.globalMatch(text, m.capturedEnd()); it.hasNext();) {
        const QString tok = it.next().captured(0);
        if (tok == "(") {
            stack.append(Sexp{});
            stack.last().isList = true;
        } else if (tok == ")") {
            if (stack.size() == 1)
                break; // the section's own closing parenthesis
            const Sexp done = stack.takeLast();
            stack.last().items.append(done);
        } else {
            Sexp a;
            a.atom = tok.startsWith('"') ? tok.mid(1, tok.size() - 2) : tok;
            stack.last().items.append(a);
        }
    }
    return stack.first().items;
}

struct ExpectedViaDef {
    QString name;
    qint32 layer1 = 0, layer2 = 0, implant1 = 0, implant2 = 0;
    StdViaParams params;
};

// The standard via definitions of the .tf in database units, layers by number.
QList<ExpectedViaDef> tfStandardViaDefs(const QString &tf)
{
    const QString text = tfWithoutComments(tf);
    QMap<QString, qint32> layers;
    for (const Sexp &row : tfSectionItems(text, "techLayers"))
        if (row.isList && row.items.size() >= 2)
            layers.insert(row.items[0].atom, row.items[1].atom.toInt());
    qint32 dbu = 0;
    for (const Sexp &row : tfSectionItems(text, "viewTypeUnits"))
        if (row.isList && row.items.size() >= 3 && row.items[0].atom == "maskLayout")
            dbu = row.items[2].atom.toInt();
    auto units = [&](const Sexp &s) { return qint32(qRound(s.atom.toDouble() * dbu)); };
    auto pair = [&](const Sexp &s, qint32 (&out)[2]) {
        if (s.isList && s.items.size() == 2) {
            out[0] = units(s.items[0]);
            out[1] = units(s.items[1]);
        }
    };
    QList<ExpectedViaDef> out;
    for (const Sexp &row : tfSectionItems(text, "standardViaDefs")) {
        if (!row.isList || row.items.size() < 10)
            continue;
        const QList<Sexp> &f = row.items;
        ExpectedViaDef e;
        e.name = f[0].atom;
        e.layer1 = layers.value(f[1].atom, -1);
        e.layer2 = layers.value(f[2].atom, -1);
        StdViaParams &p = e.params;
        p.cutLayer = quint32(layers.value(f[3].items.value(0).atom, -1));
        p.cutWidth = units(f[3].items.value(1));
        p.cutHeight = units(f[3].items.value(2));
        p.cutRows = f[4].items.value(0).atom.toUInt();
        p.cutColumns = f[4].items.value(1).atom.toUInt();
        pair(f[4].items.value(2), p.cutSpacing);
        pair(f[5], p.layer1Enc);
        pair(f[6], p.layer2Enc);
        pair(f[7], p.layer1Offset);
        pair(f[8], p.layer2Offset);
        pair(f[9], p.originOffset);
        if (f.size() >= 12) {
            e.implant1 = layers.value(f[10].atom, -1);
            pair(f[11], p.implant1Enc);
        }
        if (f.size() >= 14) {
            e.implant2 = layers.value(f[12].atom, -1);
            pair(f[13], p.implant2Enc);
        }
        out.append(e);
    }
    return out;
}

bool decodeTech(const QString &path, ObjectTableLists &out, QString &error)
{
    OaDbReader r;
    if (!r.open(path)) {
        error = r.lastError();
        return false;
    }
    const OaDbReaderImpl &d = r.impl();
    return runObjectTableStep(kDecodeCellView, d.reader.image, d.reader.swapped, d.dbType, d.dataTblMap, d.toc,
                              d.strings, out);
}

TEST(RealViaDefs, EveryStandardViaDefinitionHasTheSourcesLayersAndParameters)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    QFile f(root + "/aureo.tf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString tf = QString::fromLatin1(f.readAll());
    const QList<ExpectedViaDef> expected = tfStandardViaDefs(tf);
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(expected[5].name, "LM2xSOI2");
    EXPECT_EQ(expected[5].layer2, 17);
    EXPECT_EQ(expected[5].params.cutWidth, 1000);
    // The source lists no custom via definitions: every named ViaDef row must be a standard one.
    EXPECT_TRUE(tfSectionItems(tfWithoutComments(tf), "customViaDefs").isEmpty());

    // The current technology keeps its layer references in the ViaDef rows; its earlier revision goes
    // through layer-header rows. Both carry the same definitions.
    for (const QString rel : {"aureo_lib/tech.db", "aureo_basic/tech.db"}) {
        SCOPED_TRACE(rel.toStdString());
        ObjectTableLists out;
        QString error;
        ASSERT_TRUE(decodeTech(root + "/" + rel, out, error)) << error.toStdString();
        ASSERT_EQ(out.viaDefs.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const ExpectedViaDef &e = expected.at(i);
            const ViaDefRecord &v = out.viaDefs.at(i);
            SCOPED_TRACE(e.name.toStdString());
            EXPECT_EQ(v.name, e.name);
            EXPECT_EQ(v.layer1, e.layer1);
            EXPECT_EQ(v.layer2, e.layer2);
            EXPECT_EQ(v.implant1Layer, e.implant1);
            EXPECT_EQ(v.implant2Layer, e.implant2);
            StdViaParams want = e.params;
            want.overrideMask = v.params.overrideMask; // the source has no such value
            EXPECT_EQ(v.params, want);
        }
        EXPECT_EQ(out.namedTechRows.value(code(TechCode::ViaDef)).size(), out.viaDefs.size());
    }
    ObjectTableLists other;
    QString error;
    ASSERT_TRUE(decodeTech(root + "/mems_demo_tf/tech.db", other, error)) << error.toStdString();
    EXPECT_TRUE(other.viaDefs.isEmpty()); // a process without via definitions
}

TEST(RealViaDefs, EveryPlacedViaOfTheKitFindsADrawableDefinition)
{
    const QString root = oatest::samplesRoot();
    OATEST_REQUIRE_SAMPLES(root);
    OaDbReader tech;
    ASSERT_TRUE(tech.open(root + "/aureo_lib/tech.db")) << tech.lastError().toStdString();
    int vias = 0;
    for (const QString &path : oatest::databaseFiles(root)) {
        if (!path.endsWith("/layout.oa"))
            continue;
        OaDbReader r;
        if (!r.open(path))
            continue; // empty views of the sample repository
        for (const ViaRecord &v : r.vias()) {
            ++vias;
            SCOPED_TRACE((path + " " + v.name).toStdString());
            ASSERT_EQ(v.kind, ViaKind::Standard); // the kit places standard vias only
            const ViaDefRecord *def = tech.findStdViaDef(v.viaDefName);
            ASSERT_NE(def, nullptr) << v.viaDefName.toStdString();
            EXPECT_NE(def->layer1, 0);
            EXPECT_NE(def->layer2, 0);
            EXPECT_NE(def->params.cutLayer, 0u);
            EXPECT_GT(def->params.cutWidth, 0);
            EXPECT_GT(def->params.cutHeight, 0);
        }
    }
    EXPECT_EQ(vias, 191);
}

} // namespace
