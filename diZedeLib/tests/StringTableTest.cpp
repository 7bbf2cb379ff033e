// Tests of the string table: both layouts, page arithmetic, splitting, selection and warnings.
#include "ImageBuilder.h"

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/StringTable.h>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

// A 32-bit table at offset base inside a buffer, with the given header words.
static QByteArray table32(qint64 base, quint32 capacity, quint32 used, const QByteArray &data)
{
    Sink s;
    s.zeros(base);
    s.u32(capacity);
    s.u32(used);
    s.u32(0);
    const quint32 pages = capacity == 0 ? 0 : capacity / 131072 + 1;
    s.zeros(5 * qint64(pages));
    s.alignTo(4);
    s.raw(data);
    s.zeros(64);
    return s.bytes;
}

TEST(StringTable, DataStartsAfterPagesRoundedToFourAbsolute)
{
    for (qint64 base : {0, 3}) {
        QByteArray data(90, 'x');
        data[0] = 'a';
        const QByteArray img = table32(base, 128, 90, data);
        ByteReader r(img);
        StringTable t;
        ASSERT_TRUE(parseStringTable(r, base, img.size(), false, t));
        // B + 12 + 4 + 1 rounded up to 4, on the absolute position.
        EXPECT_EQ(r.pos - 90, align4(base + 17)) << base;
        EXPECT_EQ(t.stringDataSize, 90u);
    }
}

TEST(StringTable, PageCount)
{
    // Whole 128 KiB pages plus one: an exact multiple still gets the extra slot.
    const std::pair<quint32, int> cases[] = {{3, 1},      {2048, 1},   {131071, 1},  {131072, 2},
                                             {131073, 2}, {262143, 2}, {262144, 3}, {1179648, 10}};
    for (auto [capacity, pages] : cases) {
        EXPECT_EQ(stringPageCount(capacity), quint64(pages)) << capacity;
        QByteArray img = table32(0, capacity, 3, "ab");
        img.append(QByteArray(capacity, '\0')); // capacity must not exceed the image
        ByteReader r(img);
        StringTable t;
        ASSERT_TRUE(parseStringTable(r, 0, img.size(), false, t)) << capacity;
        EXPECT_EQ(r.pos - 3, align4(12 + 5 * pages)) << capacity;
        ASSERT_EQ(t.strings.entries().size(), 1) << capacity;
        EXPECT_EQ(t.strings.entries()[0].offset, 0u) << capacity;
        EXPECT_EQ(t.strings.entries()[0].text, "ab") << capacity;
    }
}

TEST(StringTable, StoredHeaderOfAnExactPageMultiple)
{
    // The first 64 bytes of the large breakout cell's table: capacity 9 x 128 KiB, ten index words,
    // ten page bytes, two bytes of padding, then the first text at 64.
    const QByteArray head = QByteArray::fromHex("00001200991711000000000010000000"
                                                "1400000007000000060000000f000000"
                                                "05000000030000000d00000000000000"
                                                "00000000000000000000000000000000");
    ASSERT_EQ(head.size(), 64);
    QByteArray img = head + QByteArray("breakout\0_dbvCvTimeStamp\0", 25);
    img.append(QByteArray(1179648, '\0'));
    putU32(img, 4, 25, false); // used: the two texts above
    ByteReader r(img);
    StringTable t;
    ASSERT_TRUE(parseStringTable(r, 0, img.size(), false, t));
    ASSERT_EQ(t.strings.entries().size(), 2);
    EXPECT_EQ(t.strings.entries()[0].offset, 0u);
    EXPECT_EQ(t.strings.entries()[0].text, "breakout");
    EXPECT_EQ(t.strings.entries()[1].offset, 9u);
    EXPECT_EQ(t.strings.entries()[1].text, "_dbvCvTimeStamp");
}

TEST(StringTable, KeysRunOnAcrossThe128KiBPage)
{
    // A table as large cells store it: data past 128 KiB, capacity a whole number of pages.
    QList<QByteArray> texts{"first"};
    quint64 next = 6;
    while (next < 131072 + 1000) {
        texts.append(QByteArray(999, char('a' + texts.size() % 26)));
        next += 1000;
    }
    texts.append("last");
    for (bool swapped : {false, true}) {
        ImageBuilder b;
        b.swapped = swapped;
        b.strings = texts;
        b.stringExtraCapacity = quint32(2 * 131072 - (next + 5));
        b.body.append({0x160, QByteArray(2 * 131072, '\0')}); // capacity must not exceed the image
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        const auto &d = r.impl();
        ASSERT_TRUE(d.stringTableParsed);
        EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
        ASSERT_EQ(d.strings.entries().size(), texts.size());
        EXPECT_EQ(d.stringDataSize, next + 5);
        quint64 offset = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(d.strings.entries()[i].offset, offset) << i;
            ASSERT_EQ(d.strings.entries()[i].text, QString::fromLatin1(texts[i])) << i;
            offset += quint64(texts[i].size()) + 1;
        }
        EXPECT_GT(d.strings.entries().last().offset, 131072u);
    }
}

