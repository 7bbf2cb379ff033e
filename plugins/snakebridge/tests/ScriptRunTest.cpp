// Script runs through the test host: output and exit codes, SystemExit, errors and tracebacks, missing
// files, notifications, stream restore, the host's standard input, shared __main__, syntax check, C
// extensions, site hook.
#include "HostInputPipe.h"
#include "PluginFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ScriptCase
{
    const char *name;
    const char *source;
    int exitCode;
    const char *output;
};

const ScriptCase scriptCases[] = {
    {"stdout then stderr", "import sys\nprint('a')\nprint('b', file=sys.stderr)\n", 0, "a\nb\n"},
    {"empty script", "", 0, ""},
    {"exit without argument", "import sys\nprint('x')\nsys.exit()\n", 0, "x\n"},
    {"exit 3", "import sys\nprint('before')\nsys.exit(3)\nprint('after')\n", 3, "before\n"},
    {"exit -2", "import sys\nsys.exit(-2)\n", -2, ""},
    // A value that is no int is printed to stderr with a line break, as Python itself does.
    {"exit with text", "import sys\nprint('x')\nsys.exit('fatal text')\n", 1, "x\nfatal text\n"},
    {"exit with a list", "import sys\nsys.exit([1, 2])\n", 1, "[1, 2]\n"},
    {"exit with float", "import sys\nsys.exit(2.5)\n", 1, "2.5\n"},
    {"exit out of range", "import sys\nsys.exit(2**40)\n", 1, ""},
    {"exit None", "raise SystemExit(None)\n", 0, ""},
    {"exit True", "import sys\nsys.exit(True)\n", 1, ""},
    {"SystemExit subclass", "class Done(SystemExit):\n    pass\nraise Done(4)\n", 4, ""},
    {"code through __index__",
     "class N:\n    def __index__(self):\n        return 7\nraise SystemExit(N())\n", 7, ""},
    {"uncaught error", "print('x')\nvalue = 1\nraise ValueError('boom')\n", 1,
     "x\n\nValueError: boom\n\nAt:\n  $FILE(3): <module>\n"},
    {"error in a function",
     "def f():\n    raise KeyError('k')\n\nf()\n", 1,
     "\nKeyError: 'k'\n\nAt:\n  $FILE(2): f\n  $FILE(4): <module>\n"},
    {"text that is no UTF-8", "print('\\udc80')\n", 0, "\\udc80\n"},
};

} // namespace

class ScriptRunTest : public PluginTest
{
};

// Each case gets a fresh script file, and SCOPED_TRACE tags any failure with the case name. Every
// run must be answered, including those that end in an error or a non-zero exit.
TEST_F(ScriptRunTest, ScriptsGiveTheirOutputAndExitCode)
{
    for (const ScriptCase &c : scriptCases) {
        SCOPED_TRACE(c.name);
        const QString file = driver()->writeScript(QString::fromUtf8(c.source));
        const hostapi::ScriptRun r = driver()->runFile(file);
        EXPECT_TRUE(r.answered);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.output, QString::fromUtf8(c.output).replace(QStringLiteral("$FILE"), file));
    }
}

TEST_F(ScriptRunTest, SyntaxErrorNamesTheFileAndItsTrueLine)
{
    const QString file = driver()->writeScript(QStringLiteral("print('fine')\nx = (\n"));
    const hostapi::ScriptRun r = driver()->runFile(file);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("\nSyntaxError: "))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QFileInfo(file).fileName())) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("line 2"))) << r.output.toStdString();
}

// A path that cannot be read still gets an answer, with exit code 1 and a message that names the
// path. It also gets the same surrounding host calls as a real run.
TEST_F(ScriptRunTest, MissingFileIsAFailureWithAMessage)
{
    const QString missing = driver()->scratchDir() + QStringLiteral("/no-such-script.py");
    const hostapi::ScriptRun r = driver()->runFile(missing, 1, 2, 3);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("Cannot read script file \"") + missing)) << r.output.toStdString();
    // The three numbers given to runFile come back unchanged as "0(1,2,3)". No script call appears
    // between that record and "1()", because no script ran.
    EXPECT_EQ(fake->calls(), QStringList({QStringLiteral("2(\"%1\")").arg(missing), QStringLiteral("0(1,2,3)"),
                                          QStringLiteral("1()"), QStringLiteral("3()")}));
}

