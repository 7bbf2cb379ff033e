// Kit failures injected at every kit call of every library, browsing, path, side-file, Tcl,
// technology, layout reading and saving, schematic, component, netlist and dump operation: nothing
// reaches the host as an exception, each operation ends in its own failure form, and no library
// access is left held.
#include "LinkFixture.h"

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <tcl.h>
#include <unistd.h>

using namespace linktest;

namespace {

// The line an operation prints for a failure with message m (empty: it prints nothing).
using FailureLine = QString (*)(const QString &m);

// The failure line of operations that print nothing when they fail.
QString silent(const QString &) { return QString(); }

// The line for an operation whose name is passed as a template argument; the name appears exactly
// as given, trailing blank included, followed by the message and a final blank and newline.
template <const char *Operation>
QString printed(const QString &m)
{
    return QStringLiteral("ERROR (%1): %2 \n").arg(QLatin1String(Operation), m);
}

// getLibraries prints two blanks after the colon, unlike the printed form.
QString librariesLine(const QString &m) { return QStringLiteral("ERROR (getLibraries):  %1 \n").arg(m); }
// The lines for exceptions from the kit, from the kit's Tcl layer, and from dumps.
QString kitLine(const QString &m) { return QStringLiteral("OpenAccess Exception: %1\n").arg(m); }
QString tclLine(const QString &m) { return QStringLiteral("oaTclException: %1\n").arg(m); }
QString dumpLine(const QString &m) { return QStringLiteral("ERROR: %1 \n").arg(m); }

// The names as the operations print them; getComponents and exist component keep a trailing blank,
// so the expected lines match character for character. They are arrays with static storage so that
// they can serve as template arguments of printed.
constexpr char kGetCells[] = "getCells", kGetViews[] = "getViews", kGetComponents[] = "getComponents ",
               kGetViewType[] = "getViewType", kExist[] = "exist component ", kRemoveCell[] = "removeCell",
               kRemoveView[] = "removeView", kRemoveData[] = "removeLayoutData", kWriteData[] = "writeLayoutData",
               kWriteCdf[] = "writeCdfData", kSaveLayout[] = "saveLayout", kSaveBox[] = "saveBox",
               kSavePath[] = "savePath", kSaveText[] = "saveText", kSaveArray[] = "saveCellrefArray",
               kSaveMultiplier[] = "saveCellrefMultiplier", kSaveVia[] = "saveVia", kSaveBoundary[] = "savePrBoundary",
               kSaveClose[] = "saveClose", kOpenSchematic[] = "openSchematic", kLoadComponent[] = "loadComponent",
               kSaveSchematic[] = "saveSchematic", kSaveNet[] = "saveNet", kSaveGlobalNet[] = "saveGlobalNet",
               kSaveWire[] = "saveWire", kSaveBus[] = "saveBus", kSaveWireDot[] = "saveWireDot",
               kSaveWireLabel[] = "saveWireLabel", kSaveNetDot[] = "saveNetDot", kSaveColorRect[] = "saveColorRect",
               kSaveColorText[] = "saveColorText", kSavePinInstance[] = "savePinInstance", kBusport[] = "busport",
               kSaveTermText[] = "saveTermText", kSaveEvalText[] = "saveEvalText", kSaveInstance[] = "saveInstance",
               kSaveVectorInstance[] = "saveVectorInstance", kSaveStringProperty[] = "saveStringProperty",
               kSaveDesignIntProperty[] = "saveDesignIntProperty", kSaveConnection[] = "savePlacementConnection",
               kSaveVectorConnection[] = "saveVectorPlacementConnection";

// One entry of the fault sweep: how to run an operation, which line it may print on failure, and
// the hooks that run around each run.
struct Operation
{
    const char *name;
    // Builds the only line the operation may print when an injected failure reaches it.
    FailureLine line;
    int kind; // 0 kit failures, 1 failures of the kit's Tcl layer
    // Runs the operation; its result as text (compared for registerLibrary).
    std::function<QString(int run)> body;
    // Runs before the counting run and before each faulted run, putting the library or an open
    // save into the state the body needs.
    std::function<void()> prepare = [] {};
    // Runs after each failure (with nothing armed), given what the operation printed.
    std::function<void(const QString &printed)> after = [](const QString &) {};
};

// The shapes of a design file as the reader finds them; -1 when it does not read.
qsizetype shapesIn(const QString &file)
{
    // Used to check that a layout on disk still holds its one box after a failed save begin.
    oa::OaDbReader reader;
    return reader.open(file) ? reader.shapes().size() : -1;
}

} // namespace

