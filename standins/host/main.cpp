// plandrel-host: drives an OpenAccess plug-in from the command line the way the host would.
#include "TestHost.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtCore/QTextStream>
#include <QtGui/QPolygon>

#include <tcl.h>

#include <cstdio>

namespace {

QTextStream &out()
{
    // A single buffered stream for all output; main flushes it after a command.
    static QTextStream stream(stdout);
    return stream;
}

void printList(const QStringList &items)
{
    for (const QString &item : items)
        out() << item << '\n';
}

void printSignals(TestHost &host)
{
    for (const RecordedSignal &signal : host.log())
        out() << signal.toText() << '\n';
    // Clearing after printing means the next print shows only signals from later calls.
    host.recorder().clear();
}

// What the host would show after opening a cell: the cell, its units, the cells loaded and the
// shapes per layer.
void printSummary(TestHost &host, const QString &lib, const QString &cell, const QString &view)
{
    // The log isn't cleared first, so anything recorded before this open is counted along with it.
    host.core()->openLayout(lib, cell, view, QString());
    QMap<int, QString> layerNames;
    QMap<int, QMap<QString, int>> shapesPerLayer;
    QStringList cells;
    QString units, current;
    QStringList messages;
    // Signals are matched by name, except addPolygon and addText, which are matched by full
    // signature so only those overloads count. addBox takes its layer from argument 4 and addPath
    // from argument 1, and the shape kind is the name without "add", so addBox counts as "box".
    // Only the first setUnits is kept, while the last setCurrentCell wins.
    for (const RecordedSignal &s : host.log()) {
        const QString name = QString::fromLatin1(s.name);
        if (name == QLatin1String("setLayerMap"))
            layerNames.insert(s.args.value(0).toInt(), s.args.value(1).toString());
        else if (name == QLatin1String("addCell"))
            cells << s.args.value(0).toString();
        else if (name == QLatin1String("setUnits") && units.isEmpty())
            units = QStringLiteral("%1 user units and %2 m per database unit")
                        .arg(s.args.value(0).toDouble())
                        .arg(s.args.value(1).toDouble());
        else if (name == QLatin1String("setCurrentCell"))
            current = s.args.value(0).toString();
        else if (name == QLatin1String("reportError"))
            messages << QStringLiteral("level %1: %2 %3").arg(s.args.value(1).toString(), s.args.value(0).toString(),
                                                                s.args.value(2).toString());
        else if (name == QLatin1String("addBox") || name == QLatin1String("addPath"))
            ++shapesPerLayer[s.args.value(name == QLatin1String("addBox") ? 4 : 1).toInt()][name.mid(3).toLower()];
        else if (s.signature == "addPolygon(QPolygon,int,int)")
            ++shapesPerLayer[s.args.value(1).toInt()][QStringLiteral("polygon")];
        else if (s.signature == "addText(QString,QPoint,int,int,int,int,QString)")
            ++shapesPerLayer[s.args.value(3).toInt()][QStringLiteral("text")];
    }
    // Without any setCurrentCell, the cell line reads "(not loaded)".
    out() << "cell:    " << (current.isEmpty() ? QStringLiteral("(not loaded)") : current) << " (" << lib << '/'
          << cell << '/' << view << ")\n";
    out() << "units:   " << units << '\n';
    out() << "cells:   " << cells.size() << " streamed (" << cells.join(QStringLiteral(", ")) << ")\n";
    out() << "shapes per layer:\n";
    // QMap keeps layers in ascending order and shape kinds in alphabetical order; a layer with no
    // setLayerMap name shows "?".
    for (auto it = shapesPerLayer.cbegin(); it != shapesPerLayer.cend(); ++it) {
        QStringList counts;
        for (auto c = it.value().cbegin(); c != it.value().cend(); ++c)
            counts << QStringLiteral("%1 %2").arg(c.value()).arg(c.key());
        out() << "  " << it.key() << ' ' << layerNames.value(it.key(), QStringLiteral("?")) << ": "
              << counts.join(QStringLiteral(", ")) << '\n';
    }
    for (const QString &m : messages)
        out() << m << '\n';
    host.recorder().clear();
}

struct Command
{
    const char *name;
    // The exact number of words that must follow the command name; main refuses any other count.
    int argumentCount;
    const char *usage;
    // Receives the words after the command name, already checked against argumentCount.
    void (*run)(TestHost &, const QStringList &);
};

// Searched in order by name, and the first match runs; every usage string also goes into the help
// text.
const Command kCommands[] = {
    {"info", 0, "info", [](TestHost &h, const QStringList &) { out() << h.core()->getInfo(); }},
    {"libdefs", 0, "libdefs", [](TestHost &h, const QStringList &) { out() << h.core()->getLibDefsFile() << '\n'; }},
    {"libs", 0, "libs", [](TestHost &h, const QStringList &) { printList(h.core()->getLibraries()); }},
    {"libpath", 1, "libpath LIB", [](TestHost &h, const QStringList &a) { out() << h.core()->getLibraryPath(a[0]) << '\n'; }},
    {"cells", 1, "cells LIB", [](TestHost &h, const QStringList &a) { printList(h.core()->getCells(a[0])); }},
    {"views", 2, "views LIB CELL", [](TestHost &h, const QStringList &a) { printList(h.core()->getViews(a[0], a[1])); }},
    {"viewtype", 3, "viewtype LIB CELL VIEW",
     [](TestHost &h, const QStringList &a) { out() << h.core()->getViewType(a[0], a[1], a[2]) << '\n'; }},
    {"components", 1, "components LIB",
     [](TestHost &h, const QStringList &a) { printList(h.core()->getComponents(a[0], QString())); }},
    {"register", 1, "register DIR",
     [](TestHost &h, const QStringList &a) {
         // An empty error text means the registration succeeded, and is printed as "ok".
         const QString error = h.core()->registerLibrary(a[0]);
         out() << (error.isEmpty() ? QStringLiteral("ok") : error) << '\n';
     }},
    {"open", 3, "open LIB CELL VIEW",
     [](TestHost &h, const QStringList &a) {
         // Every signal the open emits is printed and then cleared.
         h.core()->openLayout(a[0], a[1], a[2], QString());
         printSignals(h);
     }},
    {"summary", 3, "summary LIB CELL VIEW",
     [](TestHost &h, const QStringList &a) { printSummary(h, a[0], a[1], a[2]); }},
    {"schematic", 3, "schematic LIB CELL VIEW",
     [](TestHost &h, const QStringList &a) {
         h.core()->openSchematic(a[0], a[1], a[2], QString());
         printSignals(h);
     }},
    {"tech", 1, "tech LIB",
     [](TestHost &h, const QStringList &a) {
         // The signals are printed before any error, so the output shows what was emitted up to
         // the failure.
         const QString error = h.core()->openTechnology(a[0], 256, false);
         printSignals(h);
         if (!error.isEmpty())
             out() << "error: " << error << '\n';
     }},
    {"dump", 3, "dump LIB CELL VIEW",
     [](TestHost &h, const QStringList &a) { out() << h.core()->dumpView(a[0], a[1], a[2]) << '\n'; }},
    {"layoutdata", 3, "layoutdata LIB CELL TEXT",
     [](TestHost &h, const QStringList &a) { h.core()->writeLayoutData(a[0], a[1], a[2]); }},
    {"component", 2, "component COMPONENT LIB",
     [](TestHost &h, const QStringList &a) {
         h.core()->loadComponent(a[0], a[1]);
         printSignals(h);
     }},
    {"netlist", 3, "netlist LIB CELL VIEW",
     [](TestHost &h, const QStringList &a) {
         h.core()->loadNetlist(a[0], a[1], a[2]);
         printSignals(h);
     }},
    {"savesketch", 5, "savesketch LIB CELL MASTER TERM1 TERM2",
     [](TestHost &h, const QStringList &a) {
         // A small sheet as the host saves one: two nets with pins and wires, a label, the master's
         // symbol placed with its two terminals on them, a property of the placement and of the sheet.
         oaPlugInCore *c = h.core();
         // A two-point polyline, used for each wire segment.
         const auto line = [](int x1, int y1, int x2, int y2) { return QPolygon(QList<QPoint>{{x1, y1}, {x2, y2}}); };
         // The sheet is written between saveSchematic and saveClose. Nets 1 and 2 are declared
         // before the wires, pins, label and connections that refer to them by number.
         c->saveSchematic(a[0], a[1], QStringLiteral("schematic"));
         c->saveNet(1, QStringLiteral("in"), 1);
         c->saveNet(2, QStringLiteral("out"), 1);
         c->saveWire(line(-200, 0, -40, 0), 1);
         c->saveWire(line(40, 0, 200, 0), 2);
         c->savePinInstance(1, QPoint(-200, 0), false, QStringLiteral("analogIn"), QStringLiteral("pinLeft"));
         c->savePinInstance(2, QPoint(200, 0), false, QStringLiteral("analogOut"), QStringLiteral("pinRight"));
         c->saveWireLabel(QStringLiteral("in"), QPoint(-150, 0), QPoint(0, -12), 1, 10);
         c->saveInstance(a[0], a[2], QStringLiteral("symbol"), QStringLiteral("R0"), QPoint(0, 0), QString());
         c->saveStringProperty(QStringLiteral("note"), QStringLiteral("placed by the host"));
         // TERM1 and TERM2 from the command line tie the placed master's terminals to net 1 ("in")
         // and net 2 ("out").
         c->savePlacementConnection(1, a[3]);
         c->savePlacementConnection(2, a[4]);
         c->saveDesignStringProperty(QStringLiteral("author"), QStringLiteral("plandrel-host"));
         c->saveClose();
         printSignals(h);
     }},
    {"tcl", 1, "tcl SCRIPT",
     [](TestHost &h, const QStringList &a) {
         // The host hands its interpreter to the plug-in once, before the first script.
         h.core()->initTcl(h.tcl());
         // The return code is printed together with the interpreter's result text, e.g. a line
         // starting "0" for TCL_OK.
         const int code = h.core()->evalTcl(h.tcl(), a[0]);
         out() << code << ' ' << QString::fromUtf8(Tcl_GetStringResult(h.tcl())) << '\n';
     }},
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loads an OpenAccess plug-in as the host would and drives it."));
    parser.addHelpOption();
    QCommandLineOption pluginOption(QStringLiteral("plugin"), QStringLiteral("Plug-in file to load."),
                                    QStringLiteral("file"), TestHost::pluginPath(QStringLiteral("oanative")));
    QCommandLineOption verboseOption(QStringLiteral("verbose"), QStringLiteral("init the plug-in with tracing on."));
    parser.addOption(pluginOption);
    parser.addOption(verboseOption);
    QString usage;
    // Collects every command's usage line, for --help and for the message when no command is
    // given.
    for (const Command &c : kCommands)
        usage += QStringLiteral("  ") + QLatin1String(c.usage) + QLatin1Char('\n');
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of:\n") + usage);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: plandrel-host [--plugin FILE] [--verbose] COMMAND [ARGS]\n%s",
                     usage.toUtf8().constData());
        // Exit codes: 2 for usage errors, 1 for a plug-in that fails to load, and 0 after a
        // command runs.
        return 2;
    }
    TestHost host;
    QString error;
    // The plug-in is loaded before the command name is checked, so even an unknown command needs a
    // plug-in that loads.
    if (!host.load(parser.value(pluginOption), &error)) {
        std::fprintf(stderr, "plandrel-host: %s\n", error.toUtf8().constData());
        return 1;
    }
    // init runs once, before any command; --verbose turns its tracing on.
    host.core()->init(parser.isSet(verboseOption));
    for (const Command &c : kCommands) {
        if (args[0] != QLatin1String(c.name))
            continue;
        // args.size() - 1 counts the words after the command name. For example, "views LIB" gives
        // 1 where 2 are needed, so that command's usage is printed.
        if (args.size() - 1 != c.argumentCount) {
            std::fprintf(stderr, "usage: plandrel-host %s\n", c.usage);
            return 2;
        }
        c.run(host, args.mid(1));
        // Flushed explicitly so everything is written before main returns.
        out().flush();
        return 0;
    }
    std::fprintf(stderr, "plandrel-host: unknown command %s\n", args[0].toUtf8().constData());
    return 2;
}
