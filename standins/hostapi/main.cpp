// plandrel-script-host: runs Python scripts through the scripting plug-in with the fake host table and
// prints each run's output, exit code and the host calls it made, one a line with the member behind
// its slot. With --objects every host object result is a fake object instead of null; --design adds a
// small design whose cells and elements a script can walk; --settings makes the host keep what scripts assign
// to the settings.
#include "DemoDesign.h"
#include "FakeHostApi.h"
#include "HostDriver.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        out << "usage: plandrel-script-host [--plugins DIR] [--objects] [--design] [--settings] script.py...\n";
        return 2;
    }
    QString dir;
    bool objects = false;
    bool design = false;
    bool settings = false;
    for (bool option = true; option && !args.isEmpty();) {
        if (args.size() >= 2 && args.first() == QLatin1String("--plugins")) {
            dir = args.at(1);
            args = args.mid(2);
        } else if (args.first() == QLatin1String("--objects")) {
            objects = true;
            args.removeFirst();
        } else if (args.first() == QLatin1String("--design")) {
            design = true;
            args.removeFirst();
        } else if (args.first() == QLatin1String("--settings")) {
            settings = true;
            args.removeFirst();
        } else {
            option = false;
        }
    }
    hostapi::HostDriver driver;
    QString error;
    if (!driver.load(&error, dir)) {
        out << "cannot load the scripting plug-in: " << error << "\n";
        return 2;
    }
    hostapi::FakeHostApi fake;
    fake.setAnswerObjects(objects);
    fake.setKeepSettings(settings);
    if (design)
        hostapi::installDemoDesign(fake);
    driver.script()->setHostApi(fake.table());
    int worst = 0;
    for (const QString &file : args) {
        fake.clearCalls();
        const hostapi::ScriptRun run = driver.runFile(file);
        out << "== " << file << " (exit code " << run.exitCode << ")\n" << run.output;
        if (!run.output.endsWith(QLatin1Char('\n')))
            out << "\n";
        out << "-- host calls:\n";
        for (const QString &call : fake.calls()) {
            const int slot = call.left(call.indexOf(QLatin1Char('('))).toInt();
            out << "   " << call.left(call.indexOf(QLatin1Char('('))).rightJustified(4) << " "
                << fake.slotName(slot) << call.mid(call.indexOf(QLatin1Char('('))) << "\n";
        }
        worst = qMax(worst, run.exitCode);
    }
    return worst;
}
