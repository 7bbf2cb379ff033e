// The dump operation: the readable report of a view's design file, or an empty or error text.
#include "PluginFixture.h"

#include <QtCore/QFile>

class DumpView : public PluginFixture
{
protected:
    void useBundledKit()
    {
        writeFile(tempPath(QStringLiteral("work/lib.defs")),
                  "INCLUDE " + testData(QStringLiteral("aureo-mini/lib.defs")).toUtf8() + "\n");
    }
};

// The bundled resistor: the whole report, with its file block, header, sections and shapes.
TEST_F(DumpView, ResistorLayoutGivesTheReport)
{
    useBundledKit();
    const QString text = core->dumpView(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("layout"));
    const QString banner(64, QLatin1Char('='));
    EXPECT_TRUE(text.startsWith(banner + QStringLiteral("\nFile   : layout.oa\nPath   : "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/aureo_lib/resistor/layout/layout.oa\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  DB type    : oaDesign  (id=0)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nTable of contents : ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nObject table blocks\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nString table : ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nShape : ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nmanaged files:\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n")));
}

TEST_F(DumpView, MissingViewGivesEmptyText)
{
    useBundledKit();
    EXPECT_TRUE(core->dumpView(QStringLiteral("aureo_lib"), QStringLiteral("resistor"), QStringLiteral("nosuchview"))
                    .isEmpty());
    EXPECT_TRUE(core->dumpView(QStringLiteral("aureo_lib"), QStringLiteral("nosuchcell"), QStringLiteral("layout"))
                    .isEmpty());
    EXPECT_TRUE(core->dumpView(QStringLiteral("nosuchlib"), QStringLiteral("resistor"), QStringLiteral("layout"))
                    .isEmpty());
}

// A design file that is no database answers with the reader's error text, not a report.
TEST_F(DumpView, BrokenDesignFileGivesTheReaderError)
{
    const QString lib = makeLibrary(QStringLiteral("work/broken"), {QStringLiteral("cell/layout/layout.oa")});
    writeFile(lib + QStringLiteral("/cell/layout/layout.oa"), QByteArray("oops"));
    writeFile(tempPath(QStringLiteral("work/lib.defs")), "DEFINE broken " + lib.toUtf8() + "\n");
    const QString text = core->dumpView(QStringLiteral("broken"), QStringLiteral("cell"), QStringLiteral("layout"));
    EXPECT_EQ(text.toStdString(), "file too small to be an OA database (4 bytes)");
}