TEST(StringTable, SplitKeepsNonEmptyPiecesWithOffsets)
{
    const QByteArray data("a\0\0b\0c", 6);
    const QList<StringEntry> s = splitStringData(data.constData(), data.size());
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].offset, 0u);
    EXPECT_EQ(s[0].text, "a");
    EXPECT_EQ(s[1].offset, 3u);
    EXPECT_EQ(s[1].text, "b");
    EXPECT_EQ(s[2].offset, 5u); // final piece without NUL is kept
    const QList<StringEntry> w = splitStringData("thirteen char\0abc\0sixsix\0", 25);
    ASSERT_EQ(w.size(), 3);
    EXPECT_EQ(w[1].offset, 14u);
    EXPECT_EQ(w[2].offset, 18u);
}

// The bytes of a literal, NULs included.
template <std::size_t N> static QByteArray bytes(const char (&literal)[N]) { return QByteArray(literal, N - 1); }

TEST(StringTable, TextsAreTheirPiecesAsUtf8AndIndependentStrings)
{
    const QByteArray cases[] = {
        bytes("net\0\0inst_1\0lay out"),
        // UTF-8 of two to four bytes, at the table's end too, and ASCII after it (moved up).
        bytes("caf\xc3\xa9\0\xe2\x82\xac\0\xf0\x9f\x98\x80\0\xc3\xa9t\xc3\xa9 ok\0x\xf4\x8f\xbf\xbf"),
        // Ill-formed: a lead byte without its continuation (real tables begin many texts with
        // f3 e0 8a bc), cut short, overlong, a surrogate, past U+10FFFF, lone continuation bytes.
        bytes("\xf3\xe0\x8a\xbc" "FCCp\0bad\xc3\0\xff\xfe\0ok\0\xc0\x80\0\xed\xa0\x80\0\xf4\x90\x80\x80\0\x80z\0\xe2\x82"),
        // A byte-order mark is dropped at a text's start only.
        bytes("\xef\xbb\xbf" "bom\0a\xef\xbb\xbf" "b"),
    };
    for (const QByteArray &data : cases) {
        QList<StringEntry> texts = splitStringData(data.constData(), data.size());
        QList<QByteArray> pieces = data.split('\0');
        pieces.removeAll(QByteArray());
        ASSERT_EQ(texts.size(), pieces.size()) << data.toHex().constData();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, QString::fromUtf8(pieces[i])) << i << data.toHex().constData();
            const ushort *terminated = texts[i].text.utf16();
            EXPECT_EQ(terminated[texts[i].text.size()], 0) << i << data.toHex().constData();
        }
        // Changing one text leaves the others as they were, and a text outlives its list.
        QString first = texts[0].text, last = texts.last().text;
        texts[0].text.append(QLatin1String("++"));
        texts[0].text[0] = QLatin1Char('#');
        texts.last().text.truncate(0);
        EXPECT_EQ(texts[0].text, QLatin1Char('#') + first.mid(1) + QLatin1String("++"));
        texts.clear();
        EXPECT_EQ(first, QString::fromUtf8(pieces.first()));
        EXPECT_EQ(last, QString::fromUtf8(pieces.last()));
        last = QString();
        QString alone = std::move(first); // the last holder of the block may grow in place
        alone.append(QString(300, QLatin1Char('z')));
        EXPECT_EQ(alone, QString::fromUtf8(pieces.first()) + QString(300, QLatin1Char('z')));
    }
}

TEST(StringTable, ZeroCapacityIsAnEmptyTable)
{
    QByteArray img = table32(0, 0, 0, QByteArray());
    ByteReader r(img);
    StringTable t;
    EXPECT_TRUE(parseStringTable(r, 0, img.size(), false, t));
    EXPECT_TRUE(t.strings.entries().isEmpty());

}

