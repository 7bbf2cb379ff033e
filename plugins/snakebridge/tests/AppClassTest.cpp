// The application classes seen from scripts: layers and layer, the text editor and its display, the
// static classes console, macro, process and pythonEnv (overloads, static properties, None and wrong
// types, borrowed and owned results); console texts reach the host exactly; process and pythonEnv only
// forward, starting nothing and leaving the environment alone.
#include "PluginFixture.h"

#include "MemberCases.h"
#include "decl/classes/process.h"
#include "decl/classes/pythonEnv.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>

// environ is declared here so environmentNow can read the process environment itself, not Python's
// os.environ mapping, which a script could change without touching the real one.
extern char **environ;

namespace {

// Host objects of the prelude: L layout #1, D its drawing field #2, T the current text editor #3, TD its
// display #4, Y the layer #5 that layers.num answers.
const char *const prelude =
    "import PlandrelPy as P\n"
    "L = P.project.currentLayout()\n"
    "D = L.drawing\n"
    "T = P.project.currentTextEditor()\n"
    "TD = T.drawing\n"
    "Y = P.layers.num(1)\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n";

// Each pair gives a host slot and the object number the fake answers it with. For example, slot
// 883 answers #5, so every P.layers.num call in the cases below yields the layer Y, and slot 1666
// answers #4, the display TD.
const std::vector<std::pair<int, int>> hostObjects = {{4, 1}, {7, 2}, {6, 3}, {1666, 4}, {883, 5}};

// The expected reads show '' and 0 after the property writes. The fake answers only the slots set
// up in hostObjects, so each read reaches the host again and gets its default, not the value just
// written. The bytes form of setColor reaches the host as the decoded UTF-8 text. 2**31 is refused
// because it does not fit a 32-bit integer.
const std::vector<BehaviourCase> layerCases = {
    {"setColor: three integers or one text",
     "Y.setColor(1, 2, 3); Y.setColor('rot'); Y.setColor(b'gr\\xc3\\xbcn')\n"
     "print(err(lambda: Y.setColor(1))[:10], err(lambda: Y.setColor(1, 2))[:10], err(lambda: Y.setColor(1.0, 2, 3))[:10])",
     "TypeError: TypeError: TypeError:\n", q({"851(#5,1,2,3)", "852(#5,\"rot\")", "852(#5,\"grün\")"})},
    {"integers reach the host unchanged, negative ones too",
     "Y.isVisible(-1); Y.setDatatypesVisible(-5, 6); Y.setDatatypesInvisible(-2**31, 2**31 - 1); Y.set3dView(-7, 8)",
     "", q({"861(#5,-1)", "862(#5,-5,6)", "864(#5,-2147483648,2147483647)", "846(#5,-7,8)"})},
    {"positional only", "print(err(lambda: Y.setStyle(style=1))[:10], err(lambda: Y.isVisible(2**31))[:10])",
     "TypeError: TypeError:\n", q({})},
    {"properties write, then read the host again",
     "Y.name = 'metal1'; Y.visible = False; Y.shortkey = b'M'; Y.mapToLayer = 7; Y.mapToDatatype = -1\n"
     "print(repr(Y.name), Y.visible, repr(Y.shortkey), Y.mapToLayer, Y.mapToDatatype)",
     "'' False '' 0 0\n",
     q({"867(#5,\"metal1\")", "869(#5,false)", "871(#5,\"M\")", "873(#5,7)", "875(#5,-1)", "866(#5)", "868(#5)",
        "870(#5)", "872(#5)", "874(#5)"})},
    {"None is no text", "print(err(lambda: setattr(Y, 'name', None))[:10], err(lambda: Y.setCustomStyle(None))[:10])",
     "TypeError: TypeError:\n", q({})},
    {"a layer is made only by layers", "print(err(lambda: P.layer()), bool(Y))",
     "TypeError:PlandrelPy.layer: No constructor defined! True\n", q({})},
};

// P.layers.num(1) makes a new wrapper on each call, so "a is b" is False even though both wrap #5.
// number(-3) gives None because slot 884 is not answered. The displayedLayers write reaches slot
// 908, but the read after it asks slot 907 and shows 0. The name checks pin the spellings letter
// for letter: showAllLayer exists and showAllLayers does not.
const std::vector<BehaviourCase> layersCases = {
    {"num and number: a new borrowed layer per call, None for null",
     "a = P.layers.num(1); b = P.layers.num(1)\nprint(a is b, type(a).__name__, bool(a), P.layers.number(-3))\ndel a, b",
     "False layer True None\n", q({"883(1)", "883(1)", "884(-3)"})},
    {"displayedLayers is a property of the class",
     "P.layers.displayedLayers = 5\nprint(P.layers.displayedLayers)\nprint(err(lambda: setattr(P.layers, 'displayedLayers', 'x'))[:10])",
     "0\nTypeError:\n", q({"908(5)", "907()"})},
    {"a drawing field and nothing else",
     "P.layers.disableUnusedLayers(D); P.layers.hideUnusedLayers(D); P.layers.hideCurrentUnusedLayers(D)\n"
     "print(err(lambda: P.layers.hideUnusedLayers(None))[:10], err(lambda: P.layers.hideUnusedLayers(L))[:10])",
     "TypeError: TypeError:\n", q({"892(#2)", "893(#2)", "894(#2)"})},
    {"texts as str or bytes",
     "print(P.layers.findLayer(b'poly'), P.layers.importLayerSettings('1 metal1'))", "0 False\n",
     q({"885(\"poly\")", "906(\"1 metal1\")"})},
    {"technology members take their integers in order",
     "P.layers.technologyLayerAdd(3, 4); P.layers.technologyLayerSetParameter(3, 1, -9)\n"
     "print(P.layers.technologyLayerGetParameter(3, 1), P.layers.technologyLayerConductorSpaceing(3))",
     "0 0\n", q({"897(3,4)", "898(3,1,-9)", "899(3,1)", "901(3)"})},
    {"names letter for letter, no instance",
     "print(hasattr(P.layers, 'showAllLayer'), hasattr(P.layers, 'showAllLayers'), "
     "hasattr(P.layers, 'technologyLayerConductorSpacing'), err(lambda: P.layers())[:10])",
     "True False False TypeError:\n", q({})},
    {"signature texts",
     "print(P.layers.num.__doc__.strip())\nprint(P.layers.__dict__['displayedLayers'].fget.__doc__.strip())\n"
     "print(P.layers.__dict__['displayedLayers'].fset.__doc__.strip())",
     "num(arg0: int) -> object\nlayers.displayedLayers(arg0: object) -> int\n"
     "layers.displayedLayers(arg0: object, arg1: int) -> None\n",
     q({})},
};

// needPlandrel and needSchematicEditor print None because they return nothing. Their default False
// shows in the calls as false. Each read of T.drawing calls slot 1666 again and wraps #4 anew. The
// filename reads show '' because slots 1670 and 1668 are not answered.
const std::vector<BehaviourCase> editorCases = {
    {"needPlandrel and needSchematicEditor: False by default, by position or keyword",
     "print(T.needPlandrel(), T.needPlandrel(True), T.needSchematicEditor(), T.needSchematicEditor(newOne=True))",
     "None None None None\n", q({"1654(#3,false)", "1654(#3,true)", "1655(#3,false)", "1655(#3,true)"})},
    {"drawing: a new display per read, set with a display only",
     "a = T.drawing; b = T.drawing\nprint(a is b, type(a).__name__)\n"
     "T.drawing = TD\nprint(err(lambda: setattr(T, 'drawing', None))[:10], err(lambda: setattr(T, 'drawing', T))[:10])\ndel a, b",
     "False textDisplay\nTypeError: TypeError:\n", q({"1666(#3)", "1666(#3)", "1667(#3,#4)"})},
    {"addMacroKey passes its integer and three texts in order",
     "T.addMacroKey(1, 'a', b'b', 'c'); T.addMacroToolButton('x', 'y', 'z')", "",
     q({"1647(#3,1,\"a\",\"b\",\"c\")", "1648(#3,\"x\",\"y\",\"z\")"})},
    {"unnamed arguments take no keyword", "print(err(lambda: T.open(name='f.py'))[:10])", "TypeError:\n", q({})},
    {"filename and macroToolbarName read the host after a write",
     "T.filename = 'a.py'; T.macroToolbarName = 'tools'\nprint(repr(T.filename), repr(T.macroToolbarName))", "'' ''\n",
     q({"1671(#3,\"a.py\")", "1669(#3,\"tools\")", "1670(#3)", "1668(#3)"})},
    {"the display: fileName with a capital N, texts as bytes",
     "TD.fileName = 'a'; TD.title = 't'; TD.openFile(b'o'); TD.saveFile(b's'); TD.setLexer(b'python'); TD.convert(b'c')\n"
     "print(hasattr(TD, 'filename'), TD.modified(), repr(TD.text()))",
     "False False ''\n",
     q({"1642(#4,\"a\")", "1644(#4,\"t\")", "1633(#4,\"o\")", "1632(#4,\"s\")", "1631(#4,\"python\")",
        "1640(#4,\"c\")", "1635(#4)", "1639(#4)"})},
    {"signature texts",
     "print(P.textEdit.needPlandrel.__doc__.strip())\nprint(P.textEdit.drawing.fget.__doc__.strip())\n"
     "print(P.textEdit.drawing.fset.__doc__.strip())",
     "needPlandrel(self: PlandrelPy.textEdit, newOne: bool = False) -> None\n"
     "textEdit.drawing(self: PlandrelPy.textEdit) -> object\n"
     "textEdit.drawing(self: PlandrelPy.textEdit, arg0: PlandrelPy.textDisplay) -> None\n",
     q({})},
};

// #100 is the stringList a script makes (slot 1594), freed through slot 1595.
const std::vector<BehaviourCase> staticCases = {
    {"openConsole lends the script's list",
     "s = P.stringList()\nprint(P.console.openConsole('a', 'b', s), bool(s))\ndel s", "False True\n",
     q({"1594()", "340(\"a\",\"b\",#100)", "1595(#100)"})},
    {"openConsole takes a stringList, not None nor a Python list",
     "print(err(lambda: P.console.openConsole('a', 'b', None))[:10], err(lambda: P.console.openConsole('a', 'b', ['x']))[:10])",
     "TypeError: TypeError:\n", q({})},
    {"send passes its texts in order", "P.console.send('c1', 'text'); print(P.console.exists(b'c1'))", "False\n",
     q({"342(\"c1\",\"text\")", "341(\"c1\")"})},
    {"macro's members are methods",
     "print(callable(P.macro.filename), repr(P.macro.filename()), P.macro.isAutostart(), repr(P.macro.trigger()))",
     "True '' False ''\n", q({"997()", "998()", "999()"})},
    {"startPythonScript: a name, or a name and a list of texts",
     "P.process.startPythonScript('s.py'); P.process.startPythonScript('s.py', []); P.process.startPythonScript('s.py', ('a', b'b'))\n"
     "print(err(lambda: P.process.startPythonScript('s.py', 'ab'))[:10], err(lambda: P.process.startPythonScript('s.py', [1]))[:10])",
     "TypeError: TypeError:\n", q({"1128(\"s.py\")", "1129(\"s.py\",[])", "1129(\"s.py\",[\"a\",\"b\"])"})},
    {"execute and startDetached lend the list",
     "s = P.stringList()\nprint(P.process.execute('prog', s)); P.process.startDetached('prog', s)\n"
     "print(P.process.externalTool('t', 'in', s, 'out'), bool(s))\ndel s",
     "0\nFalse True\n",
     q({"1594()", "1116(\"prog\",#100)", "1118(\"prog\",#100)", "1121(\"t\",\"in\",#100,\"out\")", "1595(#100)"})},
    {"execute refuses None and a Python list",
     "print(err(lambda: P.process.execute('prog', None))[:10], err(lambda: P.process.execute('prog', ['a']))[:10], "
     "err(lambda: P.process.startDetached('prog', None))[:10])",
     "TypeError: TypeError: TypeError:\n", q({})},
    {"the operating system is the host's answer",
     "print(P.process.isLinux(), P.process.isMac(), P.process.isWindows())", "False False False\n",
     q({"1133()", "1131()", "1132()"})},
    {"runModule: a name, or a name and a list or tuple of texts",
     "P.pythonEnv.runModule('pip'); P.pythonEnv.runModule('pip', ['list', '-v']); P.pythonEnv.runModule('pip', ('x',))\n"
     "print(err(lambda: P.pythonEnv.runModule('pip', 'list'))[:10], err(lambda: P.pythonEnv.runModule('pip', [1]))[:10])",
     "TypeError: TypeError:\n",
     q({"1160(\"pip\")", "1161(\"pip\",[\"list\",\"-v\"])", "1161(\"pip\",[\"x\"])"})},
    {"pip members take bytes as UTF-8, no keywords",
     "P.pythonEnv.pipInstall(b'numpy'); P.pythonEnv.pipUninstall('numpy')\n"
     "print(err(lambda: P.pythonEnv.pipInstall(name='x'))[:10])",
     "TypeError:\n", q({"1157(\"numpy\")", "1158(\"numpy\")"})},
    {"static classes have no instances",
     "print([err(getattr(P, n)) for n in ('console', 'macro', 'process', 'pythonEnv')])",
     "['TypeError:PlandrelPy.console: No constructor defined!', 'TypeError:PlandrelPy.macro: No constructor defined!', "
     "'TypeError:PlandrelPy.process: No constructor defined!', 'TypeError:PlandrelPy.pythonEnv: No constructor defined!']\n",
     q({})},
    {"signature texts",
     "print(P.process.execute.__doc__.strip())\nprint(P.process.getCommandlineParameter.__doc__.strip())\n"
     "print(P.process.__bool__.__doc__.strip())\nprint(P.pythonEnv.runModule.__doc__.strip().split('\\n')[-1])",
     "execute(arg0: str, arg1: PlandrelPy.stringList) -> int\ngetCommandlineParameter() -> object\n"
     "__bool__(self: PlandrelPy.process) -> bool\n2. runModule(arg0: str, arg1: list[str]) -> int\n",
     q({})},
};

} // namespace

