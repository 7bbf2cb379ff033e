// Designs the kit saves are read by the native plug-in: the same files, one database library.
#include "KitFixture.h"

#include "TestHost.h"

#include <QtCore/QFileInfo>

using namespace kittest;

namespace {

// Opens a cell in the host and returns, as text and in emitted order, its shapes, boundaries and
// any error reports whose second argument is below 2. Clearing the recorder first keeps signals
// from earlier opens out of the result.
QStringList streamOf(TestHost &host, const QString &lib, const QString &cell)
{
    host.recorder().clear();
    host.core()->openLayout(lib, cell, QStringLiteral("layout"), QString());
    QStringList out;
    for (const RecordedSignal &s : host.log())
        if (s.name == "addBox" || s.name == "addPolygon" || s.name == "addText" || s.name == "addPath"
            || s.name == "prBoundary" || (s.name == "reportError" && s.args.value(1).toInt() < 2))
            out << s.toText();
    return out;
}

} // namespace

using KitAndNative = KitTest;

TEST_F(KitAndNative, TheNativePlugInOpensWhatTheKitSaved)
{
    const QByteArray lib = uniqueName("shared");
    oaLib *library = oaLib::create(name(lib.constData()), str(path(QStringLiteral("shared"))));
    // 'w' creates the design fresh, with view type 0 as its view type.
    oaDesign *design = oaDesign::open(name(lib.constData()), name("top"), name("layout"),
                                      oaViewType::get(oaReservedViewType(0)), 'w');
    oaBlock *block = oaBlock::create(design);
    // The box is given by two corners, and the stream reports it as origin plus width and height:
    // (-10,-20)-(30,40) shows as "-10, -20, 40, 60".
    oaRect::create(block, 3, 0, oaBox(-10, -20, 30, 40));
    oaPointArray points;
    for (const oaPoint &p : {oaPoint(0, 0), oaPoint(100, 0), oaPoint(50, 80)})
        points.append(p);
    oaPolygon::create(block, 4, 0, points);
    oaText::create(block, 5, 0, oaString("hello"), oaPoint(7, 8), oaTextAlign(2), oaOrient(0), oaFont(5), 12);
    // The boundary reuses the same three points as the polygon.
    oaPRBoundary::create(block, points);
    design->save();
    design->close();
    (void)library;

    // A copy of a real layout, opened for appending: one more rectangle, saved over the file.
    oaLib *copy = openSampleCopy(uniqueName("copy").constData());
    oaScalarName copyName;
    copy->getName(copyName);
    // 'a' opens the existing copy for appending, so its current contents stay and the new
    // rectangle is added.
    oaDesign *real = oaDesign::open(copyName, name("resistor"), name("layout"), 'a');
    oaRect::create(real->getTopBlock(), 9, 0, oaBox(1, 2, 3, 4));
    real->save();
    real->close();

    // The definitions file lists the new library relative to the work directory, the rewritten
    // copy at its own directory, and the untouched sample under the name "original", so the native
    // plug-in can open all three.
    writeFile(path(QStringLiteral("work/lib.defs")),
              "DEFINE " + lib + " ../shared\nDEFINE " + copyName.bytes() + ' ' + copy->directory().toUtf8()
                  + "\nDEFINE original " + sampleLibraryDir().toUtf8() + '\n');
    TestHost native;
    QString error;
    ASSERT_TRUE(native.load(TestHost::pluginPath(QStringLiteral("oanative")), &error)) << error.toStdString();
    native.core()->init(false);
    EXPECT_EQ(streamOf(native, QString::fromLatin1(lib), QStringLiteral("top")),
              (QStringList{"addBox(-10, -20, 40, 60, 3, 0)", "addPolygon([(0,0) (100,0) (50,80)], 4, 0)",
                           "addText(\"hello\", (7,8), 12, 5, 0, 8, \"\")", "prBoundary([(0,0) (100,0) (50,80)])"}));
    const QStringList original = streamOf(native, QStringLiteral("original"), QStringLiteral("resistor"));
    // The name of TERM2 the original shows with a text display, the rewritten copy as a text.
    ASSERT_EQ(original.count(QStringLiteral("addText(\"TERM2\", (6200,700), 1600, 9, 251, 5, \"\")")), 1);
    QStringList rewritten = streamOf(native, QString::fromLatin1(copyName.bytes()), QStringLiteral("resistor"));
    ASSERT_FALSE(original.isEmpty());
    // The rewrite adds exactly one stream entry, and it comes last.
    ASSERT_EQ(rewritten.size(), original.size() + 1);
    // Corners (1,2)-(3,4) come out as origin 1,2 with width and height 2.
    EXPECT_EQ(rewritten.takeLast(), QStringLiteral("addBox(1, 2, 2, 2, 9, 0)"));
    // Apart from the appended rectangle, the rewritten copy streams exactly as the original.
    EXPECT_EQ(rewritten, original);
    delete native.object();
}
