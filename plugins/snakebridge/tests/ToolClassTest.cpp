// The tool classes seen from scripts, reached through a layout's tool properties: argument order,
// defaults and keywords (misspelt names included), overloads, None and wrong types, the owned polygon of
// the boolean tool, and classes that scripts cannot construct.
#include "PluginFixture.h"

namespace {

// Host objects of the prelude: L layout #1, G background #2, Q barcode #3, B boolean #4, R drc #5,
// X extraction #6, V 3D view #7, C a cell #9 of the drawing field #8, E an element #10.
const char *const prelude =
    "import PlandrelPy as P\n"
    "L = P.project.currentLayout()\n"
    "G = L.backgroundTool\n"
    "Q = L.barcodeTool\n"
    "B = L.booleanTool\n"
    "R = L.drcTool\n"
    "X = L.extractionTool\n"
    "V = L.view3dTool\n"
    "C = L.drawing.findCell('c')\n"
    "E = C.selectedElement()\n"
    "class Falsy:\n"
    "    def __bool__(self): return False\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n";

// Canned results for the fake host as (slot, value) pairs: each slot the prelude reads returns the
// handle that the prelude comment gives its object, so the expected calls can name those objects
// as #1 to #10.
const std::vector<std::pair<int, int>> hostObjects = {{4, 1},   {965, 2}, {967, 3}, {969, 4}, {971, 5}, {973, 6},
                                                      {977, 7}, {7, 8},   {436, 9}, {233, 10}};

// Each case gives a name, a script run after the prelude, the output it must print and the host
// calls it must make, written slot(args) with #n for a handle. The prelude's own calls are not
// listed, so the first case's 971(#1) is a second drcTool read, which gives a new object and makes
// `is` False. Creating a P.pointArray shows as 1082() and releasing it as 1084(#100), so those
// bracket every case that makes one. Calls refused with TypeError reach no slot, as their shorter
// call lists show.
const std::vector<BehaviourCase> toolCases = {
    {"tools are borrowed, true, distinct per read and not constructible",
     "print(bool(G), bool(Q), bool(B), bool(R), bool(X), bool(V), L.drcTool is R)\n"
     "print(err(lambda: P.extractionModule()))\n"
     "print([err(getattr(P, n))[:9] for n in ('backgroundModule', 'barcodeModule', 'booleanHandler', 'drc', "
     "'view3dModule')])\n"
     "del G, Q, B, R, X, V",
     "True True True True True True False\nTypeError:PlandrelPy.extractionModule: No constructor defined!\n"
     "['TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError']\n",
     q({"971(#1)"})},
    {"an object without a handle is false and reaches no host",
     "x = P.drc.__new__(P.drc)\nprint(bool(x), err(lambda: x.clearDRC())[:12])", "False RuntimeError\n", q({})},
    {"tool properties take their own class only",
     "L.view3dTool = V; L.barcodeTool = Q\nprint(err(lambda: setattr(L, 'view3dTool', R))[:10])",
     "TypeError:\n", q({"978(#1,#7)", "968(#1,#3)"})},

    // backgroundModule
    {"background floats in order; an int for a float",
     "G.backgroundOffset(2, 1.5, -3.0); G.backgroundScale(1, 2, 3); G.backgroundRotate(4, -0.25)", "",
     q({"16(#2,2,1.5,-3)", "17(#2,1,2,3)", "19(#2,4,-0.25)"})},
    {"background int results keep their sign",
     "print(G.addBackground('img.png'), G.backgroundTransparencyGet(3), G.toFront(1))", "-1 -1 -7\n",
     q({"15(#2,\"img.png\")", "29(#2,3)", "50(#2,1)"})},
    {"setRisingThreshold by truth value",
     "G.setRisingThreshold(True); G.setRisingThreshold(None); G.setRisingThreshold(0); G.setRisingThreshold(2.5)\n"
     "G.setRisingThreshold(Falsy())\nprint(err(lambda: G.setRisingThreshold('yes'))[:10])",
     "TypeError:\n", q({"38(#2,true)", "38(#2,false)", "38(#2,false)", "38(#2,true)", "38(#2,false)"})},
    {"members without arguments refuse one",
     "print(err(lambda: G.hideAll(1))[:10], err(lambda: G.showAll(1))[:10], err(lambda: G.clearBackground(1))[:10])",
     "TypeError: TypeError: TypeError:\n", q({})},
    {"background types: no int for a text, no text for a number, positional only",
     "print(err(lambda: G.addBackground(1))[:10], err(lambda: G.setThreshold('1'))[:10], "
     "err(lambda: G.hide(x=1))[:10], err(lambda: G.hide(1.0))[:10])",
     "TypeError: TypeError: TypeError: TypeError:\n", q({})},

    // barcodeModule
    {"placeBarcode takes a point and a QPoint in order", "Q.placeBarcode(P.point(1, 2), P.QPoint(3, 4))", "",
     q({"53(#3,(1,2),(3,4))"})},
    {"placeBarcode refuses None", "print(err(lambda: Q.placeBarcode(None, P.point()))[:10])", "TypeError:\n", q({})},
    {"ratio: an int as a double, no text",
     "Q.ratio = 2\nprint(err(lambda: setattr(Q, 'ratio', 'x'))[:10], Q.ratio)", "TypeError: 0.0\n",
     q({"66(#3,2)", "65(#3)"})},
    {"data: bytes as UTF-8, read back as str",
     "Q.data = 'ü'.encode()\nprint(repr(Q.data))", "''\n", q({"64(#3,\"ü\")", "63(#3)"})},

    // booleanHandler
    {"boolOnLayer defaults and keywords",
     "B.boolOnLayer(1, 2, 3, 'or')\nB.boolOnLayer(layerA=1, layerB=2, layerResult=3, operation='and', border=5)\n"
     "print(err(lambda: B.boolOnLayer(1, 2, 3, 'or', size=1))[:10])",
     "TypeError:\n", q({"107(#4,1,2,3,\"or\",0,0,0)", "107(#4,1,2,3,\"and\",0,0,5)"})},
    {"addA and addB choose by the argument's class",
     "a = P.pointArray(); r = P.rect(); r.set(1, 2, 3, 4)\n"
     "B.addA(r); B.addA(a); B.addA(E); B.addB(P.QRect()); B.addB(a); B.addB(E)\ndel a",
     "",
     q({"1082()", "103(#4,[1,4,3,2])", "99(#4,#100)", "105(#4,#10)", "104(#4,[0,0,-1,-1])", "100(#4,#100)",
        "106(#4,#10)", "1084(#100)"})},
    {"addA refuses None and other classes",
     "print(err(lambda: B.addA(None))[:10], err(lambda: B.addB(C))[:10], err(lambda: B.setA(1))[:10])",
     "TypeError: TypeError: TypeError:\n", q({})},
    {"getResultingPolygon gives None for no polygon", "print(B.getResultingPolygon())", "None\n", q({"96(#4)"})},

    // drc
    {"addViolation defaults type before status",
     "R.addViolation('n', 1.5, P.point(1, 2), P.QPoint(3, 4))\n"
     "R.addViolation(name='m', value=2, p1=P.point(), p2=P.point(), status=2)",
     "", q({"623(#5,\"n\",1.5,(1,2),(3,4),0,0)", "623(#5,\"m\",2,(0,0),(0,0),0,2)"})},
    {"layer defaults of -1",
     "R.exactInside(1, 2, 3); R.layerCombination(4, 5); R.minimumInside(1, 2, 3, layer3=7)", "",
     q({"632(#5,1,2,3,-1,-1)", "641(#5,4,5,-1,-1,-1)", "659(#5,1,2,3,-1,7)"})},
    {"flag defaults differ per member",
     "R.minimumSize(1, 2); R.noSpikesOnLayer(3); R.minimumDistanceOrOverlap(1, 2, 3); R.minimumNotchOnLayer(4, 5)", "",
     q({"666(#5,1,2,false,true)", "680(#5,3,false)", "654(#5,1,2,3,true)", "661(#5,4,5,false,false)"})},
    {"doubles and ints in Python order", "R.maximumAngleOnLayer(1.5, 2); R.densityOnLayer(1, 2, 3.5, 4)", "",
     q({"644(#5,1.5,2,false)", "629(#5,1,2,3.5,4)"})},
    {"unnamed arguments are positional only",
     "print(err(lambda: R.circleRadiusOnLayer(a=1, b=2, c=3))[:10])\nR.circleRadiusOnLayer(1, 2, 3)", "TypeError:\n",
     q({"626(#5,1,2,3)"})},
    {"violation points are new values",
     "a = R.getViolationPoint1(0); b = R.getViolationPoint1(0); a.setX(5)\n"
     "print(type(a).__name__, a is b, a, b, R.getViolationPoint2(1))",
     "point False (5,0) (0,0) (0,0)\n", q({"638(#5,0)", "638(#5,0)", "639(#5,1)"})},
    {"ruleName takes bytes, reads str", "R.ruleName = b'r1'\nprint(type(R.ruleName).__name__)", "str\n",
     q({"714(#5,\"r1\")", "713(#5)"})},
    {"mergeBefore by truth value, no float for an int",
     "R.angle90OnLayer(1, None); R.angle90OnLayer(1, 0); R.angle90OnLayer(1, 1)\n"
     "print(err(lambda: R.noBoxOnLayer(2.0))[:10], err(lambda: R.noBoxOnLayer(2 ** 31))[:10])",
     "TypeError: TypeError:\n", q({"624(#5,1,false)", "624(#5,1,false)", "624(#5,1,true)"})},
    {"errorCount is read at every access", "R.errorCount; R.errorCount; R.errorCount = 3", "",
     q({"709(#5)", "709(#5)", "710(#5,3)"})},
    {"QPoint arguments refuse None", "print(err(lambda: R.setCheckRegion(P.point(), None))[:10])", "TypeError:\n", q({})},

    // extractionModule
    {"inductanceCalc default, by position and by keyword",
     "X.inductanceCalc(); X.inductanceCalc(50); X.inductanceCalc(frequency=2.5)", "",
     q({"829(#6,1000000)", "829(#6,50)", "829(#6,2.5)"})},
    {"calcResistance lends its point array",
     "a = P.pointArray()\nprint(X.calcResistance(a, 1, 2), bool(a))\n"
     "print(err(lambda: X.calcResistance(None, 1, 2))[:10], err(lambda: X.calcResistance(a, 1.0, 2))[:10])\ndel a",
     "3.0 True\nTypeError: TypeError:\n", q({"1082()", "823(#6,#100,1,2)", "1084(#100)"})},
    {"extractComponent texts in order", "X.extractComponent('nmos', b'lib')", "",
     q({"824(#6,\"nmos\",\"lib\")"})},
    {"inductanceAdd takes an element, never None",
     "X.inductanceAdd(E, 3)\nprint(err(lambda: X.inductanceAdd(None, 3))[:10], err(lambda: X.setDetailsResistance(d=1))[:10])",
     "TypeError: TypeError:\n", q({"827(#6,#10,3)"})},

    // view3dModule
    {"rotate defaults", "V.rotate(3); V.rotate(3, 90.5, spiral=1)", "",
     q({"1678(#7,3,360,0,-1)", "1678(#7,3,90.5,1,-1)"})},
    {"extrude keywords in any order",
     "V.extrude(1, 0, 10); V.extrude(source=1, topLevel=10, bottomLevel=0, destLayer=4)", "",
     q({"1675(#7,1,0,10,-1)", "1675(#7,1,0,10,4)"})},
    {"deposit default and the egdeCover keyword", "V.deposit(2, False, 5); V.deposit(2, False, 5, egdeCover=3)", "",
     q({"1681(#7,2,false,5,-1,0)", "1681(#7,2,false,5,-1,3)"})},
    {"the kept names soucre and egdeCover are the only keywords",
     "V.depositFill(soucre=2, invert=True, toLevel=7)\n"
     "print(err(lambda: V.depositFill(source=2, invert=True, toLevel=7))[:10], "
     "err(lambda: V.deposit(2, False, 5, edgeCover=3))[:10])",
     "TypeError: TypeError:\n", q({"1682(#7,2,true,7,-1)"})},
    {"extrudeCurved lends its edge, refuses None",
     "a = P.pointArray()\nV.extrudeCurved(1, a)\nprint(err(lambda: V.extrudeCurved(1, None))[:10])\ndel a",
     "TypeError:\n", q({"1082()", "1676(#7,1,#100,-1)", "1084(#100)"})},
    {"blockToModel: four ints by position",
     "print(err(lambda: V.blockToModel(1, 2, 3))[:10], err(lambda: V.blockToModel(a=1, b=2, c=3, d=4))[:10])\n"
     "V.blockToModel(1, 2, 3, 4); V.export3d(b'm.stl')",
     "TypeError: TypeError:\n", q({"1685(#7,1,2,3,4)", "1696(#7,\"m.stl\")"})},
};

} // namespace

