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
    fflush(stdout);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The settings store of this run only: the user's own settings are never read or written.
void useSettingsIn(const QString &folder)
{
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, folder);
    }
    QCoreApplication::setOrganizationName(QStringLiteral("quillory"));
    QCoreApplication::setApplicationName(QStringLiteral("layout"));
}

void printCasts(QObject *object)
{
    QStringList answers;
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
        const QString text = value.metaType().id() == QMetaType::QStringList
                                 ? QStringLiteral("[") + value.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']')
                                 : value.toString();
        say(QStringLiteral("  tescan/%1 = %2").arg(key, text));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    parser.process(app);

    QTemporaryDir scratch;
    useSettingsIn(parser.isSet(settingsOption) ? parser.value(settingsOption) : scratch.path());
    const int timeoutMs = qBound(1, parser.value(timeoutOption).toInt(), 600) * 1000;

    BackgroundHost host;
    QString error;
    if (!host.load(parser.value(pluginOption), &error)) {
        fprintf(stderr, "plandrel-bg-host: %s\n", qPrintable(error));
        return 1;
    }
    say(QStringLiteral("loaded %1: metadata %2, class %3").arg(parser.value(pluginOption), host.metadataIid(),
                                                               host.metadataClassName()));
    printCasts(host.object());
    say(QStringLiteral("plug-in name: ") + host.plugin()->pluginName());

    host.plugin()->setUnitScale(1e-9);
    host.activate();
    if (!host.panel()) {
        fprintf(stderr, "plandrel-bg-host: the plug-in added no panel\n");
        return 1;
    }
    say(QStringLiteral("activated: panel \"%1\" docked").arg(host.panelName));

    // The user's steps on the panel: server address, live image, connect.
    host.control<QLineEdit>("host")->setText(parser.value(hostOption));
    host.control<QSpinBox>("port")->setValue(parser.value(portOption).toInt());
    host.click("displayLive");
    say(QStringLiteral("connecting to %1:%2").arg(parser.value(hostOption), parser.value(portOption)));
    host.click("connectButton");

    QLabel *status = host.control<QLabel>("statusDisplay");
    QElapsedTimer clock;
    clock.start();
    const bool framed = waitUntil(
        [&] { return !host.image.isNull() && semsim::frameMismatch(host.image, 0).isEmpty(); }, timeoutMs);
    say(QStringLiteral("status: ") + status->text());
    if (!framed) {
        fprintf(stderr, "plandrel-bg-host: no whole frame within %d s (%s)\n", timeoutMs / 1000,
                qPrintable(host.image.isNull() ? QStringLiteral("no image") : semsim::frameMismatch(host.image, 0)));
        return 1;
    }
    say(QStringLiteral("frame received after %1 ms: %2 x %3 pixels, equal to the simulator's frame 0")
            .arg(clock.elapsed())
            .arg(host.image.width())
            .arg(host.image.height()));
    // The first placement follows the view field's first answer.
    waitUntil([&] { return host.placement.scaleX != 1; }, timeoutMs);
    const QPointF centre = host.imageCentre();
    say(QStringLiteral("placement: %1 design units per pixel, image centre (%2, %3), detectors: %4")
            .arg(host.placement.scaleX, 0, 'g', 6)
            .arg(centre.x(), 0, 'f', 0)
            .arg(centre.y(), 0, 'f', 0)
            .arg(host.control<QComboBox>("detector")->count()));

    QDir out(parser.value(outOption));
    out.mkpath(QStringLiteral("."));
    const QString imageFile = out.filePath(QStringLiteral("semview-background.png"));
    const QString panelFile = out.filePath(QStringLiteral("semview-panel.png"));
    // Laid out as the docked window would show it, without asking the platform for a window.
    host.hostWindow()->adjustSize();
    if (!host.image.save(imageFile) || !host.panel()->grab().save(panelFile)) {
        fprintf(stderr, "plandrel-bg-host: cannot write the pictures into %s\n", qPrintable(out.absolutePath()));
        return 1;
    }
    say(QStringLiteral("saved %1 and %2").arg(imageFile, panelFile));

    QStringList counts;
    for (const char *signal : {"imageUpdate", "posUpdate", "addWidget", "centerImage", "requestView"})
        counts << QStringLiteral("%1 %2").arg(QLatin1String(signal)).arg(host.count(signal));
    say(QStringLiteral("signals: ") + counts.join(QStringLiteral(", ")));

    host.destroyObject();
    say(QStringLiteral("plug-in closed; settings written:"));
    printSettings();
    return 0;
}
