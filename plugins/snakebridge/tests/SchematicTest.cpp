// The schematic, sheet, symbol, component, netlist and simulator classes seen from scripts: overload
// choice, defaults and keywords, None and wrong types, value results, owned and borrowed results, the
// walks over sheets and their elements, and the objects that scripts make and own (ngspice, plotData).
#include "PluginFixture.h"

namespace {

// Host objects of the prelude: L layout #1, S schematic #2, SD its drawing #3, SH a sheet #4, SL a sheet
// list node #5, N an element list node #6, E an element #7, CO a component #8, SY its symbol #9, NM the
// netlist tool #10, NL a netlist #11, DV a device #12; the script's own T strans #100, PA pointArray #101,
// IL intList #102.
const char *const prelude =
    "import PlandrelPy as P\n"
    "L = P.project.currentLayout()\n"
    "S = P.project.currentSchematic()\n"
    "SD = S.drawing\n"
    "SH = SD.currentSheet\n"
    "SL = SD.firstSheet\n"
    "N = SH.firstElement\n"
    "E = N.thisElement\n"
    "CO = SH.getSheetComponent()\n"
    "SY = CO.getSymbol()\n"
    "NM = L.netlistTool\n"
    "NL = NM.getLoadedNetList('n')\n"
    "DV = NL.getDevice(0)\n"
    "T = P.strans()\n"
    "PA = P.pointArray()\n"
    "IL = P.intList()\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n";

// Slot and object-number pairs that the fake answers for any object, so the prelude builds its
// objects in order: slot 4 gives 1 for currentLayout, slot 5 gives 2 for currentSchematic, slot 8
// gives 3 for drawing, and so on to slot 1004 giving 12 for getDevice; calls in the expected lists
// carry these numbers, as in 8(#2) for S.drawing.
const std::vector<std::pair<int, int>> hostObjects = {{4, 1},    {5, 2},     {8, 3},    {1247, 4},
                                                      {1245, 5}, {1576, 6},  {1195, 7}, {1573, 8},
                                                      {312, 9},  {975, 10},  {1034, 11}, {1004, 12}};

// Expected calls read slot(arguments) and leave out the prelude's calls, which are cleared before
// each case's script runs: #n is an object number, (x,y) a point and #aarrggbb a colour, so
// QColor(1, 2, 3) reads #ff010203 and QColor() reads #ff000000. Each case gets a fresh fake, so
// the first object its script makes is #103, right after T #100, PA #101 and IL #102. An empty
// list means no host call at all, as when an argument's type is refused.
const std::vector<BehaviourCase> schematicCases = {
    {"objects are true and only ngspice and plotData can be made by scripts",
     "print(all(bool(o) for o in (S, SD, SH, SL, N, E, CO, SY, NM, NL, DV)))\n"
     "print([err(getattr(P, n))[:9] for n in ('schematic', 'schematicDisplay', 'sheet', 'sheetList', 'sElement', "
     "'sElementList', 'symbol', 'component', 'components', 'netList', 'netListDevice', 'netListModule')])\n"
     "print(err(lambda: P.sheet()))",
     "True\n['TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', "
     "'TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError']\nTypeError:PlandrelPy.sheet: No constructor defined!\n",
     q({})},
    {"drawing of a schematic is read-only and a new object per read",
     "d = S.drawing\nprint(d is SD, type(d).__name__, err(lambda: setattr(S, 'drawing', SD))[:15])",
     "False schematicDisplay AttributeError:\n", q({"8(#2)"})},
    {"schematic members take positional arguments of their types only",
     "print(err(lambda: S.setMenuEnabled('m'))[:10], err(lambda: S.addFunctionKey(1))[:10], "
     "err(lambda: S.toLayout(None))[:10], err(lambda: S.toLayout(SD))[:10], err(lambda: S.hideToolBar(name='t'))[:10])\n"
     "S.toLayout(L); S.setMenuEnabled('m', False); S.addMacroKey(1, 'a', b'b', 'c')\n"
     "print(repr(S.getToolbarState()), S.resetShortcut(3))",
     "TypeError: TypeError: TypeError: TypeError: TypeError:\n'' False\n",
     q({"1206(#2,#1)", "1207(#2,\"m\",false)", "1199(#2,1,\"a\",\"b\",\"c\")", "1210(#2)", "1202(#2,3)"})},
    {"setSheet by the argument's class",
     "print(SD.setSheet('a'), SD.setSheet(SH), err(lambda: SD.setSheet(None))[:10], err(lambda: SD.setSheet(SL))[:10])",
     "False None TypeError: TypeError:\n", q({"1239(#3,\"a\")", "1243(#3,#4)"})},
    {"addSheet gives a sheet list; unknown sheets and empty lists are None",
     "print(type(SD.addSheet()).__name__ if SD.addSheet() else None, SD.findSheet('x'), SL.nextSheet)",
     "None None None\n", q({"1235(#3)", "1244(#3,\"x\")", "1580(#5)"})},
    {"drawing members take objects of exactly their class",
     "print(err(lambda: SD.deleteSheet(SL))[:10], err(lambda: SD.setProbeMode(SH))[:10], "
     "err(lambda: SD.setProbeMode(None))[:10])\nSD.deleteSheet(SH)\nprint(bool(SH))",
     "TypeError: TypeError: TypeError:\nTrue\n", q({"1237(#3,#4)"})},
    {"sheet list properties take their own classes",
     "SL.thisSheet = SH; SL.nextSheet = SL\n"
     "print(err(lambda: setattr(SL, 'nextSheet', SH))[:10], err(lambda: setattr(SL, 'thisSheet', SL))[:10], "
     "err(lambda: setattr(SL, 'thisSheet', None))[:10])",
     "TypeError: TypeError: TypeError:\n", q({"1579(#5,#4)", "1581(#5,#5)"})},
    {"sheet drawing pairs: a colour or three integers",
     "c = P.QColor(1, 2, 3)\n"
     "SH.addPolyline(PA, c); SH.addPolyline(PA, 4, 5, 6); SH.addText(P.point(1, 2), c, 't'); "
     "SH.addText(P.QPoint(1, 2), 4, 5, 6, 't')\n"
     "SH.addCircle(P.point(), P.point(3, 4), c); SH.addRect(P.point(), P.point(3, 4), 7, 8, 9)\n"
     "print(err(lambda: SH.addPolyline(PA, 4, 5))[:10], err(lambda: SH.addPolygon(PA, None))[:10], "
     "err(lambda: SH.addArc(PA, c, 1))[:10], err(lambda: SH.addWire(SH))[:10], err(lambda: SH.addGround(None))[:10])",
     "TypeError: TypeError: TypeError: TypeError: TypeError:\n",
     q({"1554(#4,#101,#ff010203)", "1555(#4,#101,4,5,6)", "1560(#4,(1,2),#ff010203,\"t\")",
        "1561(#4,(1,2),4,5,6,\"t\")", "1564(#4,(0,0),(3,4),#ff010203)", "1567(#4,(0,0),(3,4),7,8,9)"})},
    {"addPlacement: level defaults to 0, keywords choose the overload",
     "SH.addPlacement('n', 'l', P.point(1, 2), T); SH.addPlacement(CO, P.point(1, 2), T, 2)\n"
     "SH.addPlacement(name='n', lib='l', pos=P.QPoint(3, 4), trans=T); SH.addPlacement(component=CO, pos=P.point(), trans=T)\n"
     "SH.addPlacement('n', 'l', P.point(), T, level=5)\n"
     "print(err(lambda: SH.addPlacement(None, P.point(), T))[:10], err(lambda: SH.addPlacement(CO, P.point(), None))[:10])",
     "TypeError: TypeError:\n",
     q({"1569(#4,\"n\",\"l\",(1,2),#100,0)", "1570(#4,#8,(1,2),#100,2)", "1569(#4,\"n\",\"l\",(3,4),#100,0)",
        "1570(#4,#8,(0,0),#100,0)", "1569(#4,\"n\",\"l\",(0,0),#100,5)"})},
    {"sheet lookups give None for null answers and keep elements given to the host",
     "print(SH.getDevice('R9'), SH.existsDevicename('R9'), repr(SH.sheetName))\nSH.deleteElement(E)\nprint(bool(E))",
     "None False ''\nTrue\n", q({"1550(#4,\"R9\")", "1549(#4,\"R9\")", "1574(#4)", "1572(#4,#7)"})},
    {"element colour overloads and value results",
     "E.setColor(P.QColor(10, 20, 30)); E.setColor(10, 20, 30)\n"
     "p = E.getPoint(); q = E.getPortPos('in'); c = E.getColor()\n"
     "print(type(p).__name__, type(q).__name__, type(c).__name__, p.x(), q.y())\n"
     "print(err(lambda: E.setColor(1, 2))[:10], err(lambda: E.setColor(None))[:10], err(lambda: E.getParameter(None))[:10])",
     "QPoint point QColor 0 0\nTypeError: TypeError: TypeError:\n",
     q({"1164(#7,#ff0a141e)", "1165(#7,10,20,30)", "1183(#7)", "1192(#7,\"in\")", "1185(#7)"})},
    {"element results: None for null lists and components, the host's numbers",
     "print(E.getPoints(), E.getParameterList(), E.getComponent(), E.getIntParameter('w'), E.getDoubleParameter('l'))\n"
     "E.addParameter('w', '2'); E.setParameter(b'l', '3'); E.setGlobal(1)",
     "None None None 0 0.0\n",
     q({"1184(#7)", "1190(#7)", "1182(#7)", "1188(#7,\"w\")", "1189(#7,\"l\")", "1163(#7,\"w\",\"2\")",
        "1186(#7,\"l\",\"3\")", "1166(#7,true)"})},
    {"element list properties take their own classes",
     "N.thisElement = E; N.nextElement = N\n"
     "print(err(lambda: setattr(N, 'thisElement', N))[:10], err(lambda: setattr(N, 'nextElement', None))[:10], N.nextElement)",
     "TypeError: TypeError: None\n", q({"1196(#6,#7)", "1194(#6,#6)", "1193(#6)"})},
    {"symbol drawing pairs; the point array stays the script's",
     "c = P.QColor()\nSY.addPolygon(PA, c); SY.addPolygon(PA, 1, 2, 3); SY.addArc(PA, 1, 2, 3)\n"
     "SY.addRect(P.point(), P.point(1, 1), c); SY.addPort(P.point(), 'a'); SY.addBusport(P.point(), 'b')\n"
     "print(err(lambda: SY.addCircle(P.point(), P.point(), c, 1))[:10], err(lambda: SY.addCircle(P.point(), P.point(), 1, 2))[:10], "
     "err(lambda: SY.deleteElement(None))[:10], bool(PA), SY.firstElement)\nSY.deleteElement(E); SY.firstElement = N",
     "TypeError: TypeError: TypeError: True None\n",
     q({"1616(#9,#101,#ff000000)", "1617(#9,#101,1,2,3)", "1619(#9,#101,1,2,3)", "1624(#9,(0,0),(1,1),#ff000000)",
        "1626(#9,(0,0),\"a\")", "1627(#9,(0,0),\"b\")", "1629(#9)", "1628(#9,#7)", "1630(#9,#6)"})},
    {"component: symbol number defaults to 0, keywords in any order",
     "CO.getSymbol(); CO.getSymbol(3); CO.getSymbol(pos=4); CO.setSymbol(SH); CO.setSymbol(pos=2, sheet=SH)\n"
     "CO.setNameLibrary('n', 'l'); CO.createSymbol(NL)\n"
     "print(err(lambda: CO.setName(name='x'))[:10], err(lambda: CO.setSymbol(None))[:10], err(lambda: CO.createSymbol(None))[:10], "
     "err(lambda: setattr(CO, 'label', 1))[:10])",
     "TypeError: TypeError: TypeError: TypeError:\n",
     q({"312(#8,0)", "312(#8,3)", "312(#8,4)", "311(#8,#4,0)", "311(#8,#4,2)", "310(#8,\"n\",\"l\")", "313(#8,#11)"})},
    {"component texts are the host's on every read",
     "CO.description = b'amp'; print(repr(CO.description), repr(CO.extractionDeviceParameter))",
     "'' ''\n", q({"317(#8,\"amp\")", "316(#8)", "328(#8)"})},
    {"components: static members with the registered defaults",
     "P.components.newComponent(); P.components.newComponent('a'); P.components.findComponent('n')\n"
     "P.components.findComponent(lib='l', name='n'); P.components.newComponent(lib='l')\n"
     "print(err(lambda: P.components.findComponent())[:10], err(lambda: P.components.addLib(lib='x'))[:10], "
     "P.components.getLibs(), repr(P.components.getPath('p')))",
     "TypeError: TypeError: None ''\n",
     q({"331(\"New Component\",\"\")", "331(\"a\",\"\")", "330(\"n\",\"\")", "330(\"n\",\"l\")",
        "331(\"New Component\",\"l\")", "334()", "339(\"p\")"})},
    {"netlist tool: overloads by count and class",
     "NM.autoRoute(); NM.autoRoute(5); NM.autoRouteNode('n'); NM.autoRouteNode('n', 2); NM.autoPlace(True, False, 3, 4)\n"
     "print(NM.placeDevice('d', P.point(1, 2), T), NM.placeDevice(DV, P.QPoint(3, 4), T))\n"
     "print(err(lambda: NM.placeDevice(None, P.point(), T))[:10], err(lambda: NM.placeDevice('d', P.point(), None))[:10], "
     "err(lambda: NM.saveNetlist(None, 'a', 'b'))[:10], err(lambda: NM.autoRoute(1.5))[:10])",
     "False False\nTypeError: TypeError: TypeError: TypeError:\n",
     q({"1039(#10)", "1040(#10,5)", "1041(#10,\"n\")", "1042(#10,\"n\",2)", "1038(#10,true,false,3,4)",
        "1043(#10,\"d\",(1,2),#100)", "1044(#10,#12,(3,4),#100)"})},
    {"netlist tool: lists are Python lists, netlists borrowed or None",
     "print(NM.getLibrary(), NM.getLVSResults(), NM.getSchematicNetList('x'), NM.technologyLayerConductorSpaceing(2))",
     "[] None None 0\n", q({"1015(#10)", "1030(#10)", "1035(#10,\"x\")", "1020(#10,2)"})},
    {"netlist and device: new objects per call, names by value",
     "d = NL.getDevice(0)\nprint(d is DV, type(NL.getDevice(7)).__name__, NL.getNodes(), repr(NL.cellname))\n"
     "DV.devicename = 'M1'; DV.cellname = 'nmos'\n"
     "print(err(lambda: setattr(DV, 'devicename', None))[:10], err(lambda: setattr(NL, 'cellname', 3))[:10])\ndel d",
     "False netListDevice None ''\nTypeError: TypeError:\n",
     q({"1004(#11,0)", "1004(#11,7)", "1001(#11)", "1005(#11)", "1011(#12,\"M1\")", "1013(#12,\"nmos\")"})},
    {"ngspice: made and freed once, results owned through the plot data deleter",
     "s = P.ngspice()\nr = s.results()\nprint(s.plots(), s.vectors(), r, s.loadCircuit(b'* c'), err(lambda: s.loadCircuit(1))[:10])\n"
     "print(err(lambda: s.command(cmd='run'))[:10])\ndel s",
     "[] [] None False TypeError:\nTypeError:\n",
     q({"1045()", "1058(#103)", "1056(#103)", "1057(#103)", "1049(#103,\"* c\")", "1046(#103)"})},
    {"an ngspice made for one call is freed after it", "P.ngspice().run()", "", q({"1045()", "1052(#103)", "1046(#103)"})},
    {"plotData: made and freed once, the int list lent, item data owned",
     "d = P.plotData()\nd.writeData('a', 'b', IL); d.setSource('s', 't'); print(d.itemData(1), bool(IL))\n"
     "print(err(lambda: d.writeData('a', 'b', None))[:10], err(lambda: d.findItem(1))[:10], d.findItem())\n"
     "SD.setProbeMode(d)\nprint(bool(d))\ndel d",
     "None True\nTypeError: TypeError: 0\nTrue\n",
     q({"1059()", "1073(#103,\"a\",\"b\",#102)", "1061(#103,\"s\",\"t\")", "1081(#103,1)", "1078(#103)",
        "1238(#3,#103)", "1060(#103)"})},
};

} // namespace