using LinkFaults = LinkTest;

TEST_P(LinkFaults, EveryKitCallOfEveryOperationMayFailWithoutTheHostSeeingAnException)
{
    // The mini sample is copied into the work tree; sample is the source from which restore copies
    // removed cells back.
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    const QString sample = testdataDir() + QStringLiteral("/aureo-mini/aureo_lib");
    // Set up without traces, then bind the kit's commands to the host interpreter before any
    // operation runs.
    core->init(false);
    Tcl_Interp *interp = host.tcl();
    core->initTcl(interp);
    // The script that the evalTclFile entry runs.
    writeFile(path(QStringLiteral("work/s.tcl")), "oa::getName [oa::LibFind mini]\n");
    const QString design = lib + QStringLiteral("/resistor/layout/layout.oa");
    // restore(cell) makes a prepare hook that copies the cell back from the sample, so each
    // faulted run of a removal starts with the cell present.
    const auto restore = [&](const char *cell) {
        return [=] { copyTree(sample + QLatin1Char('/') + QLatin1String(cell), lib + QLatin1Char('/') + QLatin1String(cell)); };
    };
    const QString m = QStringLiteral("mini");
    int closes = 0; // the saves the close operation's runs begin
    // Begins a layout save of cell w; the entries that add layout figures need one open.
    const auto startSave = [&] {
        core->saveLayout(m, QStringLiteral("w"), QStringLiteral("layout"), true, {"A", "B"}, {"B"});
    };

    // A schematic save under way: a net with a terminal, a bus net, an instance of the sample's symbol.
    const auto startSchematic = [&] {
        core->saveSchematic(m, QStringLiteral("ws"), QStringLiteral("schematic"));
        core->saveNet(1, QStringLiteral("n"), 1);
        core->saveInstance(m, QStringLiteral("resistor"), QStringLiteral("symbol"), QStringLiteral("R0"), QPoint(0, 0),
                           QString());
    };
    // A complete schematic and layout on disk: a failed begin of a save over one must leave it as it is.
    const QString kept = lib + QStringLiteral("/keep/schematic/sch.oa");
    const QString keptLayout = lib + QStringLiteral("/keep/layout/layout.oa");
    // Each run rewrites keep's view with exactly one figure, so shapesIn must find 1 after a
    // failed begin.
    const auto saveKept = [&] {
        core->saveSchematic(m, QStringLiteral("keep"), QStringLiteral("schematic"));
        core->saveColorRect(0, 0, 10, 10, QStringLiteral("red"));
        core->saveClose();
    };
    const auto saveKeptLayout = [&] {
        core->saveLayout(m, QStringLiteral("keep"), QStringLiteral("layout"), true, {"A", "B"}, {"B"});
        core->saveBox(QRect(0, 0, 10, 10), 1, 0, QStringLiteral("B"));
        core->saveClose();
    };
    // Returns an after hook that closes any save left open and, when the run printed a failure,
    // checks that the view on disk still has its one figure; file is copied into the hook because
    // the hook outlives this call.
    const auto keptUnlessBegunIn = [&](const QString &file) {
        return [&, file](const QString &printed) {
            core->saveClose();
            if (!printed.isEmpty()) {
                EXPECT_EQ(shapesIn(file), 1) << "a failed begin emptied the view on disk: " << printed.toStdString();
            }
        };
    };
    // Adapts a body with no result to the body form of an Operation, ignoring the run number and
    // answering an empty text.
    const auto step = [](std::function<void()> body) {
        return [body](int) {
            body();
            return QString();
        };
    };
    const QPolygon twoPoints(QList<QPoint>{{0, 0}, {0, 10}});

    // openTechnology, saveClose and initTcl appear twice, each time with other arguments, another
    // prepared state or another fault kind.
    const std::vector<Operation> ops = {
        {"getInfo", silent, 0, [&](int) { return core->getInfo(); }},
        {"getLibDefsFile", silent, 0, [&](int) { return core->getLibDefsFile(); }},
        {"getLibraries", librariesLine, 0, [&](int) { return core->getLibraries().join(QLatin1Char(',')); }},
        {"getLibraryPath", silent, 0, [&](int) { return core->getLibraryPath(m); }},
        {"isLibrary", silent, 0, [&](int) { return QString::number(core->isLibrary(lib)); }},
        {"registerLibrary", silent, 0,
         [&](int run) { return core->registerLibrary(path(QStringLiteral("libs/reg%1").arg(run))); }},
        {"addLibrary", silent, 0,
         [&](int run) {
             // The run number gives each added library its own name and directory, so no run meets
             // a library an earlier run added.
             return QString::number(core->addLibrary(QStringLiteral("add%1").arg(run),
                                                      path(QStringLiteral("libs/add%1").arg(run)), true));
         }},
        {"getCells", printed<kGetCells>, 0, [&](int) { return core->getCells(m).join(QLatin1Char(',')); }},
        {"getViews", printed<kGetViews>, 0,
         [&](int) { return core->getViews(m, QStringLiteral("resistor")).join(QLatin1Char(',')); }},
        {"getComponents", printed<kGetComponents>, 0,
         [&](int) { return core->getComponents(m, QString()).join(QLatin1Char(',')); }},
        {"getViewType", printed<kGetViewType>, 0,
         [&](int) { return core->getViewType(m, QStringLiteral("resistor"), QStringLiteral("layout")); }},
        {"existComponent", printed<kExist>, 0,
         [&](int) { return QString::number(core->existComponent(QStringLiteral("resistor"), m)); }},
        {"removeCell", printed<kRemoveCell>, 0,
         [&](int) {
             // Deletes cell a; restore("a") copies it back before every run.
             core->removeCell(m, QStringLiteral("a"));
             return QString();
         },
         restore("a")},
        {"removeView", printed<kRemoveView>, 0,
         [&](int) {
             core->removeView(m, QStringLiteral("bridge"), QStringLiteral("schematic"));
             return QString();
         },
         restore("bridge")},
        {"findLibraryOfPath", silent, 0,
         [&](int) {
             QString name, dir;
             // Only the found flag becomes the result; the name and directory are discarded.
             return QString::number(core->findLibraryOfPath(design, &name, &dir));
         }},
        {"writeLayoutData", printed<kWriteData>, 0,
         [&](int) {
             core->writeLayoutData(m, QStringLiteral("resistor"), QStringLiteral("layout data"));
             return QString();
         }},
        {"writeCdfData", printed<kWriteCdf>, 0,
         [&](int) {
             core->writeCdfData(m, QStringLiteral("resistor"), QStringLiteral("cdf"));
             return QString();
         }},
        {"removeLayoutData", printed<kRemoveData>, 0,
         [&](int) {
             // The prepare hook writes data first, so each run has something to remove.
             core->removeLayoutData(m, QStringLiteral("resistor"));
             return QString();
         },
         [&] { core->writeLayoutData(m, QStringLiteral("resistor"), QStringLiteral("to remove")); }},
        {"openTechnology", silent, 0, [&](int) { return core->openTechnology(m, 64, false); }},
        {"openTechnology", silent, 0, [&](int) { return core->openTechnology(lib + QStringLiteral("/tech.db"), 64, true); }},
        {"openLayout", silent, 0,
         [&](int) {
             // openLayout gives no result; its outcome is only what it prints and signals.
             core->openLayout(m, QStringLiteral("MEMSPDemo"), QStringLiteral("layout"), QString());
             return QString();
         }},
        {"loadCell", silent, 0,
         [&](int) { return core->loadCell(m, QStringLiteral("a"), QStringLiteral("layout"), lib, {}, {}); }},
        {"getPcellParameters", silent, 0,
         [&](int) {
             QStringList names, types, defaults;
             // The joined parameter names become the run's result.
             core->getPcellParameters(m, QStringLiteral("resistor"), QStringLiteral("layout"), names, types, defaults);
             return names.join(QLatin1Char(','));
         }},
        {"findInstance", silent, 0,
         [&](int) {
             // Only whether an instance was found is kept as the result.
             return QString::number(
                 core->findInstance(m, QStringLiteral("MEMSPDemo"), QStringLiteral("layout"), QStringLiteral("I0")) != nullptr);
         }},
        {"saveLayout", printed<kSaveLayout>, 0,
         step([&] { core->saveLayout(m, QStringLiteral("keep"), QStringLiteral("layout"), true, {"A", "B"}, {"B"}); }),
         saveKeptLayout, keptUnlessBegunIn(keptLayout)},
        {"saveBox", printed<kSaveBox>, 0,
         [&](int) {
             // startSave opens a layout save before each run, so the figure has a design to go
             // into.
             core->saveBox(QRect(0, 0, 10, 10), 1, 0, QStringLiteral("B"));
             return QString();
         },
         startSave},
        {"savePath", printed<kSavePath>, 0,
         [&](int) {
             core->savePath(QPolygon(QList<QPoint>{{0, 0}, {0, 10}}), 2, 1, 0, 1, QStringLiteral("B"));
             return QString();
         },
         startSave},
        {"saveText", printed<kSaveText>, 0,
         [&](int) {
             core->saveText(1, 0, QStringLiteral("B"), QPoint(1, 1), 0, QString(), 10);
             return QString();
         },
         startSave},
        {"saveCellrefArray", printed<kSaveArray>, 0,
         [&](int) {
             core->saveCellrefArray(m, QStringLiteral("a"), QStringLiteral("layout"), QPoint(0, 0), QString(),
                                    QStringLiteral("arr"), {QStringLiteral("w")}, {QStringLiteral("1")}, 10, 10, 2, 2);
             return QString();
         },
         startSave},
        {"saveCellrefMultiplier", printed<kSaveMultiplier>, 0,
         [&](int) {
             core->saveCellrefMultiplier(m, QStringLiteral("a"), QStringLiteral("layout"), QPoint(0, 0), QString(),
                                         QStringLiteral("M1"), {}, {}, {QStringLiteral("p")}, {QStringLiteral("A")});
             return QString();
         },
         startSave},
        // A definition of its own per run: each makes it and writes the technology.
        {"saveVia", printed<kSaveVia>, 0,
         [&](int run) {
             core->saveVia(m, QStringLiteral("a"), QStringLiteral("layout"), QPoint(0, 0), QString(), QStringLiteral("V"),
                           {QStringLiteral("oaType"), QStringLiteral("oaViaDefName")},
                           {QStringLiteral("oaStdVia"), QStringLiteral("M1_M2_%1").arg(run)}, {}, {});
             return QString();
         },
         startSave},
        {"savePrBoundary", printed<kSaveBoundary>, 0,
         [&](int) {
             // Three points describe the boundary.
             core->savePrBoundary(QPolygon(QList<QPoint>{{0, 0}, {10, 0}, {10, 10}}));
             return QString();
         },
         startSave},
        {"saveClose", printed<kSaveClose>, 0,
         [&](int) {
             // Closing writes the layout begun by the prepare hook, so every kit call inside that
             // write becomes a fault point.
             core->saveClose();
             return QString();
         },
         [&] {
             // With a via on a new definition, the close also saves and closes the technology.
             startSave();
             core->saveBox(QRect(0, 0, 10, 10), 1, 0, QStringLiteral("B"));
             // closes rises on every prepare, so each run adds a via definition of a new name and
             // the close always has a technology to write.
             core->saveVia(m, QStringLiteral("a"), QStringLiteral("layout"), QPoint(0, 0), QString(), QString(),
                           {QStringLiteral("oaType"), QStringLiteral("oaViaDefName")},
                           {QStringLiteral("oaStdVia"), QStringLiteral("CLOSE_%1").arg(++closes)}, {}, {});
         }},
        {"saveSchematic", printed<kSaveSchematic>, 0,
         step([&] { core->saveSchematic(m, QStringLiteral("keep"), QStringLiteral("schematic")); }), saveKept,
         keptUnlessBegunIn(kept)},
        {"saveSymbol", kitLine, 0, step([&] { core->saveSymbol(m, QStringLiteral("sym"), QStringLiteral("symbol")); }),
         [] {}, [&](const QString &) { core->saveClose(); }},
        {"saveNet", printed<kSaveNet>, 0, step([&] { core->saveNet(2, QStringLiteral("D<3>"), 2); }), startSchematic},
        {"saveGlobalNet", printed<kSaveGlobalNet>, 0, step([&] { core->saveGlobalNet(QStringLiteral("gnd!")); }),
         startSchematic},
        {"saveWire", printed<kSaveWire>, 0, step([&] { core->saveWire(twoPoints, 1); }), startSchematic},
        {"saveBus", printed<kSaveBus>, 0, step([&] { core->saveBus(twoPoints, QStringLiteral("b<0:3>")); }),
         startSchematic},
        {"saveWireDot", printed<kSaveWireDot>, 0, step([&] { core->saveWireDot(QPoint(1, 1), 1); }), startSchematic},
        {"saveWireLabel", printed<kSaveWireLabel>, 0,
         step([&] { core->saveWireLabel(QStringLiteral("n"), QPoint(1, 1), QPoint(0, 5), 1, 10); }), startSchematic},
        {"saveNetDot", printed<kSaveNetDot>, 0, step([&] { core->saveNetDot(1, QPoint(1, 1)); }), startSchematic},
        {"saveColorRect", printed<kSaveColorRect>, 0,
         step([&] { core->saveColorRect(0, 0, 5, 5, QStringLiteral("red")); }), startSchematic},
        {"saveColorText", printed<kSaveColorText>, 0,
         step([&] { core->saveColorText(QStringLiteral("t"), QPoint(), QStringLiteral("red"), 90, 10); }),
         startSchematic},
        {"savePinInstance", printed<kSavePinInstance>, 0,
         step([&] { core->savePinInstance(1, QPoint(), false, QStringLiteral("analogIn"), QStringLiteral("l")); }),
         startSchematic},
        {"busport", printed<kBusport>, 0,
         step([&] { core->busport(QStringLiteral("d<0:3>"), QPoint(), false, QString(), QString()); }),
         startSchematic},
        {"saveTermText", printed<kSaveTermText>, 0,
         step([&] { core->saveTermText(QStringLiteral("T"), QPoint(), QStringLiteral("power")); }), startSchematic},
        {"saveEvalText", printed<kSaveEvalText>, 0,
         step([&] { core->saveEvalText(QStringLiteral("@(1;2;3;R0;0;red)w=$w\nplain"), QPoint(), {}); }),
         startSchematic},
        {"saveInstance", printed<kSaveInstance>, 0,
         step([&] {
             // A second, rotated instance of the symbol that startSchematic places.
             core->saveInstance(m, QStringLiteral("resistor"), QStringLiteral("symbol"), QStringLiteral("R1"),
                                QPoint(5, 0), QStringLiteral("R90"));
         }),
         startSchematic},
        {"saveVectorInstance", printed<kSaveVectorInstance>, 0,
         step([&] {
             core->saveVectorInstance(m, QStringLiteral("resistor"), QStringLiteral("symbol"), QStringLiteral("V"),
                                      QPoint(5, 0), QString(), 0, 3);
         }),
         startSchematic},
        {"saveStringProperty", printed<kSaveStringProperty>, 0,
         step([&] { core->saveStringProperty(QStringLiteral("r"), QStringLiteral("1k")); }), startSchematic},
        {"saveDesignIntProperty", printed<kSaveDesignIntProperty>, 0,
         step([&] { core->saveDesignIntProperty(QStringLiteral("rev"), 1); }), startSchematic},
        {"savePlacementConnection", printed<kSaveConnection>, 0,
         step([&] { core->savePlacementConnection(1, QStringLiteral("PLUS")); }), startSchematic},
        {"saveVectorPlacementConnection", printed<kSaveVectorConnection>, 0,
         step([&] { core->saveVectorPlacementConnection(QStringLiteral("P<0:1>"), QStringLiteral("n<0:1>")); }),
         startSchematic},
        {"saveClose", printed<kSaveClose>, 0, step([&] { core->saveClose(); }),
         [&] {
             // The schematic being closed holds a net, an instance and a wire, so the close writes
             // each kind.
             startSchematic();
             core->saveWire(twoPoints, 1);
         }},
        {"openSchematic", printed<kOpenSchematic>, 0,
         [&](int) {
             // Each run opens once with no directory and once with the library directory.
             core->openSchematic(m, QStringLiteral("resistor"), QStringLiteral("schematic"), QString());
             core->openSchematic(m, QStringLiteral("resistor"), QStringLiteral("symbol"), lib);
             return QString();
         }},
        {"loadComponent", printed<kLoadComponent>, 0,
         [&](int) {
             core->loadComponent(QStringLiteral("resistor"), m);
             return QString();
         }},
        {"loadNetlist", kitLine, 0,
         [&](int) {
             core->loadNetlist(m, QStringLiteral("resistor"), QStringLiteral("schematic"));
             return QString();
         }},
        {"dumpView", dumpLine, 0,
         [&](int) { return core->dumpView(m, QStringLiteral("resistor"), QStringLiteral("schematic")); }},
        {"initTcl", kitLine, 0,
         [&](int) {
             // The same call appears twice: this entry fails kit calls, the next fails the Tcl
             // layer (kind 1), and each has its own printed line.
             core->initTcl(interp);
             return QString();
         }},
        {"initTcl", tclLine, 1,
         [&](int) {
             core->initTcl(interp);
             return QString();
         }},
        {"evalTcl", silent, 0,
         [&](int) { return QString::number(core->evalTcl(interp, QStringLiteral("oa::getName [oa::LibFind mini]"))); }},
        {"evalTclFile", silent, 0,
         [&](int) { return QString::number(core->evalTclFile(interp, path(QStringLiteral("work/s.tcl")))); }},
    };

    // run numbers every body call, the counting runs included, so each call gets a fresh number;
    // fired counts the faulted runs in which the armed failure was reached.
    int run = 0, fired = 0;
    for (const Operation &op : ops) {
        op.prepare();
        // The counting run, with nothing armed, measures how many kit calls the operation makes;
        // each later run fails one of them.
        const long before = kitCalls();
        capturedOutput([&] { op.body(++run); });
        const long calls = kitCalls() - before;
        // An operation that makes no kit call would leave its entry testing nothing.
        EXPECT_GT(calls, 0) << op.name;
        for (long n = 1; n <= calls; ++n) {
            op.prepare();
            const QString message = QStringLiteral("injected %1 #%2").arg(QLatin1String(op.name)).arg(n);
            // Arms a failure at the nth kit call with a message naming the operation and the call,
            // so the printed line can be compared exactly.
            armFault(n, message.toUtf8().constData(), op.kind);
            QString result;
            bool escaped = false;
            const QString out = capturedOutput([&] {
                try {
                    result = op.body(++run);
                } catch (...) {
                    escaped = true;
                }
            });
            // A failure still pending means that this run made fewer than n kit calls; such runs
            // are checked only for escaped exceptions.
            const bool didFire = !faultPending();
            // Disarm before the after hook so that its clean-up calls are not failed.
            armFault(0, "", 0);
            op.after(out);
            EXPECT_FALSE(escaped) << op.name << " call " << n;
            if (!didFire)
                continue;
            ++fired;
            // Failures inside a step the operation guards on its own (a referenced list, the release
            // of an access) are swallowed there; every other one ends the operation in its form.
            const QString expected = op.line(message);
            // The output must be either nothing or exactly the one line in the operation's form; a
            // partial or doubled line fails.
            EXPECT_TRUE(out.isEmpty() || out == expected)
                << op.name << " call " << n << ": " << out.toStdString() << " instead of " << expected.toStdString();
            // registerLibrary returns its error as text: either nothing or the injected message
            // itself.
            if (QLatin1String(op.name) == QLatin1String("registerLibrary")) {
                EXPECT_TRUE(result.isEmpty() || result == message) << result.toStdString();
            }
            // A failure must not leave the library locked.
            EXPECT_TRUE(libraryUnlocked(lib)) << op.name << " left the library locked after call " << n;
        }
    }
    // Across the whole sweep more than 100 injected failures must actually fire, so a sweep that
    // runs but reaches no fault point does not pass.
    EXPECT_GT(fired, 100);
}