// A directory fails the same way as a missing file, rather than being opened as a script.
TEST_F(ScriptRunTest, DirectoryIsNoScript)
{
    const hostapi::ScriptRun r = driver()->runFile(driver()->scratchDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.startsWith(QStringLiteral("Cannot read script file"))) << r.output.toStdString();
}

// The calls are cleared after the script is written, so only the run's own records are compared.
// 0x7fffffffffff must come back as 140737488355327, which shows the third number is not cut to 32
// bits. The script's own host call "4()" falls between the opening records and "1()".
TEST_F(ScriptRunTest, NotificationsSurroundTheRunInTheirOrder)
{
    const QString file = driver()->writeScript(QStringLiteral("import PlandrelPy\nPlandrelPy.project.currentLayout()\n"));
    fake->clearCalls();
    const hostapi::ScriptRun r = driver()->runFile(file, 11, -22, 0x7fffffffffffLL);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_EQ(fake->calls(), QStringList({QStringLiteral("2(\"%1\")").arg(file),
                                          QStringLiteral("0(11,-22,140737488355327)"), QStringLiteral("4()"),
                                          QStringLiteral("1()"), QStringLiteral("3()")}));
}

TEST_F(ScriptRunTest, NullOutputPointersAreSkipped)
{
    const QString file = driver()->writeScript(QStringLiteral("print('x')\n"));
    // Both pointer arguments are null here; the run must still succeed without writing through
    // either of them.
    EXPECT_TRUE(driver()->script()->runScriptFile(file, nullptr, 0, 0, 0, nullptr));
}