// answer sets a result for one slot on one object only, while setResult answers the slot whatever
// the object; the walk below needs this so that the same list slot gives each node its own next
// node.
class SchematicTest : public PluginTest
{
protected:
    // What slot answers when it runs on the fake object self.
    void answer(int slot, int self, const QVariant &value) { fake->setResultFor(slot, self, value); }
};

// Every table case runs after the prelude in its own fake, whose slots answer hostObjects.
TEST_F(SchematicTest, BehaviourTable) { expectBehaviour(schematicCases, prelude, hostObjects); }

// The fake holds two sheet-list nodes: node 10 carries sheet 20 and links to node 11, which
// carries sheet 21 and links to 0, seen by scripts as None, so the outer loop stops after two
// sheets. Sheet 20's elements sit on nodes 30 and 31 (elements 40 and 41); sheet 21 has no first
// element, so its inner loop never runs and prints an empty list.
TEST_F(SchematicTest, WalksSheetsAndTheirElements)
{
    // Slot 5 (currentSchematic) answers 1 and slot 8 (drawing) answers 2 for any object, giving
    // the calls 5() and 8(#1).
    fake->setResult(5, 1);
    fake->setResult(8, 2);
    fake->setResult(1245, 10);
    answer(1578, 10, 20);
    answer(1580, 10, 11);
    answer(1578, 11, 21);
    answer(1580, 11, 0);
    // The names that the script prints for each sheet.
    answer(1574, 20, QStringLiteral("main"));
    answer(1574, 21, QStringLiteral("empty"));
    answer(1576, 20, 30);
    answer(1195, 30, 40);
    answer(1193, 30, 31);
    answer(1195, 31, 41);
    answer(1193, 31, 0);
    // Element 40 answers true to slot 1179 (isDevice); element 41 has no answer there, so it gets
    // false and the script goes on to slot 1170 (isWire), which is why 1170 appears for #41 only.
    answer(1179, 40, true);
    answer(1170, 41, true);
    QString output;
    const QStringList calls = callsOf(QStringLiteral(
                                          "import PlandrelPy as P\n"
                                          "node = P.project.currentSchematic().drawing.firstSheet\n"
                                          "while node:\n"
                                          "    sheet = node.thisSheet\n"
                                          "    e = sheet.firstElement\n"
                                          "    kinds = []\n"
                                          "    while e:\n"
                                          "        x = e.thisElement\n"
                                          "        kinds.append('device' if x.isDevice() else 'wire' if x.isWire() else '?')\n"
                                          "        e = e.nextElement\n"
                                          "    print(sheet.sheetName, kinds)\n"
                                          "    node = node.nextSheet\n"),
                                      &output);
    // Sheets and their elements come out in list order.
    EXPECT_EQ(output, QStringLiteral("main ['device', 'wire']\nempty []\n"));
    // Calls follow the script's order: each sheet's name (1574) is read only after its element
    // loop, because the print comes last, and nextSheet (1580) follows it. Sheet #21 costs a
    // single firstElement call, 1576(#21), and nothing more.
    EXPECT_EQ(calls, q({"5()", "8(#1)", "1245(#2)", "1578(#10)", "1576(#20)", "1195(#30)", "1179(#40)", "1193(#30)",
                        "1195(#31)", "1179(#41)", "1170(#41)", "1193(#31)", "1574(#20)", "1580(#10)", "1578(#11)",
                        "1576(#21)", "1574(#21)", "1580(#11)"}));
}