TEST_P(LinkFaults, AFailedSetUpIsPrintedAndTriedAgain)
{
    // Fails the second kit call of set-up.
    armFault(2, "lists unreadable");
    // The expected release text is chosen by the build's release value; the failure line follows
    // "open libs" with no newline between them.
    EXPECT_EQ(capturedOutput([&] { core->init(true); }),
              QStringLiteral("init oa! (release %1)\nopen libsERROR (init): lists unreadable \n")
                  .arg(release() == 2262 ? QStringLiteral("6 . 684")
                       : release() == 2260 ? QStringLiteral("6 . 607")
                                           : QStringLiteral("4 . 39")));
    // The set-up was not finished: the next init does it from the start.
    const QString again = capturedOutput([&] { core->init(true); });
    // The retry prints from the start and ends with the done line.
    EXPECT_TRUE(again.startsWith(QStringLiteral("init oa!"))) << again.toStdString();
    EXPECT_TRUE(again.endsWith(QStringLiteral("oa init plugin done\n")));

    TestHost second;
    // A second plug-in loaded into its own host and never set up.
    oaPlugInCore *fresh = nullptr;
    loadFreshPlugin(second, &fresh);
    // Before any set-up, operations that rely on an earlier one answer as failures.
    EXPECT_EQ(fresh->getLibraryPath(QStringLiteral("mini")), QString());
    EXPECT_FALSE(fresh->isLibrary(path(QStringLiteral("home"))));
    // existComponent prints a failure saying that the design set-up has not been done.
    EXPECT_EQ(capturedOutput([&] { EXPECT_FALSE(fresh->existComponent(QStringLiteral("x"), QStringLiteral("y"))); }),
              QStringLiteral("ERROR (exist component ): the kit is not set up: oaDesignInit has not been called \n"));
    // The test deletes the second host's plug-in object itself.
    delete second.object();
}

TEST_P(LinkFaults, AnAccessHeldByAnotherSessionBlocksRemoval)
{
    const QString lib = addSampleLibrary(QStringLiteral("mini"));
    core->init(false);
    // Another session holds read access (as a failed operation that kept its access would).
    const int fd = ::open(QFile::encodeName(lib + QStringLiteral("/.oalib")).constData(), O_RDONLY);
    // The lock must be granted at once, or the test cannot set up its premise.
    ASSERT_EQ(::flock(fd, LOCK_SH | LOCK_NB), 0);
    const QString out = capturedOutput([&] { core->removeCell(QStringLiteral("mini"), QStringLiteral("a")); });
    // The removal prints a write-access failure and leaves the cell directory in place.
    EXPECT_EQ(out, QStringLiteral("ERROR (removeCell): cannot delete cell a: no write access to library mini \n"));
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/a")));
    ::close(fd);
    // Once the lock is released, the same removal succeeds.
    core->removeCell(QStringLiteral("mini"), QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/a")));
}

// Runs the suite once for each entry of kOneRelease, named by releaseName.
INSTANTIATE_TEST_SUITE_P(Build, LinkFaults, ::testing::ValuesIn(kOneRelease), releaseName);