// The fixture adds nothing to PluginTest. The tests use its fake host, py, callsOf and
// expectBehaviour.
class AppClassTest : public PluginTest
{
};

// Every case runs after the prelude with the same slot answers, so Y is #5 in each case.
TEST_F(AppClassTest, LayerMembersSeenFromScripts) { expectBehaviour(layerCases, prelude, hostObjects); }
TEST_F(AppClassTest, LayersMembersSeenFromScripts) { expectBehaviour(layersCases, prelude, hostObjects); }
TEST_F(AppClassTest, EditorMembersSeenFromScripts) { expectBehaviour(editorCases, prelude, hostObjects); }
TEST_F(AppClassTest, StaticClassesSeenFromScripts) { expectBehaviour(staticCases, prelude, hostObjects); }

// Only slot 6 is answered here, so T is #3 and true. Its drawing (slot 1666), layers.num (883) and
// layers.number (884) get null from the fake, and each becomes None, not a wrapper that is false.
TEST_F(AppClassTest, NullHostObjectsAreNone)
{
    fake->setResult(6, 3);
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\nT = P.project.currentTextEditor()\n"
                                "print(bool(T), T.drawing, P.layers.num(1), P.layers.number(2))\n")),
              QStringLiteral("True None None None\n"));
}

// setResultFor answers slot 883 by its argument. Numbers 0 and 2 give null and print nothing.
// layerMax (891) answers 4, so range covers 0 to 3.
TEST_F(AppClassTest, WalksTheLayerTableByNumber)
{
    // Layers 1 (#30 "metal1") and 3 (#31 "via1") among the numbers 0 to 3.
    fake->setResult(891, 4);
    for (const auto &[number, layer] : std::vector<std::pair<int, int>>{{0, 0}, {1, 30}, {2, 0}, {3, 31}})
        fake->setResultFor(883, number, layer);
    fake->setResultFor(866, 30, QStringLiteral("metal1"));
    fake->setResultFor(866, 31, QStringLiteral("via1"));
    QString output;
    // The expected calls show the order: layerMax first, then for each number a num call, followed
    // by a name read (866) only when the layer is not None.
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                                     "for n in range(P.layers.layerMax()):\n"
                                                     "    layer = P.layers.num(n)\n"
                                                     "    if layer is not None:\n"
                                                     "        print(n, layer.name)\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("1 metal1\n3 via1\n"));
    EXPECT_EQ(calls, q({"891()", "883(0)", "883(1)", "866(#30)", "883(2)", "883(3)", "866(#31)"}));
}