TEST(StringTable, WideLayoutIsAcceptedWhenNarrowFails)
{
    // At B = 4 the wide words start at 8: the narrow reading sees used (0x20) above capacity (5).
    Sink w;
    w.zeros(4);
    w.u32(5);
    w.u64(0x20);
    w.u64(3);
    w.u64(0);
    w.zeros(5);
    w.alignTo(4);
    w.raw(QByteArray("hi\0", 3));
    w.zeros(64);
    ByteReader r(w.bytes);
    StringTable t;
    EXPECT_FALSE(parseStringTable(r, 4, w.size(), false, t));
    ASSERT_TRUE(parseStringTable(r, 4, w.size(), true, t));
    ASSERT_EQ(t.strings.entries().size(), 1);
    EXPECT_EQ(t.strings.entries()[0].text, "hi");
    EXPECT_EQ(t.stringDataSize, 3u);
}

TEST(StringTable, SmallWideTableReadsAsEmptyNarrowTable)
{
    // With B a multiple of 8 the narrow attempt takes capacity 0x20 and used 0 and wins.
    Sink w;
    w.u64(0x20);
    w.u64(3);
    w.u64(0);
    w.zeros(5);
    w.alignTo(4);
    w.raw(QByteArray("hi\0", 3));
    w.zeros(64);
    ByteReader r(w.bytes);
    StringTable t;
    EXPECT_TRUE(parseStringTable(r, 0, w.size(), false, t));
    EXPECT_TRUE(t.strings.entries().isEmpty());
}

TEST(StringTable, OpenReadsBuilderTableInBothByteOrders)
{
    for (bool swapped : {false, true}) {
        ImageBuilder b;
        b.swapped = swapped;
        b.strings = {"thirteen char", "abc", "sixsix"};
        OaDbReader r;
        ASSERT_TRUE(r.openImage(b.build()));
        const auto &d = r.impl();
        EXPECT_TRUE(d.stringTableParsed);
        EXPECT_TRUE(r.warning().isEmpty()) << r.warning().toStdString();
        ASSERT_EQ(d.strings.entries().size(), 3);
        EXPECT_EQ(d.strings.entries()[2].offset, 18u);
        EXPECT_EQ(d.strings.entries()[2].text, "sixsix");
    }
}

TEST(StringTable, EmptyStringTblFallsBackToPreDm5)
{
    ImageBuilder b;
    b.body.append({43, QByteArray()}); // size 0: listed but empty
    OaDbReader r;
    ASSERT_TRUE(r.openImage(b.build()));
    EXPECT_TRUE(r.impl().stringTableParsed);
    EXPECT_EQ(r.impl().strings.entries().size(), 3);
}

TEST(StringTable, ImpossibleLayoutIsAWarning)
{
    ImageBuilder b;
    QByteArray img = b.build();
    OaDbReader probe;
    ASSERT_TRUE(probe.openImage(img));
    const FileTocEntry e = *firstTocEntry(probe.impl().toc, 10);
    putU32(img, e.offset + 4, 0xFFFFFF, false); // used > capacity for both layouts
    OaDbReader r;
    ASSERT_TRUE(r.openImage(img));
    EXPECT_EQ(r.warning(), QStringLiteral("string table layout does not match (offset %1, size %2)").arg(e.offset).arg(e.size));
    EXPECT_FALSE(r.impl().stringTableParsed);
}