// Only slot 5 answers, so drawing (slot 8 on #1) and currentLayout (slot 4) both get null answers;
// the script must see None for each without an error, and the calls stop after those three.
TEST_F(SchematicTest, RoadsEndInNoneWhereTheHostAnswersNull)
{
    fake->setResult(5, 1);
    QString output;
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                                     "S = P.project.currentSchematic()\n"
                                                     "print(S.drawing, P.project.currentLayout())\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("None None\n"));
    EXPECT_EQ(calls, q({"5()", "8(#1)", "4()"}));
}

// The objects that scripts make: each create call is paired with exactly one delete call with its
// pointer, and none when the host made nothing; owned results go through their own class's deleter.
TEST_F(SchematicTest, ScriptMadeObjectsAndOwnedResultsAreFreedOnce)
{
    // The create slots of ngspice (1045) and plotData (1059) answer objects 50 and 60; while the
    // script holds both, only the two create calls appear.
    fake->setResult(1045, 50);
    fake->setResult(1059, 60);
    QString output;
    QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                               "s = P.ngspice(); d = P.plotData()\n"),
                                &output);
    EXPECT_EQ(calls, q({"1045()", "1059()"}));

    // results (1058) answers 70 and itemData (1081) answers 80.
    fake->setResult(1058, 70);
    fake->setResult(1081, 80);
    // This script uses s and d from the one above, because the interpreter keeps its globals
    // between runs and callsOf clears only the recorded calls.
    calls = callsOf(QStringLiteral("r = s.results()\nx = r.itemData(2)\ny = r.itemData(2)\n"
                                   "del s\nprint(bool(r), x is y)\ndel x\ndel y\ndel r\ndel d\n"),
                    &output);
    // r stays true after del s, and two itemData calls give two separate wrappers of object 80,
    // not one.
    EXPECT_EQ(output, QStringLiteral("True False\n"));
    // Deleting s frees #50 at once through 1046. x and y each free 80 through 344, their own
    // class's deleter. r is freed only at del r, through 1060, the deleter that also frees
    // plotData #60.
    EXPECT_EQ(calls, q({"1058(#50)", "1081(#70,2)", "1081(#70,2)", "1046(#50)", "344(#80)", "344(#80)", "1060(#70)",
                        "1060(#60)"}));

    // Both create slots now answer 0, so the new wrappers test false, and run and items still
    // reach the host as 1052 and 1074.
    fake->setResult(1045, 0);
    fake->setResult(1059, 0);
    calls = callsOf(QStringLiteral("s = P.ngspice(); d = P.plotData()\nprint(bool(s), bool(d))\ns.run(); d.items()\n"
                                   "del s\ndel d\n"),
                    &output);
    EXPECT_EQ(output, QStringLiteral("False False\n"));
    // Members pass the null pointer on (the host's to answer, scripts test the truth value); no deleter.
    EXPECT_EQ(calls, q({"1045()", "1059()", "1052(null)", "1074(null)"}));
}

// A property setter's docstring is its signature. thisSheet's setter must name its argument as
// PlandrelPy.sheet, the class that the test name says is registered after sheetList, and
// nextSheet's setter names sheetList itself.
TEST_F(SchematicTest, ASetterOfSheetListNamesTheClassRegisteredAfterIt)
{
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\n"
                                "print(P.sheetList.thisSheet.fset.__doc__.strip())\n"
                                "print(P.sheetList.nextSheet.fset.__doc__.strip())\n")),
              QStringLiteral("sheetList.thisSheet(self: PlandrelPy.sheetList, arg0: PlandrelPy.sheet) -> None\n"
                             "sheetList.nextSheet(self: PlandrelPy.sheetList, arg0: PlandrelPy.sheetList) -> None\n"));
}
