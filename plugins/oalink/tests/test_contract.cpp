// The plug-in contract of each build: entry points, identity, the 59 signals, init and the
// information text.
#include "LinkFixture.h"

#include "oaPlugInSignals.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaMethod>

using namespace linktest;

namespace {

struct ReleaseFacts
{
    int release;
    const char *revision; // as init traces it
    const char *packageLine;
};

// One entry per release in kReleases, holding what that build is expected to print: the revision
// in init's trace and the first package line of getInfo, with its CR LF and tab.
const ReleaseFacts kFacts[] = {
    {2262, "6 . 684", "oaBase 22.62.47 \r\n\t(oakit-22.62 (stand-in kit), stand-in build)\r\n"},
    {2260, "6 . 607", "oaBase 22.60.91 \r\n\t(oakit-22.60 (stand-in kit), stand-in build)\r\n"},
    {2204, "4 . 39", "oaBase 22.4.36 \r\n\t(oakit-22.04 (stand-in kit), stand-in build)\r\n"},
};

// A linear search; a release with no entry falls back to the first entry's facts, so its tests
// compare against release 2262's texts.
const ReleaseFacts &factsOf(int release)
{
    for (const ReleaseFacts &f : kFacts)
        if (f.release == release)
            return f;
    return kFacts[0];
}

} // namespace

using LinkContract = LinkTest;

TEST_P(LinkContract, SignalsMetadataMetacastAndSingleInstance)
{
    const QMetaObject *meta = host.object()->metaObject();
    EXPECT_STREQ(meta->className(), "oaPlugInMain");
    EXPECT_EQ(meta->superClass(), &QObject::staticMetaObject);
    // The plug-in class must declare exactly the contract's signals and no other methods of its
    // own, each in the position kOaPlugInSignalSignatures gives it.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), kOaPlugInSignalCount);
    for (int i = 0; i < kOaPlugInSignalCount; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal) << i;
        EXPECT_EQ(method.methodSignature(), QByteArray(kOaPlugInSignalSignatures[i])) << i;
    }
    EXPECT_EQ(host.connectedSignals(), 59);

    // The loader's JSON metadata must carry the contract's interface id and the class name as the
    // only key.
    const QJsonObject data = host.loader().metaData();
    EXPECT_EQ(data.value(QStringLiteral("IID")).toString(), QStringLiteral(OA_PLUGIN_CORE_IID));
    EXPECT_EQ(data.value(QStringLiteral("className")).toString(), QStringLiteral("oaPlugInMain"));
    EXPECT_EQ(data.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray(),
              QJsonArray{QStringLiteral("oaPlugInMain")});

    QObject *object = host.object();
    EXPECT_EQ(object->qt_metacast("oaPlugInMain"), static_cast<void *>(object));
    // Casting to the interface, by its name or by its id, gives the core pointer, which need not
    // be the QObject's own address.
    EXPECT_EQ(object->qt_metacast("oaPlugInCore"), static_cast<void *>(core));
    EXPECT_EQ(object->qt_metacast(OA_PLUGIN_CORE_IID), static_cast<void *>(core));
    EXPECT_NE(object->qt_metacast("oaConvert"), nullptr);
    EXPECT_EQ(object->qt_metacast("oaNativePlugInMain"), nullptr);

    // After the loaded instance is deleted, the loader makes one new object and then keeps handing
    // out that same one.
    EXPECT_EQ(host.loader().instance(), object);
    delete object;
    QObject *fresh = host.loader().instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(host.loader().instance(), fresh);
    host.unload(); // deletes the fresh object with the library
}

TEST_P(LinkContract, InitSetsTheKitUpOnceWithTheBuildsRevision)
{
    const QString home = path(QStringLiteral("home"));
    // The first verbose init reports the build's revision and creates home/lib.defs, since the
    // fresh home has none.
    const QString first = capturedOutput([&] { core->init(true); });
    EXPECT_EQ(first, QStringLiteral("init oa! (release %1)\nopen libs, get top list, create 'lib.defs'create lib.defs "
                                    "at %2\n.\noa init plugin done\n")
                         .arg(QLatin1String(factsOf(release()).revision), home));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/lib.defs")));
    // A second init prints only the closing line when verbose and nothing when quiet: the kit is
    // set up once per loaded copy.
    EXPECT_EQ(capturedOutput([&] { core->init(true); }), QStringLiteral("oa init plugin done\n"));
    EXPECT_EQ(capturedOutput([&] { core->init(false); }), QString());

    // A fresh plug-in whose lib.defs exists finds it on the default search.
    TestHost second;
    oaPlugInCore *again = nullptr;
    // A fresh copy starts with its kit unset, so it runs the whole setup again but finds the
    // lib.defs made above instead of creating one.
    loadFreshPlugin(second, &again);
    EXPECT_EQ(capturedOutput([&] { again->init(true); }),
              QStringLiteral("init oa! (release %1)\nopen libs, get top list.\noa init plugin done\n")
                  .arg(QLatin1String(factsOf(release()).revision)));
    delete second.object();
}

TEST_P(LinkContract, InformationTextNamesPackagesDirectoriesAndLibDefs)
{
    const QString info = core->getInfo();
    EXPECT_TRUE(info.startsWith(QStringLiteral("OpenAccess Version:\r\n") + QLatin1String(factsOf(release()).packageLine)))
        << info.toStdString();
    // The kit's directories are those of its install: the folder of the plug-in file it is in.
    const qsizetype at = info.indexOf(QStringLiteral("\r\n\r\nInstall Dir:\t"));
    ASSERT_GE(at, 0) << info.toStdString();
    const QString install = info.mid(at + 17).section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_TRUE(QFileInfo(install).isDir()) << install.toStdString();
    // The install, library, data and plug-in directories must all be the same folder.
    EXPECT_TRUE(info.contains(QStringLiteral("\r\nInstall Dir:\t%1\r\nLibrary Dir:\t%1\r\nData Dir:  \t%1\r\n"
                                             "PlugIn Dir:\t%1\r\n")
                                  .arg(install)))
        << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("Binary Dir:")));
    EXPECT_TRUE(info.endsWith(QStringLiteral("lib.defs file:\t") + path(QStringLiteral("home/lib.defs"))
                              + QStringLiteral("\r\n")));
    EXPECT_EQ(core->getLibDefsFile(), path(QStringLiteral("home/lib.defs")));
}

// The setters print nothing and send no signal. Opening a layout in an unknown library reports two
// errors, "Aborted." and then one with level 1.
TEST_P(LinkContract, SettersOnlyStoreAndALoadOfAMissingLibraryIsReportedAborted)
{
    const QString out = capturedOutput([&] {
        core->setTechnologyWarnings(false);
        core->setLayerLimits(10, 20);
        core->setGlobalNetPattern(QStringLiteral("gnd.*"));
        core->setCellExists(true);
        core->setSaveMode(1);
    });
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(host.log().isEmpty());
    core->openLayout(QStringLiteral("lib"), QStringLiteral("cell"), QStringLiteral("layout"), QString());
    const QList<RecordedSignal> reports = host.recorder().named("reportError");
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].args.value(0).toString(), QStringLiteral("Aborted."));
    EXPECT_EQ(reports[1].args.value(1).toInt(), 1);
}

// Each contract test runs once for every build in kReleases.
INSTANTIATE_TEST_SUITE_P(Builds, LinkContract, ::testing::ValuesIn(kReleases), releaseName);
