// plandrel-bg-host: drives the semview plug-in the way the layout editor would, against a microscope
// server (the simulator in demos): load, activate, connect, receive a frame, save the pictures.
#include "BackgroundHost.h"
#include "EventWait.h"
#include "TestPattern.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QWidget>

#include <cstdio>

namespace {

void say(const QString &line)
{
    printf("%s\n", qPrintable(line));
    // Flushed after every line so progress shows at once when stdout is a pipe, and lines keep
    // their order next to the messages fail writes to stderr.
    fflush(stdout);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The settings store of this run only: the user's own settings are never read or written.
void useSettingsIn(const QString &folder)
{
    // Every format and scope is redirected to the same folder, so no QSettings opened during the
    // run reaches outside it, whether native or INI, user or system.
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder);
    }
    // These names select the store that a default-constructed QSettings opens, and printSettings
    // reads that same store.
    QCoreApplication::setOrganizationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("layout"));
}

void printCasts(QObject *object)
{
    QStringList answers;
    // qt_metacast answers by class name or interface identifier, so each entry reports whether the
    // object claims that name; both interface versions are probed.
    for (const char *name : {"backgroundSEM", "backgroundPlugIn", "com.quillory.Plandrel.backgroundPlugIn/1.1",
                             "com.quillory.Plandrel.backgroundPlugIn/1.0"})
        answers << QStringLiteral("%1 %2").arg(QLatin1String(name), yesNo(object->qt_metacast(name) != nullptr));
    say(QStringLiteral("cast by name: ") + answers.join(QStringLiteral(", ")));
}

void printSettings()
{
    QSettings store;
    store.beginGroup(QStringLiteral("tescan"));
    for (const QString &key : store.childKeys()) {
        const QVariant value = store.value(key);
        // String lists are shown bracketed with their items; every other value uses QVariant's own
        // text conversion.
        const QString text = value.metaType().id() == QMetaType::QStringList
                                 ? QStringLiteral("[") + value.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']')
                                 : value.toString();
        say(QStringLiteral("  tescan/%1 = %2").arg(key, text));
    }
}

// What the command line asks for.
struct RunOptions
{
    QString pluginFile;
    QString serverHost;
    QString serverPort;
    QString outDir;
    QString settingsDir; // empty: a temporary one
    // In milliseconds; parseOptions fills it from whole seconds.
    int timeoutMs = 20000;
};

