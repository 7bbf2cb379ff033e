// The plug-in contract: entry points, interface identifier, the 59 signals, the 78 slots, init traces.
#include "PluginFixture.h"

#include "oaPlugInSignals.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMetaMethod>
#include <QtCore/QProcess>

#include <cstring>

namespace {

// Signal signatures in declaration order; each test indexes this table by signal position.
const char *const *const kSignals = kOaPlugInSignalSignatures;

// Index of a virtual member in the vtable (Itanium C++ ABI: a pointer to a virtual member holds
// 1 + the byte offset of its entry). The virtual destructor takes the first two entries.
template <typename F>
int interfaceSlot(F member)
{
    // An Itanium member-function pointer is two words: a function-or-offset word and a
    // this-adjustment word.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw[2];
    std::memcpy(raw, &member, sizeof raw);
    // On a 64-bit build, a member at vtable byte offset 16 gives raw[0] = 17, then (17 - 1) / 8 =
    // 2 and 2 - 1 = 1, so the first entry after the destructor pair reports 1.
    return int((raw[0] - 1) / std::ptrdiff_t(sizeof(void *))) - 1;
}

} // namespace

using PluginContract = PluginFixture;

TEST_F(PluginContract, AllSignalsInOrderAndConnectedDirectly)
{
    const QMetaObject *meta = host.object()->metaObject();
    EXPECT_STREQ(meta->className(), "oaNativePlugInMain");
    EXPECT_EQ(meta->superClass(), &QObject::staticMetaObject);
    // methodOffset() counts QObject's own methods, so the difference is just the methods the
    // plug-in class declares, and each of them must be a signal.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 59);
    for (int i = 0; i < 59; ++i) {
        const QMetaMethod method = meta->method(meta->methodOffset() + i);
        EXPECT_EQ(method.methodType(), QMetaMethod::Signal) << i;
        EXPECT_EQ(method.methodSignature(), QByteArray(kSignals[i])) << "signal " << i;
        // Looking the signature up again must land on the same position, so no two entries
        // normalize to one signature.
        EXPECT_EQ(meta->indexOfSignal(kSignals[i]) - meta->methodOffset(), i);
    }
    // The fixture's host must have connected to all 59 signals, not just found them.
    EXPECT_EQ(host.connectedSignals(), 59);
}

TEST_F(PluginContract, OperationsSitInTheirSlots)
{
    // These expected indices pin operations at fixed vtable positions, so inserting, removing or
    // reordering virtuals in the interface breaks this test.
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::init), 1);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::getInfo), 2);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::dumpView), 10);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::addLibrary), 21);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::setCellExists), 32);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::saveClose), 45);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::openSchematic), 49);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::busport), 64);
    EXPECT_EQ(interfaceSlot(&oaPlugInCore::setSaveMode), 77);
}

TEST_F(PluginContract, MetacastAnswersTheInterfaceSubObject)
{
    QObject *object = host.object();
    void *asInterface = object->qt_metacast("oaPlugInCore");
    EXPECT_EQ(asInterface, static_cast<void *>(core));
    // The interface is a separate base subobject, so the cast must return an adjusted pointer
    // rather than the QObject address.
    EXPECT_NE(asInterface, static_cast<void *>(object));
    EXPECT_EQ(object->qt_metacast(OA_PLUGIN_CORE_IID), static_cast<void *>(core));
    EXPECT_EQ(object->qt_metacast("oaNativePlugInMain"), static_cast<void *>(object));
    // Name matching is case-sensitive: a lower-cased class name is refused.
    EXPECT_EQ(object->qt_metacast("oaplugincore"), nullptr);
    EXPECT_EQ(object->qt_metacast(nullptr), nullptr);
}

TEST_F(PluginContract, MetadataNamesInterfaceClassAndKeys)
{
    const QJsonObject meta = host.loader().metaData();
    EXPECT_EQ(meta.value(QStringLiteral("IID")).toString(), QStringLiteral(OA_PLUGIN_CORE_IID));
    EXPECT_EQ(meta.value(QStringLiteral("className")).toString(), QStringLiteral("oaNativePlugInMain"));
    // The keys come from the plug-in's embedded JSON metadata under "MetaData".
    const QJsonArray keys = meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys.at(0).toString(), QStringLiteral("oaNativePlugInMain"));
}

TEST_F(PluginContract, SingleInstanceUntilTheHostDeletesIt)
{
    QObject *first = host.loader().instance();
    EXPECT_EQ(first, host.object());
    // A second instance() call returns the cached object instead of constructing another one.
    EXPECT_EQ(host.loader().instance(), first);
    delete first;
    // Once the host has deleted the instance, the loader builds a new one on request.
    QObject *fresh = host.loader().instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(host.loader().instance(), fresh);
    host.unload();  // deletes the fresh object with the library
}

TEST_F(PluginContract, QueuedDeviceSignalNeedsNoRegistrationByTheHost)
{
    const QMetaObject *meta = host.object()->metaObject();
    const QMetaMethod device = meta->method(meta->indexOfSignal(kSignals[53]));
    // QList<int> is a built-in Qt metatype, so queued delivery of this argument can copy it
    // without registration by the host.
    EXPECT_EQ(device.parameterMetaType(3), QMetaType::fromType<QList<int>>());
}

namespace {

// Captured result of one run of the host executable as a child process.
struct HostRun
{
    QString out;
    QString err;
    int code;
};

HostRun runHost(const QString &home, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.start(QStringLiteral(PLANDREL_HOST_BIN),
                  QStringList{QStringLiteral("--plugin"), TestHost::pluginPath(QStringLiteral("oanative"))} + args);
    // Waits at most 60 seconds before the output and exit code are read.
    process.waitForFinished(60000);
    return {QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()),
            process.exitCode()};
}

} // namespace

TEST_F(PluginContract, InitTracesExactlyOneLineWhenVerbose)
{
    const QString home = tempPath(QStringLiteral("home"));
    const HostRun quiet = runHost(home, {QStringLiteral("libdefs")});
    EXPECT_EQ(quiet.code, 0);
    // Without --verbose, stdout carries only the resolved lib.defs path and nothing else.
    EXPECT_EQ(quiet.out, home + QStringLiteral("/lib.defs\n"));
    EXPECT_EQ(quiet.err, QString());

    // The verbose run adds exactly the init trace and a lib.defs summary ahead of that same path,
    // with stderr still empty.
    const HostRun loud = runHost(home, {QStringLiteral("--verbose"), QStringLiteral("libdefs")});
    EXPECT_EQ(loud.out, QStringLiteral("zo22.xx native plugin init (no OA SDK)\n"
                                       "zo22.xx lib.defs: %1/lib.defs (0 libraries)\n%1/lib.defs\n")
                            .arg(home));
    EXPECT_EQ(loud.err, QString());
}
