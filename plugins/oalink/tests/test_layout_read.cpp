// Technology, layer mapping, layout and parameterised-cell reading through the link plug-in on
// small libraries the tests make and on the real sample kit.
#include "LayoutStreams.h"
#include "LinkFixture.h"

using namespace linktest;

namespace {

QStringList linesOf(const TestHost &host, const QList<QByteArray> &names)
{
    QStringList out;
    for (const RecordedSignal &s : host.log())
        if (names.isEmpty() || names.contains(s.name))
            out << s.toText();
    return out;
}

} // namespace

using LinkLayoutRead = LinkTest;

TEST_P(LinkLayoutRead, TheTechnologyOfARealLibraryAsTheNativePlugInGivesIt)
{
    if (defineRealLibraries(path(QStringLiteral("home/lib.defs"))).isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    NativePlugin native;
    const QString lib = QStringLiteral("aureo_lib");
    EXPECT_EQ(core->openTechnology(lib, 64, false), QString());
    EXPECT_EQ(native.core->openTechnology(lib, 64, false), QString());
    QStringList expected;
    for (int i = 0; i < 64; ++i)
        expected << QStringLiteral("disableLayer(%1)").arg(i);
    expected += linesOf(native.host, {"enableLayer", "setLayerName"});
    // The real technology has no routing layers (no conductor with a direction, no cut): the
    // host's list is only reset.
    expected << QStringLiteral("removeTechnologyLayer()");
    EXPECT_EQ(linesOf(host, {}), expected);
    EXPECT_EQ(linesOf(host, {"enableLayer"}).size(), 23);

    host.recorder().clear();
    native.host.recorder().clear();
    EXPECT_EQ(core->openTechnology(lib, 64, true), QString());
    EXPECT_EQ(native.core->openTechnology(lib, 64, true), QString());
    EXPECT_EQ(linesOf(host, {"clearLayerMap", "setLayerMap"}), linesOf(native.host, {"clearLayerMap", "setLayerMap"}));
    EXPECT_EQ(linesOf(host, {"disableLayer", "enableLayer", "setLayerName"}), QStringList());

    // A technology file names its library by its directory; layer count 0 enables nothing.
    host.recorder().clear();
    const QString file = samplesDir() + QStringLiteral("/aureo-pdk/aureo_basic/tech.db");
    EXPECT_EQ(core->openTechnology(file, 0, false), QString());
    EXPECT_EQ(linesOf(host, {}), QStringList{"removeTechnologyLayer()"});
    // Only ".db" in that case marks a file; anything else is a library name.
    EXPECT_EQ(core->openTechnology(samplesDir() + QStringLiteral("/aureo-pdk/aureo_basic/tech.DB"), 0, false),
              QStringLiteral("OpenAccess library not found"));
    EXPECT_EQ(core->openTechnology(QStringLiteral("nosuch"), 0, false), QStringLiteral("OpenAccess library not found"));
}

TEST_P(LinkLayoutRead, ALayoutLoadMapsItsLibrarysLayersOrWarnsThatItHasNone)
{
    const QString mini = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    core->openLayout(QStringLiteral("mini"), QStringLiteral("resistor"), QStringLiteral("layout"), mini);
    const QStringList map = linesOf(host, {"clearLayerMap", "setLayerMap"});
    ASSERT_FALSE(map.isEmpty());
    EXPECT_EQ(map.first(), QStringLiteral("clearLayerMap()"));
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());

    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/bare"))), QString());
    core->saveLayout(QStringLiteral("bare"), QStringLiteral("c"), QStringLiteral("layout"), false, {}, {});
    core->saveBox(QRect(0, 0, 10, 10), 1, 0, QString());
    core->saveClose();
    for (const bool warnings : {true, false}) {
        core->setTechnologyWarnings(warnings);
        host.recorder().clear();
        core->openLayout(QStringLiteral("bare"), QStringLiteral("c"), QStringLiteral("layout"), QString());
        EXPECT_EQ(linesOf(host, {"reportError", "clearLayerMap", "setLayerMap"}),
                  warnings ? QStringList{QStringLiteral("reportError(\"No tech.db, map layer by number.\", 2, \"bare (%1/tech.db)\")")
                                             .arg(path(QStringLiteral("libs/bare")))}
                           : QStringList());
        EXPECT_EQ(linesOf(host, {"addBox"}), QStringList{"addBox(0, 0, 10, 10, 1, 0)"});
    }
    // The save attached the new library to the technology of the last layer map (mini's).
    host.recorder().clear();
    EXPECT_EQ(core->openTechnology(QStringLiteral("bare"), 0, true), QString());
    EXPECT_EQ(linesOf(host, {"setLayerMap"}), map.mid(1));
    ASSERT_EQ(core->registerLibrary(path(QStringLiteral("libs/empty"))), QString());
    EXPECT_EQ(core->openTechnology(QStringLiteral("empty"), 8, false),
              QStringLiteral("OpenAccess library empty has no technology"));
}

INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutRead, ::testing::ValuesIn(kOneRelease), releaseName);