TEST_F(ScriptRunTest, WithoutHostTableScriptsRunAndMembersRaise)
{
    // With the table set to null, P.point(1, 2) still works without the host and prints "(1,2)". A
    // member that needs the host raises RuntimeError naming host function 4, and the fake records
    // no call at all.
    driver()->script()->setHostApi(nullptr);
    fake->clearCalls();
    const hostapi::ScriptRun r = run(QStringLiteral(
        "import PlandrelPy as P\n"
        "print(P.point(1, 2))\n"
        "try:\n"
        "    P.project.currentLayout()\n"
        "except RuntimeError as e:\n"
        "    print('RuntimeError', e)\n"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, QStringLiteral("(1,2)\nRuntimeError no host function table has been handed over "
                                       "(host function 4)\n"));
    EXPECT_TRUE(fake->calls().isEmpty());
}

TEST_F(ScriptRunTest, AnEmptySlotRaisesInsteadOfCrashing)
{
    // Emptying slot 1145 makes lastReportText raise a RuntimeError that names the slot. The script
    // catches it and then goes on to build a doubleList.
    fake->clearSlot(1145);
    const hostapi::ScriptRun r = run(QStringLiteral(
        "import PlandrelPy as P\n"
        "try:\n"
        "    P.project.lastReportText()\n"
        "except RuntimeError as e:\n"
        "    print(e)\n"
        "d = P.doubleList()\n"));
    EXPECT_EQ(r.output, QStringLiteral("the host function table has no function in slot 1145\n"));
    fake->clearSlot(344); // a handle made while its deleter slot is empty never frees
    fake->clearCalls();
    // The empty output shows that deleting the handle raises nothing. The single call to slot 343
    // is the construction, and no free follows it.
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\nd = P.doubleList()\ndel d\n")), QString());
    EXPECT_EQ(fake->count(343), 1);
}

TEST_F(ScriptRunTest, OnlyTheScriptsOwnThreadCallsTheHostAndOnlyWhileItRuns)
{
    // The ask inside thread t runs while the script runs but off its thread, so it is refused.
    // Only the main thread's length() reaches the host and returns 5.0. The daemon thread late
    // waits on gate until the next run sets it.
    fake->setResult(HostApiSlot::PointLength, 5.0);
    fake->clearCalls();
    const QString out = py(QStringLiteral(
        "import PlandrelPy as P, threading\n"
        "def ask():\n"
        "    try:\n"
        "        P.point(3, 4).length(); print('called')\n"
        "    except RuntimeError as e:\n"
        "        print(str(e).split(' (')[0])\n"
        "t = threading.Thread(target=ask); t.start(); t.join()\n"
        "print(P.point(3, 4).length())\n"
        "# a thread left running after the run asks again\n"
        "import time\n"
        "gate = threading.Event()\n"
        "def later():\n"
        "    gate.wait(); ask()\n"
        "late = threading.Thread(target=later, daemon=True); late.start()\n"));
    EXPECT_EQ(out, QStringLiteral("the host can be called only from the script's own thread while it runs\n5.0\n"));
    // Between runs the late thread asks: refused there (its output goes nowhere); the host sees one call.
    const QString after = py(QStringLiteral("gate.set(); late.join(); print('joined')\n"));
    EXPECT_EQ(after, QStringLiteral("the host can be called only from the script's own thread while it runs\njoined\n"));
    // Neither refused ask may reach the host: exactly one record matches "10(" across both runs.
    EXPECT_EQ(fake->calls().filter(QStringLiteral("10(")).size(), 1) << fake->calls().join(' ').toStdString();
}

TEST_F(ScriptRunTest, AListArgumentIsTakenByItsItemsNotByTheLengthItClaims)
{
    // The object claims 2**33 items, but its first __getitem__ raises IndexError. The test accepts
    // either printed line and requires only that the run ends normally with exit code 0.
    const hostapi::ScriptRun r = run(QStringLiteral(
        "import PlandrelPy as P\n"
        "class Claims:\n"
        "    def __len__(self): return 2**33\n"
        "    def __getitem__(self, i): raise IndexError\n"
        "try:\n"
        "    P.setup.macroPath = Claims(); print('taken')\n"
        "except Exception as e:\n"
        "    print(type(e).__name__)\n"));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

TEST_F(ScriptRunTest, StreamsAreRestoredWhateverTheScriptDid)
{
    // The first run points all three streams at PROBE and then dies with an error. The second run
    // checks that print reaches the output again and that PROBE still holds only 'typed\n', so not
    // even the error report went into it. It also checks that sys.stdin is neither PROBE nor
    // sys.__stdin__ and reads as empty.
    const hostapi::ScriptRun first = run(QStringLiteral(
        "import sys, io\nPROBE = io.StringIO('typed\\n')\nsys.stdout = PROBE\nsys.stderr = PROBE\n"
        "sys.stdin = PROBE\nraise RuntimeError('x')\n"));
    EXPECT_EQ(first.exitCode, 1);
    EXPECT_EQ(py(QStringLiteral("import sys\nprint('seen')\nprint(sys.stdout is PROBE, PROBE.getvalue() == 'typed\\n')\n"
                                "print(sys.stdin is PROBE, sys.stdin is sys.__stdin__, repr(sys.stdin.read()))\n")),
              QStringLiteral("seen\nFalse True\nFalse False ''\n"));
}

// The script host with its standard input an open pipe that nobody writes to: input() in a script must
// not wait on it. A script's own replacement of sys.stdin is its own, for that run only.
TEST_F(ScriptRunTest, InputReadsAnEmptyStreamNotTheHostsStandardInput)
{
    const QString reads = driver()->writeScript(
        QStringLiteral("try:\n    input('name? ')\nexcept EOFError as e:\n    print('EOFError:', e)\n"));
    const QString replaces = driver()->writeScript(
        QStringLiteral("import sys, io\nsys.stdin = io.StringIO('typed\\n')\nprint(input())\n"));
    // This starts a separate host process running reads, replaces and reads, in that order. The
    // third run shows that the StringIO set by the second run did not carry over.
    QProcess host;
    host.setProcessChannelMode(QProcess::SeparateChannels);
    host.start(QStringLiteral(SCRIPT_HOST_FILE), {reads, replaces, reads});
    ASSERT_TRUE(host.waitForStarted()) << host.errorString().toStdString();
    // After 60 seconds the host is killed and reaped before the assertion fails, so a hung input()
    // does not leave a process behind.
    const bool finished = host.waitForFinished(60000);
    if (!finished) {
        host.kill();
        host.waitForFinished();
    }
    ASSERT_TRUE(finished) << "the script waited on the host's standard input";
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(host.exitCode(), 0) << out.toStdString();
    // Each run's output follows a "== path (exit code N)" header. The prompt "name? " is written
    // first, and the EOFError message follows it on the same line. Both runs of reads must show
    // this block.
    const QString eof = QStringLiteral("== %1 (exit code 0)\nname? EOFError: EOF when reading a line\n").arg(reads);
    EXPECT_EQ(out.count(eof), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("== %1 (exit code 0)\ntyped\n").arg(replaces))) << out.toStdString();
}

// The host's standard input is a pipe holding lines: during a run every way a script has to descriptor 0
// reads nothing, however the run ends and whatever the script did to the descriptor, and afterwards the
// host still finds its descriptor 0 and reads every line.
TEST_F(ScriptRunTest, DescriptorZeroReadsEmptyDuringARunAndIsTheHostsAgainAfterIt)
{
    const QByteArray hostLines("host line 1\nhost line 2\n");
    const HostInputPipe hostInput(hostLines);
    ASSERT_TRUE(hostInput.ready());
    // The first case reads descriptor 0 in three ways: through sys.__stdin__, through os.read, and
    // through a child shell that inherits it. All three must see nothing, so the shell echoes
    // "[]". The last two cases close descriptor 0 or point it elsewhere, which the run must undo.
    const ScriptCase cases[] = {
        {"Python's own stream, the descriptor and a child process",
         "import os, subprocess, sys\n"
         "child = subprocess.run(['sh', '-c', 'read x; echo \"[$x]\"'], stdout=subprocess.PIPE).stdout\n"
         "print(repr(sys.__stdin__.readline()), os.read(0, 10), child)\n",
         0, "'' b'' b'[]\\n'\n"},
        {"input() ends at once", "try:\n    input()\nexcept EOFError:\n    print('EOFError')\n", 0, "EOFError\n"},
        {"a thread of the script",
         "import os, threading\nt = threading.Thread(target=lambda: print(os.read(0, 10)))\nt.start(); t.join()\n", 0,
         "b''\n"},
        {"an error after a read", "import os\nos.read(0, 4)\nraise ValueError('v')\n", 1,
         "\nValueError: v\n\nAt:\n  $FILE(3): <module>\n"},
        {"an exit after a read", "import os, sys\nos.read(0, 4)\nsys.exit(3)\n", 3, ""},
        {"the script closes the descriptor", "import os\nos.close(0)\n", 0, ""},
        {"the script points the descriptor elsewhere", "import os\nos.dup2(os.open(os.devnull, os.O_RDONLY), 0)\n", 0,
         ""},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = driver()->writeScript(QString::fromUtf8(c.source));
        const hostapi::ScriptRun r = driver()->runFile(file);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.output, QString::fromUtf8(c.output).replace(QStringLiteral("$FILE"), file));
        // This is checked after every case, including the error, the exit, the close and the dup2.
        EXPECT_TRUE(hostInput.inPlace());
    }
    // No run may consume a single byte of the host's lines.
    EXPECT_EQ(hostInput.rest(), hostLines);
}

