// Technology, layer mapping, layout and parameterised-cell reading through the link plug-in on
// small libraries the tests make and on the real sample kit.
#include "LayoutStreams.h"
#include "LinkFixture.h"

using namespace linktest;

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
    // A cell the host holds already: only the question.
    host.recorder().clear();
    EXPECT_EQ(core->loadCell(QStringLiteral("mini"), QStringLiteral("resistor"), QStringLiteral("layout"), mini, {}, {}),
              QStringLiteral("resistor"));
    EXPECT_EQ(linesOf(host, {}).filter(QStringLiteral("Layer")).size(), linesOf(host, {}).size() - 1);
    EXPECT_EQ(linesOf(host, {"existCell", "addCell", "setUnits", "setCurrentCell"}), QStringList{R"(existCell("resistor"))"});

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

TEST_P(LinkLayoutRead, RealParameterisedCellsGoToTheHostToEvaluate)
{
    if (defineRealLibraries(path(QStringLiteral("home/lib.defs"))).isEmpty())
        GTEST_SKIP() << "the shared sample kit is not here";
    core->init(false);
    const QString lib = QStringLiteral("aureo_lib");
    QStringList names, types, defaults;
    core->getPcellParameters(lib, QStringLiteral("combfinger_pair"), QStringLiteral("layout"), names, types, defaults);
    EXPECT_EQ(names, (QStringList{"End_Gap", "Finger_Gap", "Multiplier", "Back_Gap", "Fillets", "Finger_Length"}));
    EXPECT_EQ(types, (QStringList{"double", "double", "double", "double", "list", "double"}));
    EXPECT_EQ(defaults, (QStringList{"2", "2", "1", "1", "true false", "4"}));
    // A cell that is not parameterised leaves the lists as they were.
    core->getPcellParameters(lib, QStringLiteral("TOP"), QStringLiteral("layout"), names, types, defaults);
    EXPECT_EQ(names.size(), 6);
    EXPECT_EQ(linesOf(host, {"reportError"}), QStringList());

    // No evaluator is installed for the kit's cells: the host gets the cell to evaluate itself.
    host.recorder().clear();
    core->openLayout(lib, QStringLiteral("bridge"), QStringLiteral("layout"), QString());
    const QList<RecordedSignal> missing = host.recorder().named("pcellPluginMissing");
    ASSERT_EQ(missing.size(), 1);
    const QVariantList &a = missing[0].args;
    const QString name = a.value(0).toString();
    EXPECT_TRUE(name.startsWith(QStringLiteral("bridge~"))) << name.toStdString();
    EXPECT_EQ(name.size(), 7 + 32);
    EXPECT_EQ(a.value(1).toString(), QStringLiteral("bridge"));
    EXPECT_FALSE(a.value(2).toString().isEmpty()); // the evaluator the cell names
    EXPECT_EQ(a.value(3).toString(), lib);
    EXPECT_EQ(a.value(4).toString(), QStringLiteral("layout"));
    EXPECT_EQ(QDir::cleanPath(a.value(5).toString()), QDir::cleanPath(samplesDir() + QStringLiteral("/aureo-pdk/aureo_lib")));
    EXPECT_EQ(a.value(6).toStringList(), QStringList{"width"});
    EXPECT_EQ(a.value(7).toStringList(), QStringList{"2"});
    EXPECT_EQ(a.value(8).toStringList(), QStringList{"float"});
    EXPECT_EQ(linesOf(host, {"existCell", "setCurrentCell", "addCell"}),
              (QStringList{QStringLiteral("existCell(\"%1\")").arg(name), QStringLiteral("setCurrentCell(\"%1\")").arg(name)}));

    // The host's values replace the defaults (and so give the variant a name of its own).
    host.recorder().clear();
    const QString variant = core->loadCell(lib, QStringLiteral("bridge"), QStringLiteral("layout"), QString(),
                                           {QStringLiteral("width"), QStringLiteral("nosuch")},
                                           {QStringLiteral("3.5"), QStringLiteral("1")});
    EXPECT_TRUE(variant.startsWith(QStringLiteral("bridge~")));
    EXPECT_NE(variant, name);
    ASSERT_EQ(host.recorder().named("pcellPluginMissing").size(), 1);
    EXPECT_EQ(host.recorder().named("pcellPluginMissing")[0].args.value(7).toStringList(), QStringList{"3.5"});
    EXPECT_EQ(core->loadCell(lib, QStringLiteral("bridge"), QStringLiteral("layout"), QString(), {}, {}), name);
}

INSTANTIATE_TEST_SUITE_P(OneBuild, LinkLayoutRead, ::testing::ValuesIn(kOneRelease), releaseName);