// An empty subclass, so these tests get their own fixture name over PluginTest's fake host.
class ToolClassTest : public PluginTest
{
};

// All cases share one table of results, so every case sees the same handles and canned returns.
TEST_F(ToolClassTest, MembersSeenFromScripts)
{
    // A copy, so the extra results below stay local to this test.
    std::vector<std::pair<int, int>> results = hostObjects;
    // These match the printed values of the cases: addBackground, backgroundTransparencyGet and
    // toFront print -1 -1 -7 from slots 15, 29 and 50, and calcResistance's 3 from slot 823 prints
    // as the float 3.0.
    results.insert(results.end(), {{15, -1}, {29, -1}, {50, -7}, {823, 3}});
    // Runs every case of the table with the prelude in front and these results set.
    expectBehaviour(toolCases, prelude, results);
}

// Only the layout has a result here; the six tool slots are given none, and each tool property
// then reads as None.
TEST_F(ToolClassTest, ToolPropertiesGiveNoneWithoutATool)
{
    fake->setResult(4, 1);
    QString output;
    // Each property read still calls its slot once with the layout #1, in the order the script
    // reads them.
    EXPECT_EQ(callsOf(QStringLiteral("import PlandrelPy as P\nL = P.project.currentLayout()\n"
                                     "print(L.backgroundTool, L.barcodeTool, L.booleanTool, L.drcTool, "
                                     "L.extractionTool, L.view3dTool)\n"),
                      &output),
              q({"4()", "965(#1)", "967(#1)", "969(#1)", "971(#1)", "973(#1)", "977(#1)"}));
    // None is printed for every tool, so a missing tool raises nothing.
    EXPECT_EQ(output, QStringLiteral("None None None None None None\n"));
}

