// The nine plug-ins as the host loads them: metadata, the single guarded instance, the interface
// cast, header names, and every registration of each table in order.
#include "BindingFixture.h"
#include "ExpectedTables.h"

#include <MacroBindingPlugin.h>

#include <QJsonObject>
#include <QProcess>

#include <map>
#include <set>

using namespace macrohost;

namespace {

// Reuses BindingTest unchanged; only the test names are grouped under this fixture.
class PluginLoadTest : public BindingTest
{
};

// One describe() line per registration, in the order the plug-in made them, so a whole table can
// be compared with its expected lines at once.
std::vector<std::string> describeAll(const MacroRegistryStandin &r)
{
    std::vector<std::string> lines;
    for (const Registration &reg : r.registrations())
        lines.push_back(reg.describe());
    return lines;
}

// Reads each plug-in's metadata through QPluginLoader. The IID must be the interface identifier
// and className the plug-in name, and there must be no "MetaData" entry beyond those.
TEST_F(PluginLoadTest, MetadataNamesTheInterfaceAndTheClassOnly)
{
    for (const QString &name : bindingPluginNames()) {
        QPluginLoader loader(bindingPluginPath(name));
        const QJsonObject meta = loader.metaData();
        EXPECT_EQ(meta.value("IID").toString(), QStringLiteral(MacroBindingPlugin_iid)) << name.toStdString();
        EXPECT_EQ(meta.value("className").toString(), name);
        EXPECT_FALSE(meta.contains("MetaData")) << name.toStdString() << " carries further metadata";
    }
}

// qt_metacast returns null for a null or unknown name, and the QObject itself for its own class
// name or "QObject". For the interface name or its IID it returns the interface address.
TEST_F(PluginLoadTest, CastAnswersTheClassNameTheInterfaceAndItsIdentifier)
{
    for (const QString &name : bindingPluginNames()) {
        LoadedBinding &b = binding(name);
        QObject *o = b.instance;
        // The interface address taken as void*, which is what qt_metacast must give for the
        // interface names; it need not equal the QObject address.
        void *iface = static_cast<MacroBindingPlugin *>(b.plugin);
        EXPECT_EQ(o->qt_metacast(nullptr), nullptr);
        EXPECT_EQ(o->qt_metacast(name.toLatin1().constData()), static_cast<void *>(o));
        EXPECT_EQ(o->qt_metacast("MacroBindingPlugin"), iface);
        EXPECT_EQ(o->qt_metacast(MacroBindingPlugin_iid), iface);
        EXPECT_EQ(o->qt_metacast("QObject"), static_cast<void *>(o));
        EXPECT_EQ(o->qt_metacast("cbnothing"), nullptr);
        // Equal method and property counts to plain QObject mean the plug-in class declares no
        // signals, slots or properties of its own.
        EXPECT_EQ(o->metaObject()->methodCount(), QObject::staticMetaObject.methodCount()) << "no signals or slots";
        EXPECT_EQ(o->metaObject()->propertyCount(), QObject::staticMetaObject.propertyCount());
    }
}

// Two fresh loaders on the same file and the fixture's own loader all receive one shared instance.
TEST_F(PluginLoadTest, OneGuardedInstanceRecreatedAfterItsDestruction)
{
    QPluginLoader first(bindingPluginPath("cbdummy"));
    QPluginLoader second(bindingPluginPath("cbdummy"));
    QObject *a = first.instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(second.instance(), a);
    EXPECT_EQ(binding("cbdummy").loader->instance(), a);

    // A destroyed object is not handed out again: the next request builds a new one.
    QPointer<QObject> watch(a);
    // Deleting the instance clears the guard, so the next instance() request builds a new object,
    // which every loader then returns.
    delete a;
    EXPECT_TRUE(watch.isNull());
    QObject *b = second.instance();
    ASSERT_TRUE(b);
    EXPECT_TRUE(qobject_cast<MacroBindingPlugin *>(b));
    EXPECT_EQ(first.instance(), b);
    // The fixture's cached pointers are pointed at the new object, so later tests using
    // binding("cbdummy") do not touch the deleted one.
    binding("cbdummy").instance = b;
    binding("cbdummy").plugin = qobject_cast<MacroBindingPlugin *>(b);
}

// Header names must come back in the expected order, and no plug-in declares optional names.
TEST_F(PluginLoadTest, HeaderNamesInOrderAndAnEmptyOptionalList)
{
    for (const ExpectedBinding &e : expectedBindings()) {
        MacroBindingPlugin *p = binding(QString::fromStdString(e.plugin)).plugin;
        QStringList want;
        for (const std::string &h : e.headers)
            want << QString::fromStdString(h);
        EXPECT_EQ(p->headerNames(), want) << e.plugin;
        EXPECT_TRUE(p->optionalList().isEmpty()) << e.plugin;
    }
}

// Each plug-in registers into a fresh registry, so the descriptions compared are its own rows
// only.
TEST_F(PluginLoadTest, RegistersEveryRowOfItsTableInOrder)
{
    for (const ExpectedBinding &e : expectedBindings()) {
        MacroRegistryStandin r;
        binding(QString::fromStdString(e.plugin)).plugin->registerBindings(&r);
        EXPECT_EQ(describeAll(r), e.registrations) << e.plugin;
        for (const Registration &reg : r.registrations()) {
            EXPECT_FALSE(reg.flag) << reg.describe();
            // Macros and classes carry no callable part. Every other registration needs a
            // trampoline and a record, and the record must point back at the registry it was
            // registered into.
            if (reg.kind != RegistrationKind::Macro && reg.kind != RegistrationKind::Class) {
                EXPECT_TRUE(reg.trampoline) << reg.describe();
                ASSERT_TRUE(reg.record) << reg.describe();
                // The record's first member is the registry the trampoline reports to.
                EXPECT_EQ(*static_cast<MacroRegistry **>(reg.record), &r) << reg.describe();
            }
        }
    }
}

// Registering twice into one registry appends a full second copy. Class rows get new class ids,
// while every other row repeats its description and trampoline.
TEST_F(PluginLoadTest, SecondRegistrationRepeatsEverythingWithNewRecords)
{
    for (const QString &name : bindingPluginNames()) {
        MacroRegistryStandin r;
        MacroBindingPlugin *p = binding(name).plugin;
        p->registerBindings(&r);
        const std::size_t once = r.registrations().size();
        p->registerBindings(&r);
        ASSERT_EQ(r.registrations().size(), 2 * once) << name.toStdString();
        std::set<void *> records;
        std::size_t callables = 0;
        // Index i of the first pass pairs with i + once of the second, since the second pass
        // appends in the same order.
        for (std::size_t i = 0; i < once; ++i) {
            const Registration &a = r.registrations()[i];
            const Registration &b = r.registrations()[i + once];
            if (a.kind == RegistrationKind::Class) {
                EXPECT_NE(a.classId, b.classId);
                continue;
            }
            EXPECT_EQ(a.describe(), b.describe());
            EXPECT_EQ(a.trampoline, b.trampoline);
            if (a.record) {
                records.insert(a.record);
                records.insert(b.record);
                callables += 2;
            }
        }
        // Any record address shared by two registrations, within a pass or across passes, would
        // shrink the set below the count of callables.
        EXPECT_EQ(records.size(), callables) << name.toStdString() << ": a record was handed over twice";
    }
}

TEST_F(PluginLoadTest, FunctionsOfOneSignatureShareOneTrampoline)
{
    // Within a plug-in: same codes, same trampoline; different codes, different trampolines.
    for (const QString &name : bindingPluginNames()) {
        MacroRegistryStandin r;
        binding(name).plugin->registerBindings(&r);
        std::map<std::string, MacroTrampoline> bySignature;
        std::set<MacroTrampoline> distinct;
        for (const Registration &reg : r.registrations()) {
            if (reg.kind != RegistrationKind::Function)
                continue;
            const std::string d = reg.describe();
            // The signature is the last space-separated word of the description.
            const std::string signature = d.substr(d.rfind(' ') + 1);
            // The first registration of a signature stores its trampoline. Every later one with
            // the same signature must match it.
            auto [it, fresh] = bySignature.emplace(signature, reg.trampoline);
            EXPECT_EQ(it->second, reg.trampoline) << name.toStdString() << " " << d;
            if (fresh)
                distinct.insert(reg.trampoline);
        }
        // If two signatures shared one trampoline, the set of distinct trampolines would be
        // smaller than the number of signatures.
        EXPECT_EQ(distinct.size(), bySignature.size()) << name.toStdString();
    }
}

TEST_F(PluginLoadTest, OnlyTheTwoPluginEntryPointsAreExported)
{
    for (const QString &name : bindingPluginNames()) {
        QProcess nm;
        // nm -D --defined-only lists the dynamic symbols the library defines. A three-column line
        // holds address, type and name.
        nm.start("nm", {"-D", "--defined-only", bindingPluginPath(name)});
        // GTEST_SKIP returns from the whole test, so the remaining plug-ins are not checked either
        // when nm is missing or fails.
        if (!nm.waitForFinished() || nm.exitCode() != 0)
            GTEST_SKIP() << "nm is not available";
        QStringList exported;
        for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
            if (parts.size() == 3)
                exported << parts[2];
        }
        // Sorting gives a fixed order, so the exported names must be exactly the two Qt plug-in
        // entry points and nothing else.
        exported.sort();
        EXPECT_EQ(exported, QStringList({"qt_plugin_instance", "qt_plugin_query_metadata_v2"})) << name.toStdString();
    }
}

} // namespace
