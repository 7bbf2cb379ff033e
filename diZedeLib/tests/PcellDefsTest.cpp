// Tests of the parameterised-cell definitions: string runs, class names, SKILL sections, selection.
#include "ImageBuilder.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/PcellDefs.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

static QByteArray run(const QList<QByteArray> &strings, bool swapped = false)
{
    Sink s(swapped);
    for (const QByteArray &t : strings) {
        s.u32(quint32(t.size()));
        s.raw(t);
        s.alignTo(4);
    }
    s.zeros(8);
    return s.bytes;
}

static QByteArray skillSection(quint32 nameRef, quint32 a, quint32 b, const QByteArray &source, int trailingNuls = 0)
{
    Sink s;
    s.u32(nameRef);
    s.u32(a);
    s.u32(b);
    s.u32(0);
    s.u32(quint32(source.size() + trailingNuls));
    s.raw(source);
    s.zeros(trailingNuls + 8);
    return s.bytes;
}

TEST(PcellDefs, DottedClassNames)
{
    for (const char *yes : {"a.b1._c", "x.Y", "_a.b.c"})
        EXPECT_TRUE(isDottedClassName(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"Cell", "1a.b", "a..b", "a.b.", "a.b c", "a.\xc3\xa9"})
        EXPECT_FALSE(isDottedClassName(QString::fromUtf8(no))) << no;
}

TEST(PcellDefs, StringRuns)
{
    EXPECT_EQ(scanStringRuns(run({"pkg:lib", "a.b.Cell", "ntech"}), false), (QStringList{"pkg:lib", "a.b.Cell", "ntech"}));
    EXPECT_EQ(scanStringRuns(run({"pkg:lib", "a.b.Cell"}, true), true), (QStringList{"pkg:lib", "a.b.Cell"}));
    // A 513-byte or tab-holding third string ends the run before it.
    EXPECT_EQ(scanStringRuns(run({"pkg:x", "ab", QByteArray(513, 'z')}), false).size(), 2);
    EXPECT_EQ(scanStringRuns(run({"pkg:x", "ab", "a\tb"}), false).size(), 2);
    // One-byte strings end a run; 2 and 512 bytes are accepted.
    EXPECT_EQ(scanStringRuns(run({"pkg:x", "a", "more"}), false).size(), 1);
    EXPECT_EQ(scanStringRuns(run({"pkg:x", QByteArray(512, 'q')}), false).size(), 2);
    // Without "pkg:" or a dotted name nothing qualifies; a dotted name alone does.
    EXPECT_TRUE(scanStringRuns(run({"plain", "words"}), false).isEmpty());
    EXPECT_TRUE(scanStringRuns(run({"a.", ".b", "v 2.0", "1a.b", "pkg", "kg:x"}), false).isEmpty());
    EXPECT_EQ(scanStringRuns(run({"ab", "x.y"}), false), (QStringList{"ab", "x.y"}));
    EXPECT_TRUE(scanStringRuns(QByteArray(7, 'x'), false).isEmpty());
}

TEST(PcellDefs, SkillText)
{
    SkillPcellDef def;
    parseSkillPcellText("procedure( myCell (cv) prog((_pcParameters w l nf) pcGenCell(pcCellView \"layout\")))", def);
    EXPECT_EQ(def.procedure, "myCell");
    EXPECT_EQ(def.genView, "layout");
    EXPECT_EQ(def.params, (QStringList{"w", "l", "nf"}));
    SkillPcellDef none;
    parseSkillPcellText("procedure(x(", none);
    EXPECT_TRUE(none.params.isEmpty());
}

TEST(PcellDefs, SkillTextTakesTheFirstPlaceEachPartMatches)
{
    struct Case {
        const char *source, *procedure, *genView, *params;
    };
    const Case cases[] = {
        // Every ASCII space between the words; parameters split on runs of them.
        {"procedure\t(\n cell_1\r\v(\f prog (\t( _pcParameters\n a\tb \r\nc ) pcGenCell (\npcCellView\t\"sym bol\")", "cell_1",
         "sym bol", "a,b,c"},
        // A near miss is passed over for a later match of the same part.
        {"procedure x( procedure(a b( procedure(good( prog((_pcParametersX a) prog((_pcParameters q)", "good", "", "q"},
        {"pcGenCell(pcCellView \"\") pcGenCell(pcCellView\"x\") pcGenCell( pcCellView  \"v\n2\"", "", "v\n2", ""},
        // No closing parenthesis or quote: no match; an empty parameter list has no words.
        {"prog((_pcParameters w l pcGenCell(pcCellView \"open", "", "", ""},
        {"myprog( (_pcParameters) procedure(_(", "_", "", ""},
        // Only ASCII spaces count: a no-break space is part of a word.
        {"prog((_pcParameters a\xa0" "b c)", "", "", "a\xa0" "b,c"},
        {"procedure\xa0(x(", "", "", ""},
    };
    for (const Case &c : cases) {
        SkillPcellDef def;
        parseSkillPcellText(QString::fromLatin1(c.source), def);
        EXPECT_EQ(def.procedure, QString::fromLatin1(c.procedure)) << c.source;
        EXPECT_EQ(def.genView, QString::fromLatin1(c.genView)) << c.source;
        EXPECT_EQ(def.params.join(QLatin1Char(',')), QString::fromLatin1(c.params)) << c.source;
    }
}

