// A fresh link plug-in per test, stdout capture and the kit's hooks.
#include "LinkFixture.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace linktest {

// Standard output is flushed before redirecting so that earlier buffered text is not captured. If
// no temporary file can be opened, the body never runs and a marker text is returned.
QString capturedOutput(const std::function<void()> &body)
{
    std::fflush(stdout);
    QTemporaryFile file;
    if (!file.open())
        return QStringLiteral("<no capture file>");
    // Descriptor 1 is duplicated, pointed at the temporary file while the body runs, then flushed
    // and restored. The captured bytes are read back from the start as Latin-1.
    const int saved = ::dup(1);
    ::dup2(file.handle(), 1);
    body();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    file.seek(0);
    return QString::fromLatin1(file.readAll());
}

bool libraryUnlocked(const QString &dir)
{
    // This is true only when "<dir>/.oalib" opens and a non-blocking exclusive lock on it
    // succeeds. Closing the descriptor releases the lock again, and a missing file gives false.
    const int fd = ::open(QFile::encodeName(dir + QStringLiteral("/.oalib")).constData(), O_RDONLY);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

// The folder paths are relative to the sample PDK directory; a nested folder like
// "scm3c_outline/scm3c_chip" is defined under its last component, "scm3c_chip".
const char *const kPdkLibraries[13] = {
    "aureo_basic",   "aureo_box",     "aureo_lib",            "aureo_mask_run", "aureo_robot",
    "aureo_scm3c",   "aureo_scumv22", "aureo_scumv24",        "aureo_solar",    "aureo_test_structure",
    "mems_demo_tf",  "scm3c_outline", "scm3c_outline/scm3c_chip",
};

QStringList propertiesOf(const QString &file)
{
    // An unreadable file gives a one-line list holding the reader's error instead of properties.
    oa::OaDbReader reader;
    if (!reader.open(file))
        return {QStringLiteral("unreadable: ") + reader.lastError()};
    reader.decodeTables(oa::kDecodeDataProps);
    QStringList out;
    for (const oa::PropRecord &p : reader.properties()) {
        QString v = p.value;
        // Surrounding double quotes are stripped so that quoted and unquoted values compare the
        // same in the sorted "name=value" lines.
        if (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        out << p.name + QLatin1Char('=') + v;
    }
    out.sort();
    return out;
}

// An empty names list keeps every recorded signal.
QStringList linesOf(const TestHost &host, const QList<QByteArray> &names)
{
    QStringList out;
    for (const RecordedSignal &s : host.log())
        if (names.isEmpty() || names.contains(s.name))
            out << s.toText();
    return out;
}

QStringList sortedCaseSensitive(QStringList names)
{
    names.sort(Qt::CaseSensitive);
    return names;
}

QStringList defineRealLibraries(const QString &libDefs)
{
    // Without the sample PDK directory nothing is written and an empty list is returned. Otherwise
    // one "DEFINE <name> <pdk>/<folder>" line is written per library, and the names are returned
    // sorted case-sensitively.
    const QString pdk = samplesDir() + QStringLiteral("/aureo-pdk");
    if (!QFileInfo(pdk).isDir())
        return {};
    QByteArray defs;
    QStringList names;
    for (const char *folder : kPdkLibraries) {
        const QString name = QFileInfo(QString::fromLatin1(folder)).fileName();
        defs += QStringLiteral("DEFINE %1 %2/%3\n").arg(name, pdk, QString::fromLatin1(folder)).toUtf8();
        names << name;
    }
    writeFile(libDefs, defs);
    return sortedCaseSensitive(names);
}

NativePlugin::NativePlugin()
{
    QString error;
    // EXPECT lets construction continue after a failed load, so core may be null; init runs only
    // when a core is present.
    EXPECT_TRUE(host.load(TestHost::pluginPath(QStringLiteral("oanative")), &error)) << error.toStdString();
    core = host.core();
    if (core)
        core->init(false);
}

NativePlugin::~NativePlugin() { delete host.object(); }

void LinkTest::SetUp()
{
    // HOME and the working directory point into the test's temporary directory. The previous
    // values are saved so TearDown can restore them.
    ASSERT_TRUE(dir.isValid());
    savedHome = qgetenv("HOME");
    savedCwd = QDir::currentPath();
    QDir().mkpath(path(QStringLiteral("home")));
    QDir().mkpath(path(QStringLiteral("work")));
    qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
    QDir::setCurrent(path(QStringLiteral("work")));
    loadFreshPlugin(host, &core);
}

void LinkTest::TearDown()
{
    // The plug-in object is deleted before the working directory and HOME are restored.
    if (host.object())
        delete host.object();
    QDir::setCurrent(savedCwd);
    qputenv("HOME", savedHome);
}

void LinkTest::loadFreshPlugin(TestHost &into, oaPlugInCore **out)
{
    // A plug-in file loaded once keeps its kit for the life of the process: a copy under a new name
    // is a new file to the loader, with a kit of its own.
    const QString file = path(QStringLiteral("plugins/%1/lib%2.so").arg(++copies).arg(pluginName()));
    QDir().mkpath(QFileInfo(file).absolutePath());
    ASSERT_TRUE(QFile::copy(TestHost::pluginPath(pluginName()), file));
    QString error;
    ASSERT_TRUE(into.load(file, &error)) << error.toStdString();
    *out = into.core();
    // Only the fixture's own host records the file and a handle. RTLD_NOLOAD returns the copy
    // already loaded without loading it again, and dlclose drops just that extra reference,
    // leaving the handle usable for dlsym.
    if (&into == &host) {
        loadedFile = file;
        handle = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        ::dlclose(handle); // the loader keeps it loaded
    }
}

QString LinkTest::addSampleLibrary(const QString &name)
{
    const QString libDir = path(QStringLiteral("libs/") + name);
    copyTree(testdataDir() + QStringLiteral("/aureo-mini/aureo_lib"), libDir);
    QFile defs(path(QStringLiteral("home/lib.defs")));
    defs.open(QIODevice::Append);
    defs.write(QStringLiteral("DEFINE %1 %2\n").arg(name, libDir).toUtf8());
    return libDir;
}

void LinkTest::armFault(long nth, const char *message, int kind)
{
    // The fault hook must be exported by the loaded copy; otherwise the test fails here.
    auto arm = reinterpret_cast<void (*)(long, const char *, int)>(::dlsym(handle, "oaKitArmFault"));
    ASSERT_NE(arm, nullptr);
    arm(nth, message, kind);
}

long LinkTest::kitCalls()
{
    auto count = reinterpret_cast<long (*)()>(::dlsym(handle, "oaKitCallCount"));
    // When the kit exports no call counter, -1 is returned.
    return count ? count() : -1;
}

bool LinkTest::faultPending()
{
    auto pending = reinterpret_cast<int (*)()>(::dlsym(handle, "oaKitFaultPending"));
    // A missing symbol reads as no fault pending.
    return pending && pending() != 0;
}

void LinkTest::registerEvaluator(const QString &name, Evaluate evaluate)
{
    auto install = reinterpret_cast<void (*)(const char *, Evaluate)>(::dlsym(handle, "oaKitRegisterEvaluator"));
    ASSERT_NE(install, nullptr);
    install(name.toUtf8().constData(), evaluate);
}

QString LinkTest::addFigure(const char *lib, const char *cell, const char *view, const Figure &f)
{
    using Add = const char *(*)(const char *, const char *, const char *, int, const char *, const char *, unsigned,
                                unsigned, int, int, int);
    auto add = reinterpret_cast<Add>(::dlsym(handle, "oaKitAddFigure"));
    if (!add)
        return QStringLiteral("the kit has no oaKitAddFigure");
    // A null message comes back as an empty string, and a missing symbol as a text naming it.
    const char *message = add(lib, cell, view, f.type, f.object, f.text, f.layer, f.purpose, f.x, f.y, f.size);
    return message ? QString::fromUtf8(message) : QString();
}

} // namespace linktest