TEST_F(ScriptRunTest, RunsShareMainAndSetTheirFileName)
{
    // This run leaves shared_value in __main__. The next run reads it, and 41 + 1 prints 42, while
    // __file__ is set to the new script's path.
    py(QStringLiteral("shared_value = 41\n"));
    const QString file = driver()->writeScript(QStringLiteral("print(shared_value + 1, __file__)\n"));
    const hostapi::ScriptRun r = driver()->runFile(file);
    EXPECT_EQ(r.output, QStringLiteral("42 %1\n").arg(file));
}

TEST_F(ScriptRunTest, CExtensionModulesImport)
{
    // json, ctypes and math need compiled modules to load. ctypes.sizeof(c_int32) is 4 by
    // definition.
    EXPECT_EQ(py(QStringLiteral("import json, ctypes, math\nprint(json.dumps({'a': [1, 2]}), ctypes.sizeof(ctypes.c_int32))\n")),
              QStringLiteral("{\"a\": [1, 2]} 4\n"));
}

TEST_F(ScriptRunTest, InterpreterSettings)
{
    // Runs start with '' first on sys.path, with bytecode writing turned off and with sys.argv set
    // to [''].
    EXPECT_EQ(py(QStringLiteral("import sys\nprint(sys.path[0] == '', sys.dont_write_bytecode, sys.argv)\n")),
              QStringLiteral("True True ['']\n"));
}

