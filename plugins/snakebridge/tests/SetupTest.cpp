// The settings class seen from scripts: static members on the class and on an instance, the value
// conversions of the settings, the two kinds of list setting, owned lists, and the instance's own host
// object.
#include "PluginFixture.h"

namespace {

// err turns any exception into "Type:first line of message", or returns 'no error'. refused keeps
// the first 10 characters, which is exactly "TypeError:", so a refusal prints the same whatever
// its message.
const char *const prelude =
    "import PlandrelPy as P\n"
    "S = P.setup\n"
    "class Falsy:\n"
    "    def __bool__(self): return False\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n"
    "def refused(name, value):\n"
    "    return err(lambda: setattr(S, name, value))[:10]\n";

// Each case runs after the prelude and lists the host calls it should record. An instance adds
// "1249()" when made and "1250(#100)" when freed. Integer settings refuse 2 ** 31, which is beyond
// 32 bits. Flags follow Python truth, so None is false, 5 is true and a Falsy() object is false.
const std::vector<BehaviourCase> setupCases = {
    {"methods: ints in order, no float", "S.setGridColor(1, 2, 3)\nprint(err(lambda: S.setGridColor(1.5, 2, 3))[:10])",
     "TypeError:\n", q({"1253(1,2,3)"})},
    {"methods on an instance call the same slot without the instance",
     "s = S()\ns.setGridColor(4, 5, 6); s.set('a', b'b'); print(s.version(), s.whiteBackground())\ndel s",
     " False\n",
     q({"1249()", "1253(4,5,6)", "1278(\"a\",\"b\")", "1288()", "1289()", "1250(#100)"})},
    {"methods are positional only", "print(err(lambda: S.set(a='x', b='y'))[:10], err(lambda: S.dataGet())[:10])",
     "TypeError: TypeError:\n", q({})},
    {"setAutoPlacer flags by truth value", "S.setAutoPlacer(None, 2, 3, 4); S.setAutoPlacer(True, Falsy(), -1, 0)", "",
     q({"1266(false,true,3,4)", "1266(true,false,-1,0)"})},
    {"owned lists are None when the host gives none",
     "print(S.netlistFormats(), S.getNetlistNotUseDatatype(), S.callbackPath, S.defSpecialnets)",
     "None None None None\n", q({"1268()", "1280()", "1391()", "1457()"})},
    {"an instance owns its host object", "s = S()\nprint(bool(s))\nt = s\ndel s\nprint('-')\ndel t", "True\n-\n",
     q({"1249()", "1250(#100)"})},

    {"a property reads the same through the class and an instance",
     "s = S()\nprint(S.mouseView, s.mouseView, s.font == S.font)\ns.mouseView = 3; S.mouseView = 4\ndel s",
     "0 0 True\n",
     q({"1249()", "1291()", "1291()", "1303()", "1303()", "1292(3)", "1292(4)", "1250(#100)"})},
    {"int settings refuse floats and text",
     "S.fontSize = 12; S.gdsMaxPoints = -1; S.paintThickLines = 2\n"
     "print(refused('fontSize', 2.5), refused('gdsMaxPoints', '1'), refused('dsnBoundaryLayer', 'x'), "
     "refused('autosaveTime', 2 ** 31))",
     "TypeError: TypeError: TypeError: TypeError:\n", q({"1308(12)", "1418(-1)", "1512(2)"})},
    {"float settings take ints and read as floats",
     "S.circularDefault = 3; S.dxfUnits = 2; S.sourceDatabase = 2\n"
     "print(type(S.circularDefault).__name__, type(S.sourceDatabase).__name__, refused('sourceDatabase', 'x'))",
     "float float TypeError:\n", q({"1328(3)", "1352(2)", "1464(2)", "1327()", "1463()"})},
    {"bool settings by truth value, no text",
     "S.showGrid = None; S.scrollDirection = 5; S.cloudEnabled = Falsy()\n"
     "print(S.wheelDirection, refused('showGrid', 'x'))",
     "False TypeError:\n", q({"1300(false)", "1498(true)", "1548(false)", "1499()"})},
    {"text settings take bytes, read str, refuse other types",
     "S.font = 'ü'.encode(); S.dsnKeepoutLayer = 'k'\n"
     "print(repr(S.gdsChecksum), refused('gdsChecksum', True), refused('dsnKeepoutLayer', 1), refused('font', None))",
     "'' TypeError: TypeError: TypeError:\n", q({"1304(\"ü\")", "1496(\"k\")", "1433()"})},
    {"nothing is cached", "S.fontSize; S.fontSize", "", q({"1307()", "1307()"})},

    {"text list settings: any sequence of texts, in order",
     "S.macroPath = ('a', b'b'); S.autostartMacroTrigger = []\n"
     "print(refused('macroPath', 'ab'), refused('autostartMacroTrigger', ['a', 1]), refused('macroPath', None))",
     "TypeError: TypeError: TypeError:\n", q({"1536([\"a\",\"b\"])", "1540([])"})},
    {"text list settings read as new lists that belong to the script",
     "a = S.macroPath; b = S.macroPath\na.append('x')\nprint(a is b, a, b, S.autostartMacroTrigger)",
     "False ['x'] [] []\n", q({"1535()", "1535()", "1539()"})},
    {"stringList settings lend the script's list",
     "s = P.stringList()\nS.model3dPath = s; S.defExtraLibs = s\nprint(bool(s), s.size())\ndel s",
     "True 0\n", q({"1594()", "1394(#100)", "1460(#100)", "1606(#100)", "1595(#100)"})},
    {"stringList settings take nothing else",
     "print(refused('callbackPath', None), refused('callbackPath', ['a']), refused('defSpecialnets', P.intList()))",
     "TypeError: TypeError: TypeError:\n", q({"832()", "833(#100)"})},
};

} // namespace