RunOptions parseOptions(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads the semview plug-in like the layout editor, connects it to a microscope server, waits for one "
        "frame and saves the background image and the control panel as PNG files."));
    parser.addHelpOption();
    const QCommandLineOption pluginOption(QStringLiteral("plugin"), QStringLiteral("Plug-in file."), QStringLiteral("FILE"),
                                          QStringLiteral(PLANDREL_DEFAULT_PLUGIN_DIR "/libsemview.so"));
    const QCommandLineOption hostOption(QStringLiteral("host"), QStringLiteral("Server host (default 127.0.0.1)."),
                                        QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Server command port (default 8300)."),
                                        QStringLiteral("PORT"), QStringLiteral("8300"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures (default .)."),
                                       QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("Settings folder (default: a temporary one)."),
                                            QStringLiteral("DIR"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"), QStringLiteral("Seconds to wait for a frame (default 20)."),
                                           QStringLiteral("S"), QStringLiteral("20"));
    parser.addOptions({pluginOption, hostOption, portOption, outOption, settingsOption, timeoutOption});
    // process itself ends the program on --help or on an unknown option.
    parser.process(app);

    RunOptions options;
    options.pluginFile = parser.value(pluginOption);
    options.serverHost = parser.value(hostOption);
    options.serverPort = parser.value(portOption);
    options.outDir = parser.value(outOption);
    options.settingsDir = parser.value(settingsOption);
    // A value that isn't a number gives toInt 0, which qBound raises to 1, so the timeout is
    // always 1 to 600 seconds. For example, --timeout 0 gives 1000 ms and --timeout 900 gives
    // 600000 ms.
    options.timeoutMs = qBound(1, parser.value(timeoutOption).toInt(), 600) * 1000;
    return options;
}

// Returns false so a step can write return fail(...) and stop with its reason on stderr.
bool fail(const QString &reason)
{
    fprintf(stderr, "plandrel-bg-host: %s\n", qPrintable(reason));
    return false;
}

// Loads the plug-in, activates it and checks that it docked its panel.
bool loadAndActivate(BackgroundHost &host, const QString &pluginFile)
{
    QString error;
    if (!host.load(pluginFile, &error))
        return fail(error);
    say(QStringLiteral("loaded %1: metadata %2, class %3").arg(pluginFile, host.metadataIid(), host.metadataClassName()));
    printCasts(host.object());
    say(QStringLiteral("plug-in name: ") + host.plugin()->pluginName());

    host.plugin()->setUnitScale(1e-9);
    host.activate();
    // A null panel after activate means the plug-in docked nothing, and the run stops here.
    if (!host.panel())
        return fail(QStringLiteral("the plug-in added no panel"));
    say(QStringLiteral("activated: panel \"%1\" docked").arg(host.panelName));
    return true;
}

// The user's steps on the panel (server address, live image, connect), then the wait for the
// simulator's first whole frame and the placement that follows the view field's first answer.
bool connectAndReceiveFrame(BackgroundHost &host, const RunOptions &options)
{
    // Controls are looked up by object name. Host, port and the live-image choice are set before
    // the connect click, in the order a user would follow on the panel.
    host.control<QLineEdit>("host")->setText(options.serverHost);
    // A port that isn't a number becomes 0 through toInt.
    host.control<QSpinBox>("port")->setValue(options.serverPort.toInt());
    host.click("displayLive");
    say(QStringLiteral("connecting to %1:%2").arg(options.serverHost, options.serverPort));
    host.click("connectButton");

    QLabel *status = host.control<QLabel>("statusDisplay");
    QElapsedTimer clock;
    clock.start();
    // The frame counts only when the image is non-null and frameMismatch returns an empty text,
    // meaning no difference from the simulator's frame 0. An image that has only partly arrived
    // keeps the wait going.
    const bool framed = waitUntil(
        [&] { return !host.image.isNull() && semsim::frameMismatch(host.image, 0).isEmpty(); }, options.timeoutMs);
    say(QStringLiteral("status: ") + status->text());
    // On timeout the reason is either the mismatch text or "no image", and the limit is shown in
    // seconds, e.g. 20000 ms is reported as 20 s.
    if (!framed)
        return fail(QStringLiteral("no whole frame within %1 s (%2)")
                        .arg(options.timeoutMs / 1000)
                        .arg(host.image.isNull() ? QStringLiteral("no image") : semsim::frameMismatch(host.image, 0)));
    say(QStringLiteral("frame received after %1 ms: %2 x %3 pixels, equal to the simulator's frame 0")
            .arg(clock.elapsed())
            .arg(host.image.width())
            .arg(host.image.height()));
    // This is a second wait with the same limit, for scaleX to leave 1. Its result is ignored, so
    // the placement printed next may still have scaleX 1.
    waitUntil([&] { return host.placement.scaleX != 1; }, options.timeoutMs);
    const QPointF centre = host.imageCentre();
    say(QStringLiteral("placement: %1 design units per pixel, image centre (%2, %3), detectors: %4")
            .arg(host.placement.scaleX, 0, 'g', 6)
            .arg(centre.x(), 0, 'f', 0)
            .arg(centre.y(), 0, 'f', 0)
            .arg(host.control<QComboBox>("detector")->count()));
    return true;
}

bool savePictures(BackgroundHost &host, const QString &outDir)
{
    QDir out(outDir);
    // mkpath creates the folder and any missing parents; a folder that already exists is accepted.
    out.mkpath(QStringLiteral("."));
    const QString imageFile = out.filePath(QStringLiteral("semview-background.png"));
    const QString panelFile = out.filePath(QStringLiteral("semview-panel.png"));
    // Laid out as the docked window would show it, without asking the platform for a window.
    host.hostWindow()->adjustSize();
    // The background image and a grab of the panel are written as PNG, the format taken from the
    // suffix. If either write fails, the run stops.
    if (!host.image.save(imageFile) || !host.panel()->grab().save(panelFile))
        return fail(QStringLiteral("cannot write the pictures into %1").arg(out.absolutePath()));
    say(QStringLiteral("saved %1 and %2").arg(imageFile, panelFile));
    return true;
}

void printSignalCounts(const BackgroundHost &host)
{
    QStringList counts;
    // One count per signal name, taken from the host's records of the plug-in's emissions.
    for (const char *signal : {"imageUpdate", "posUpdate", "addWidget", "centerImage", "requestView"})
        counts << QStringLiteral("%1 %2").arg(QLatin1String(signal)).arg(host.count(signal));
    say(QStringLiteral("signals: ") + counts.join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const RunOptions options = parseOptions(app);
    // Created even when --settings is given. It is removed when main returns, so a temporary
    // settings store vanishes with the run.
    QTemporaryDir scratch;
    // Must run before the plug-in is loaded, so every QSettings opened afterwards already uses the
    // redirected paths.
    useSettingsIn(options.settingsDir.isEmpty() ? scratch.path() : options.settingsDir);

    BackgroundHost host;
    // The steps short-circuit: each runs only if the one before succeeded, and any failure exits
    // with 1 after fail has printed its reason.
    if (!loadAndActivate(host, options.pluginFile) || !connectAndReceiveFrame(host, options)
        || !savePictures(host, options.outDir))
        return 1;
    printSignalCounts(host);

    // The plug-in object is destroyed before the settings are listed, so anything written while it
    // closes is included.
    host.destroyObject();
    say(QStringLiteral("plug-in closed; settings written:"));
    printSettings();
    return 0;
}