TEST_F(ScriptRunTest, ModuleHasTheClassesInRegistrationOrder)
{
    // Importing twice must give the same module object. Its 55 non-dunder names keep their order,
    // from QPoint to pythonEnv. cell has no constructor, and point and rect derive directly from
    // QPoint and QRect.
    const QString out = py(QStringLiteral(
        "import PlandrelPy as P, PlandrelPy as Q\n"
        "print(P is Q)\n"
        "names = [k for k in P.__dict__ if not k.startswith('__')]\n"
        "print(len(names), names[:8], names[-1])\n"
        "try:\n"
        "    P.cell()\n"
        "except TypeError as e:\n"
        "    print(e)\n"
        "print(P.point.__mro__[1].__name__, P.rect.__mro__[1].__name__)\n"));
    EXPECT_EQ(out, QStringLiteral("True\n55 ['QPoint', 'point', 'QRect', 'rect', 'QColor', 'pointerInt', "
                                  "'pointerDouble', 'strans'] pythonEnv\n"
                                  "PlandrelPy.cell: No constructor defined!\nQPoint QRect\n"));
}

TEST_F(ScriptRunTest, SyntaxCheckReportsTheFirstError)
{
    scriptSyntaxCheck *check = driver()->syntax();
    int line = 99, column = 99;
    QString message = QStringLiteral("stale");
    // The return value says whether the check ran, not whether the code was valid. That is why
    // every call with a syntax error here also expects true.
    EXPECT_TRUE(check->checkSyntax(QStringLiteral("x = 1\n"), QString(), &line, &column, &message));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(message.isEmpty());

    EXPECT_TRUE(check->checkSyntax(QStringLiteral("x = ("), QString(), &line, &column, &message));
    EXPECT_EQ(line, 1);
    EXPECT_GT(column, 0);
    EXPECT_FALSE(message.isEmpty());

    EXPECT_TRUE(check->checkSyntax(QStringLiteral("if x:\nprint(1)\n"), QStringLiteral("e.py"), &line, &column,
                                   &message));
    EXPECT_EQ(line, 2);
    EXPECT_TRUE(message.contains(QStringLiteral("indented"))) << message.toStdString();

    // Null pointers for line, column and message are accepted.
    EXPECT_TRUE(check->checkSyntax(QStringLiteral("x = ("), QString(), nullptr, nullptr, nullptr));
    // Null bytes are no syntax error: the check could not run.
    EXPECT_FALSE(check->checkSyntax(QStringLiteral("x = 1\n") + QChar(0), QString(), &line, &column, &message));
    // A check that could not run still resets line to 0, clearing the 2 from the last call.
    EXPECT_EQ(line, 0);
}