// Both calls give the same host pointer #20, yet each result is its own Python object. Each
// deletion frees it through slot 1595, so #20 is freed twice: once per wrapper, not once per
// pointer.
TEST_F(AppClassTest, CommandLineParametersAreOwnedAndFreedOncePerObject)
{
    fake->setResult(1125, 20);
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                                     "a = P.process.getCommandlineParameter()\n"
                                                     "b = P.process.getCommandlineParameter()\n"
                                                     "print(a is b, type(a).__name__)\n"
                                                     "del a\ndel b\n"));
    EXPECT_EQ(calls, q({"1125()", "1125()", "1595(#20)", "1595(#20)"}));
    // A null answer gives None and no free call.
    fake->setResult(1125, 0);
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\nprint(P.process.getCommandlineParameter())\n")),
              QStringLiteral("None\n"));
}

// Texts cross to the host as the script wrote them: characters beyond the first plane, embedded NULs,
// bytes as UTF-8; a str without a UTF-8 form (a lone surrogate) is refused before any host call.
TEST_F(AppClassTest, ConsoleTextsReachTheHostExactly)
{
    // The NUL is appended as a QChar so the QString holds it in the middle, followed by "end\n".
    // The expected calls compare against this exact text.
    const QString sent = QStringLiteral("ä€😀") + QChar(0) + QStringLiteral("end\n");
    QString output;
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                                     "P.console.send('c\\x00', 'ä€😀\\x00end\\n')\n"
                                                     "P.console.send(b'c', 'ä€😀\\x00end\\n'.encode())\n"
                                                     "try:\n"
                                                     "    P.console.send('c', 'a\\udc80')\n"
                                                     "except TypeError:\n"
                                                     "    print('refused')\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("refused\n"));
    const QString quote = QStringLiteral("\"");
    // Only two calls are expected, because the lone surrogate in the third send is refused before
    // the host is called. The first call keeps the NUL inside the channel name 'c\x00'. The second
    // shows bytes arriving as the same text as the str.
    EXPECT_EQ(calls, QStringList({QStringLiteral("342(\"c") + QChar(0) + quote + QLatin1Char(',') + quote + sent + quote +
                                      QLatin1Char(')'),
                                  QStringLiteral("342(\"c\",\"") + sent + quote + QLatin1Char(')')}));

    // And the host's texts come back as exactly: NULs and all.
    fake->setResult(997, sent);
    // A QString of one NUL character must come back as '\x00', not as an empty str.
    fake->setResult(1162, QString(QChar(0)));
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\n"
                                "print(P.macro.filename() == 'ä€😀\\x00end\\n', P.pythonEnv.lastOutput() == '\\x00')\n")),
              QStringLiteral("True True\n"));
}