class SetupTest : public PluginTest
{
};

TEST_F(SetupTest, MembersSeenFromScripts)
{
    // Every case in setupCases runs with the prelude put in front of its script.
    expectBehaviour(setupCases, prelude, {});
}

TEST_F(SetupTest, AnInstanceWithoutHostObjectIsFalseAndFreesNothing)
{
    // A 0 from slot 1249 leaves the instance without a host object, so bool(s) is False. Reading a
    // setting through it still calls the host, but del frees nothing: there is no 1250 record.
    fake->setResult(1249, 0);
    QString output;
    EXPECT_EQ(callsOf(QStringLiteral("import PlandrelPy as P\ns = P.setup()\nprint(bool(s), s.mouseView)\ndel s\n"),
                      &output),
              q({"1249()", "1291()"}));
    EXPECT_EQ(output, QStringLiteral("False 0\n"));
}

// Each read of a list setting or list method hands over a list of its own, freed once when its object goes.
TEST_F(SetupTest, EveryOwnedListIsFreedOnce)
{
    // Fresh results give each read its own handle, numbered #100 to #104 in reading order. That is
    // why the two callbackPath reads are different objects.
    for (int slot : {1268, 1280, 1391, 1393, 1457, 1459})
        fake->setFreshResults(slot);
    QString output;
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\nS = P.setup\n"
                                                     "a = S.callbackPath; b = S.callbackPath; c = S.netlistFormats()\n"
                                                     "d = S.getNetlistNotUseDatatype(); e = S.defExtraLibs\n"
                                                     "print(a is b, type(c).__name__, type(d).__name__, type(e).__name__)\n"
                                                     "del a\nprint('-')\ndel b, c, d, e\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("False stringList intList stringList\n-\n"));
    // Only d is an intList, so its handle #103 is freed through 833. The others are freed through
    // 1595. Each handle is freed once, and a's free comes before the '-'.
    EXPECT_EQ(calls, q({"1391()", "1391()", "1268()", "1280()", "1459()", "1595(#100)", "1595(#101)", "1595(#102)",
                        "833(#103)", "1595(#104)"}));
}

// The host copies from the list it is given and cannot take a null one: a stringList whose constructor got
// no host list is refused like any other unfitting value.
TEST_F(SetupTest, AStringListWithoutHostListIsRefused)
{
    // A 0 from the stringList constructor leaves s without a host list. All four setters refuse
    // it, and none of them reaches the host.
    fake->setResult(1594, 0);
    QString output;
    EXPECT_EQ(callsOf(QStringLiteral("import PlandrelPy as P\ns = P.stringList()\n"
                                     "for name in ('callbackPath', 'model3dPath', 'defSpecialnets', 'defExtraLibs'):\n"
                                     "    try:\n"
                                     "        setattr(P.setup, name, s)\n"
                                     "    except TypeError:\n"
                                     "        print('refused', name)\n"),
                      &output),
              q({"1594()"}));
    EXPECT_EQ(output, QStringLiteral("refused callbackPath\nrefused model3dPath\nrefused defSpecialnets\n"
                                     "refused defExtraLibs\n"));
}

// The test host's settings store of the demo: what a script assigns it reads back, per setting.
TEST_F(SetupTest, AHostThatKeepsSettingsAnswersWhatWasAssigned)
{
    // In the keeping mode, settings that were never assigned read as False or 0, as showSnap and
    // pixelSteps show.
    fake->setKeepSettings(true);
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\nS = P.setup\n"
                                "S.showGrid = True; S.fontSize = 14; S.apLamda = 0.5; S.font = 'f'; S.macroPath = ['m']\n"
                                "print(S.showGrid, S.fontSize, S.apLamda, S.font, S.macroPath, S.showSnap, S.pixelSteps)\n")),
              QStringLiteral("True 14 0.5 f ['m'] False 0\n"));
}