TEST(PcellDefs, PythonCellPicksTheBestSection)
{
    ImageBuilder b;
    b.strings = {"cnPcellProxy", "cnDloPcell"};
    b.body.append({0x100, run({"abc", "x.y"})});                 // score 2
    b.body.append({0x1f0, run({"pkg:lib", "a.b.Cell", "ntech"})}); // score 5
    b.body.append({0x101, run({"pkg:mapped", "m.n"})});          // mapped: an object table, passed over
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    const PythonCellDef &p = r.impl().pythonCellDef;
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.codePkg, "pkg:lib");
    EXPECT_EQ(p.pythonClass, "a.b.Cell");
    EXPECT_EQ(p.techHint, "ntech");
    EXPECT_EQ(p.dataID, 0x1f0u);
    EXPECT_EQ(p.evaluator, "cnPcellProxy");
    EXPECT_EQ(r.pcellSource(), "cnPcellProxy");
}

TEST(PcellDefs, SkillSectionSelectionAndCounters)
{
    const QByteArray longer = "procedure(big(cv) prog((_pcParameters a) " + QByteArray(400, ' ') + ")";
    const QByteArray shorter = "procedure(small(cv) prog((_pcParameters a b c)) " + QByteArray(200, ' ') + ")";
    ImageBuilder b;
    b.strings = {"cdsSkillPcell", "cdsNLPEvalText"};
    b.body.append({0x100, skillSection(0, 5, 7, longer + "xx")}); // counters 5/7: passed over
    b.body.append({0x1f1, skillSection(0, 5, 6, shorter)});
    b.body.append({0x1f2, skillSection(14, 5, 0, longer, 3)});
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    const SkillPcellDef &s = r.impl().skillPcellDef;
    ASSERT_TRUE(s.found);
    // An open finds the definition; its text and parts are made on demand.
    EXPECT_TRUE(s.procedure.isEmpty());
    EXPECT_TRUE(s.source.isEmpty());
    ensureSkillPcellDef(r.impl());
    EXPECT_EQ(s.procedure, "big");
    EXPECT_EQ(s.dataID, 0x1f2u);
    EXPECT_EQ(s.sourceLen, quint32(longer.size() + 3));
    EXPECT_EQ(s.source, QString::fromLatin1(longer)); // the NUL padding dropped
    SkillPcellDef elsewhere = s;
    elsewhere.offset = quint64(r.impl().fileImage.size()) - 20;
    EXPECT_TRUE(skillPcellSource(r.impl(), elsewhere).isEmpty()); // past this image: no text
    elsewhere.offset = ~quint64(0) - 10;
    EXPECT_TRUE(skillPcellSource(r.impl(), elsewhere).isEmpty()); // an offset no image reaches
    EXPECT_EQ(s.evaluator, "cdsNLPEvalText"); // named by the section's first word (offset 14)
    EXPECT_EQ(r.pcellSource(), "cdsNLPEvalText");
}

// Of two sources of one length the one with more parameters wins, whichever comes first, also when
// the open leaves the parts unparsed.
TEST(PcellDefs, SourcesOfOneLengthAreToldApartByTheirParameters)
{
    const QByteArray fewer = "procedure(one(cv) prog((_pcParameters a  )) x)";
    const QByteArray more = "procedure(two(cv) prog((_pcParameters a b)) x)";
    ASSERT_EQ(fewer.size(), more.size());
    for (bool moreFirst : {false, true}) {
        ImageBuilder b;
        b.body.append({0x1f1, skillSection(0, 1, 1, moreFirst ? more : fewer)});
        b.body.append({0x1f2, skillSection(0, 1, 1, moreFirst ? fewer : more)});
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        EXPECT_EQ(r.impl().skillPcellDef.dataID, moreFirst ? 0x1f1u : 0x1f2u);
        ensureSkillPcellDef(r.impl());
        EXPECT_EQ(r.impl().skillPcellDef.procedure, "two");
        EXPECT_EQ(r.impl().skillPcellDef.params, (QStringList{"a", "b"}));
    }
}

TEST(PcellDefs, OnlyDesignsAreSearched)
{
    ImageBuilder b;
    b.dbType = 1;
    b.body.append({0x1f0, run({"pkg:lib", "a.b.Cell"})});
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    EXPECT_FALSE(r.impl().pythonCellDef.found);
    EXPECT_FALSE(extractPythonCellDef(r.impl(), nullptr));
    EXPECT_TRUE(r.pcellSource().isEmpty());
}

TEST(PcellDefs, SecondCounterBelowTheFirstIsAccepted)
{
    // Real libraries hold SKILL sections with counters such as A = 10, B = 1.
    const QByteArray source = "procedure( pcGenCell( pcCellView \"d\") let(() nil))";
    struct Case { quint32 a, b; bool found; };
    for (Case c : {Case{10, 1, true}, Case{5, 0, true}, Case{5, 5, true}, Case{5, 6, true}, Case{5, 7, false},
                   Case{0xFFFFFFFFu, 0, true}}) {
        ImageBuilder b;
        b.body.append({0x100, skillSection(0, c.a, c.b, source)});
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        EXPECT_EQ(r.impl().skillPcellDef.found, c.found) << c.a << "/" << c.b;
        ensureSkillPcellDef(r.impl());
        if (c.found) {
            EXPECT_EQ(r.impl().skillPcellDef.procedure, "pcGenCell");
            EXPECT_EQ(r.impl().skillPcellDef.genView, "d");
        }
    }
}