TEST(StringTable, IndexFindsTheFirstOrLastEntryOfAnOffset)
{
    // A table's own list (in offset order) is shared, not copied; any other list is looked up in
    // a sorted copy in which entries of one offset keep their list order.
    const QList<StringEntry> split = splitStringData("ab\0cd\0\0ef", 9);
    const StringIndex inOrder(split);
    EXPECT_EQ(inOrder.entries().constData(), split.constData());
    const QList<StringEntry> shuffled{{7, "x"}, {3, "a"}, {7, "y"}, {0, "z"}, {3, "b"}};
    const StringIndex sorted(shuffled);
    struct Case {
        const StringIndex *index;
        quint64 offset;
        const char *first, *last; // null: no entry
    };
    const Case cases[] = {
        {&inOrder, 0, "ab", "ab"}, {&inOrder, 3, "cd", "cd"}, {&inOrder, 7, "ef", "ef"},
        {&inOrder, 1, nullptr, nullptr}, {&inOrder, 6, nullptr, nullptr}, {&inOrder, 99, nullptr, nullptr},
        {&sorted, 7, "x", "y"}, {&sorted, 3, "a", "b"}, {&sorted, 0, "z", "z"}, {&sorted, 5, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        const StringEntry *first = c.index->first(c.offset);
        const StringEntry *last = c.index->last(c.offset);
        ASSERT_EQ(first != nullptr, c.first != nullptr);
        ASSERT_EQ(last != nullptr, c.last != nullptr);
        if (c.first) {
            EXPECT_EQ(first->text, QString::fromLatin1(c.first));
            EXPECT_EQ(last->text, QString::fromLatin1(c.last));
        }
    }
    EXPECT_EQ(StringIndex().first(0), nullptr);
    EXPECT_EQ(StringIndex().last(0), nullptr);
}

// Texts of a file's string data are converted as they are looked up: every offset finds what the
// whole split finds there, and a name is found as the split's first equal text.
TEST(StringTable, TextsOfDataAreLookedUpAsTheSplitMakesThem)
{
    const QByteArray data("ab\0\0caf\xc3\xa9\0bad\xff!\0xcdsSkillPcell\0\xef\xbb\xbf"
                          "cdsSkillPcell\0cdsNLPEvalText\0cdsSkillPcell\0end",
                          80);
    const QByteArray image = "pre" + data + "post"; // the data lies inside a larger image
    const StringIndex lazy = StringIndex::ofData(image, 3, data.size());
    const QList<StringEntry> split = splitStringData(data.constData(), data.size());
    const StringIndex listed(split);
    for (quint64 offset = 0; offset < quint64(data.size()) + 2; ++offset) {
        SCOPED_TRACE(offset);
        const StringEntry *expected = listed.first(offset);
        for (const StringEntry *found : {lazy.first(offset), lazy.last(offset), lazy.first(offset)}) {
            ASSERT_EQ(found != nullptr, expected != nullptr);
            if (found) {
                EXPECT_EQ(found->offset, offset);
                EXPECT_EQ(found->text, expected->text);
            }
        }
    }
    ASSERT_EQ(lazy.entries().size(), split.size());
    for (qsizetype i = 0; i < split.size(); ++i) {
        EXPECT_EQ(lazy.entries()[i].offset, split[i].offset);
        EXPECT_EQ(lazy.entries()[i].text, split[i].text);
    }
    ASSERT_NE(lazy.first(4), nullptr);
    EXPECT_EQ(lazy.first(4)->text, QString::fromUtf8("caf\xc3\xa9"));

    const StringIndex fresh = StringIndex::ofData(image, 3, data.size()); // nothing split yet
    struct Case {
        std::initializer_list<QLatin1String> names;
        qint64 offset; // -1: none
    };
    const Case cases[] = {
        {{QLatin1String("cdsSkillPcell")}, 31}, // behind the byte-order mark, not inside "xcds..."
        {{QLatin1String("cdsNLPEvalText"), QLatin1String("cdsSkillPcell")}, 31},
        {{QLatin1String("cdsNLPEvalText")}, 48},
        {{QLatin1String("end")}, 77}, // the last text, with no NUL after it
        {{QLatin1String("cds"), QLatin1String("")}, -1},
    };
    for (const Case &c : cases) {
        for (const StringIndex *index : {&fresh, &listed}) {
            const StringEntry *found = index->firstOf(c.names);
            ASSERT_EQ(found ? qint64(found->offset) : -1, c.offset) << c.names.begin()->data();
        }
    }
}

// Converted texts share blocks of room: texts of many blocks keep their values and places, and a
// copy of the index converts its own.
TEST(StringTable, ConvertedTextsKeepTheirValuesAcrossBlocksAndCopies)
{
    QByteArray data;
    for (int i = 0; i < 3000; ++i)
        data += (i % 7 == 0 ? QByteArray("\xc3\xa9t") : QByteArray("t")) + QByteArray::number(i) + '\0';
    const QList<StringEntry> split = splitStringData(data.constData(), data.size());
    const StringIndex lazy = StringIndex::ofData(data, 0, data.size());
    QList<const StringEntry *> found;
    for (const StringEntry &e : split)
        found.append(lazy.first(e.offset));
    const StringIndex copy = lazy;
    for (qsizetype i = split.size() - 1; i >= 0; --i) {
        ASSERT_NE(copy.last(split[i].offset), nullptr);
        EXPECT_EQ(copy.last(split[i].offset)->text, split[i].text);
    }
    for (qsizetype i = 0; i < split.size(); ++i) {
        ASSERT_EQ(found[i], lazy.first(split[i].offset)); // converted once, in place
        EXPECT_EQ(found[i]->text, split[i].text);
        EXPECT_EQ(found[i]->text.utf16()[found[i]->text.size()], u'\0');
    }
}