namespace {

// The environment is read as text lines in environ's own order. The before and after lists are
// then compared element by element, so a reordering alone would also count as a change.
QStringList environmentNow()
{
    QStringList env;
    for (char **e = environ; e && *e; ++e)
        env.append(QString::fromLocal8Bit(*e));
    return env;
}

// RUSAGE_CHILDREN counts only children that have ended and been waited for. A child started and
// reaped between the two reads adds its faults and context switches to this sum, which the test
// compares for equality.
long childrenFaults()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_minflt + usage.ru_majflt + usage.ru_nvcsw + usage.ru_nivcsw;
}

} // namespace

// Every member of process and pythonEnv, with the arguments of the member-call cases, runs under a
// Python audit hook: the plug-in starts no process and changes neither the environment nor sys.path;
// the host gets one call per member.
TEST_F(AppClassTest, ProcessAndPythonEnvOnlyForwardToTheHost)
{
    using namespace membercases;
    // The cases name their list arguments A[stringList][position].
    QString calls = QStringLiteral("import PlandrelPy as P\nA = {%1: {j: P.stringList() for j in range(4)}}\n")
                        .arg(kind::stringList);
    // members counts the expressions written, one per member case. The host-call count at the end
    // must equal it.
    int members = 0;
    // k is a std::integral_constant, so K is a compile-time class kind. CaseMaker<K> then fills
    // cases from that class's rows. The producers are filled too, but they are not used here.
    auto collect = [&calls, &members](auto k) {
        constexpr int K = decltype(k)::value;
        std::vector<MemberCase> cases;
        std::vector<Producer> producers;
        CaseMaker<K> maker{cases, producers};
        ClassMembers<K>::rows.forEach([&maker](const auto &row) { maker.add(row); });
        for (const MemberCase &c : cases) {
            calls += c.expression + QLatin1Char('\n');
            ++members;
        }
    };
    collect(std::integral_constant<int, kind::process>{});
    collect(std::integral_constant<int, kind::pythonEnv>{});
    // Process has 19 member cases and pythonEnv has 12. A different count means the rows changed,
    // and the slot ranges below would need checking.
    ASSERT_EQ(members, 19 + 12);

    // Audit hooks cannot be removed once added, so the hook is installed in a run of its own with
    // audit['on'] False. The interpreter keeps it and the audit dict for the next py call, which
    // switches recording on only around the member calls.
    py(QStringLiteral("import sys, os\n"
                      "watched = ('subprocess', 'os.system', 'os.exec', 'os.spawn', 'os.posix_spawn', 'os.fork', "
                      "'os.putenv', 'os.unsetenv', 'os.startfile')\n"
                      "audit = {'on': False, 'events': []}\n"
                      "def hook(event, args):\n"
                      "    if audit['on'] and event.startswith(watched):\n"
                      "        audit['events'].append(event)\n"
                      "sys.addaudithook(hook)\n"));
    // The snapshots are taken after the hook run and before the member run, so only the member
    // calls can change them.
    const QStringList environmentBefore = environmentNow();
    const long faultsBefore = childrenFaults();
    // The calls are cleared so that only the member run's host calls are counted at the end.
    fake->clearCalls();
    const QString output = py(QStringLiteral("import os, sys\n"
                                             "environ, path = dict(os.environ), list(sys.path)\n"
                                             "audit['on'] = True\n") +
                              calls +
                              QStringLiteral("audit['on'] = False\n"
                                             "print(audit['events'], dict(os.environ) == environ, sys.path == path)\n"));
    EXPECT_EQ(output, QStringLiteral("[] True True\n"));
    EXPECT_EQ(environmentNow(), environmentBefore);
    EXPECT_EQ(childrenFaults(), faultsBefore) << "a child process ran and was reaped";
    // errno is cleared first so the ECHILD checked next comes from this waitpid. With WNOHANG, a
    // child that is still running or unreaped gives 0 or its pid instead of -1.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child process is left";
    EXPECT_EQ(errno, ECHILD);

    // Each logged call begins with its slot number before "(". Calls from other slots, such as the
    // run notifications, are not counted.
    int hostCalls = 0;
    for (const QString &c : fake->calls()) {
        const int slot = c.left(c.indexOf(QLatin1Char('('))).toInt();
        // These two ranges hold the slots that process and pythonEnv members reach in the cases
        // above, for example execute at 1116 and runModule at 1160 and 1161. Equality with members
        // means one host call per expression.
        hostCalls += (slot >= 1116 && slot <= 1134) || (slot >= 1151 && slot <= 1162) ? 1 : 0;
    }
    EXPECT_EQ(hostCalls, members);
}