// setFreshResults(96) makes each call of slot 96 yield a new handle, so a and b hold two different
// polygons, #100 and #101, while c shares a's polygon.
TEST_F(ToolClassTest, EachResultingPolygonIsFreedOnceWhenItsLastReferenceGoes)
{
    // Handle 1 is the layout and 4 its boolean tool, which appears as #4 in slot 96's calls.
    fake->setResult(4, 1);
    fake->setResult(969, 4);
    fake->setFreshResults(96);
    QString output;
    // del a frees nothing because c still refers to #100; b is deleted before the '-' line and c
    // after it.
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\nB = P.project.currentLayout().booleanTool\n"
                                                     "a = B.getResultingPolygon(); b = B.getResultingPolygon(); c = a\n"
                                                     "del a\nprint(type(c).__name__, bool(b))\ndel b\nprint('-')\ndel c\n"),
                                      &output);
    // bool(b) being True shows b still held its polygon when it was printed.
    EXPECT_EQ(output, QStringLiteral("pointArray True\n-\n"));
    // One release per polygon: #101 when b goes and #100 only when c, its last reference, goes; no
    // release follows del a.
    EXPECT_EQ(calls, q({"4()", "969(#1)", "96(#4)", "96(#4)", "1084(#101)", "1084(#100)"}));
}