TEST_F(ScriptRunTest, SitePackagesDirectoryComesFirst)
{
    // The .pth file inside the temporary site directory names the extra directory. Both show up on
    // sys.path only if the directory is handled as a site directory.
    QTemporaryDir site;
    ASSERT_TRUE(site.isValid());
    const QString extra = site.filePath(QStringLiteral("extra"));
    QDir().mkpath(extra);
    QFile pth(site.filePath(QStringLiteral("more.pth")));
    ASSERT_TRUE(pth.open(QIODevice::WriteOnly));
    pth.write(QStringLiteral("%1\n").arg(extra).toUtf8());
    pth.close();
    // Canonical paths are compared, so a symlinked temporary path still matches what the run
    // reports.
    const QString dir = QDir(site.path()).canonicalPath();
    const QString expected = QStringLiteral("['', '%1', '%2']\n").arg(dir, QDir(extra).canonicalPath());

    qputenv("LAYOUT_PYTHON_SITE_PACKAGES", dir.toUtf8());
    EXPECT_EQ(py(QStringLiteral("import sys\nprint(sys.path[:3])\n")), expected);
    // A second run must not add the directory again; it still appears only once.
    EXPECT_EQ(py(QStringLiteral("import sys\nprint(sys.path[:3], sys.path.count('%1'))\n").arg(dir)),
              expected.trimmed() + QStringLiteral(" 1\n"));
    // before is taken while the variable still names the valid directory. A missing path or a
    // value that is not UTF-8 must leave sys.path exactly as it was.
    const QString before = py(QStringLiteral("import sys\nprint(sys.path)\n"));
    qputenv("LAYOUT_PYTHON_SITE_PACKAGES", site.filePath(QStringLiteral("missing")).toUtf8());
    EXPECT_EQ(py(QStringLiteral("import sys\nprint(sys.path)\n")), before);
    qputenv("LAYOUT_PYTHON_SITE_PACKAGES", QByteArray("\xff\xfe", 2)); // no UTF-8: ignored
    EXPECT_EQ(py(QStringLiteral("import sys\nprint(sys.path)\n")), before);
    // The variable is removed so that later tests start without it.
    qunsetenv("LAYOUT_PYTHON_SITE_PACKAGES");
}

TEST_F(ScriptRunTest, PluginAnswersBothInterfacesByIdentifierAndName)
{
    // One plug-in object answers three names. Its class name casts to itself, while each
    // interface, by identifier or by short name, casts to its own sub-object. A null name gives
    // null.
    QObject *object = driver()->instance();
    ASSERT_TRUE(object);
    EXPECT_STREQ(object->metaObject()->className(), "pyScript");
    EXPECT_EQ(object->qt_metacast("pyScript"), static_cast<void *>(object));
    EXPECT_EQ(object->qt_metacast("com.quillory.Plandrel.scriptPlugIn/2.0"), static_cast<void *>(driver()->script()));
    EXPECT_EQ(object->qt_metacast("scriptPlugIn2"), static_cast<void *>(driver()->script()));
    EXPECT_EQ(object->qt_metacast("com.quillory.Plandrel.scriptSyntaxCheck/1.0"),
              static_cast<void *>(driver()->syntax()));
    EXPECT_EQ(object->qt_metacast("scriptSyntaxCheck"), static_cast<void *>(driver()->syntax()));
    EXPECT_EQ(object->qt_metacast(nullptr), nullptr);

    // Loading the library again from PLANDREL_PLUGIN_DIR must return the object already loaded,
    // and its metadata must carry the script interface identifier and the class name.
    QPluginLoader again(QDir(qEnvironmentVariable("PLANDREL_PLUGIN_DIR")).absoluteFilePath("libsnakebridge.so"));
    EXPECT_EQ(again.instance(), object); // one plug-in object per process
    EXPECT_EQ(again.metaData().value(QStringLiteral("IID")).toString(),
              QStringLiteral("com.quillory.Plandrel.scriptPlugIn/2.0"));
    EXPECT_EQ(again.metaData().value(QStringLiteral("className")).toString(), QStringLiteral("pyScript"));
}
