// The cell and element classes seen from scripts: overload choice, defaults and keywords, None and
// wrong types, 16-bit and untyped arguments, owned and borrowed results, the out-parameter record, and
// the walks over cells and elements in 2D and 3D; layerTranslator's ownership.
#include "PluginFixture.h"

namespace {

// Host objects of the prelude: L layout #1, D its drawing field #2, C a cell #3, E an element #4, N an
// element list node #5, L3 a 3D window #6, D3 its drawing field #7, C3 a 3D cell #8, N3 a 3D element node
// #9, E3 a 3D element #10, CL a cell list node #13, CL3 a 3D cell list node #14. getTrans answers the
// transformation #11, nextElement the node #12, nextCell the node #15, depend the cell #3.
const char *const prelude =
    "import PlandrelPy as P\n"
    "L = P.project.currentLayout()\n"
    "D = L.drawing\n"
    "C = D.findCell('c')\n"
    "E = C.selectedElement()\n"
    "N = C.firstElement\n"
    "CL = D.firstCell\n"
    "L3 = P.project.getLayout3d(L)\n"
    "D3 = L3.drawing\n"
    "C3 = D3.currentCell\n"
    "N3 = C3.firstElement\n"
    "E3 = N3.thisElement\n"
    "CL3 = D3.firstCell\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n";

// Each pair gives a host slot and the object number the fake answers. Slot 719 answers #3 too, so
// E.depend() and the cell found by findCell wrap the same host object. Objects that scripts make
// themselves get numbers from #100 up, as the expected calls show.
const std::vector<std::pair<int, int>> hostObjects = {
    {4, 1},   {7, 2},    {436, 3},  {233, 4},  {281, 5},  {1147, 6}, {995, 7}, {619, 8},
    {294, 9}, {821, 10}, {733, 11}, {817, 12}, {719, 3},  {569, 13}, {621, 14}, {298, 15}};

// In these cases a pointArray made by a script is #100: created through 1082 and freed through
// 1084 when deleted. Points and rectangles travel by value as (x,y) and [..] lists. The addBox
// signature text is "addBox(*args, **kwargs)" because the method has several overloads.
const std::vector<BehaviourCase> cellCases = {
    {"objects are true and cannot be made by scripts",
     "print(bool(C), bool(E), bool(N), bool(CL), bool(C3), bool(E3), bool(N3), bool(CL3))\n"
     "print(err(lambda: P.cell()))\n"
     "print([err(getattr(P, n))[:9] for n in ('cellList', 'elementList', 'element', 'cell3d', 'cellList3d', "
     "'element3d', 'elementList3d')])",
     "True True True True True True True True\nTypeError:PlandrelPy.cell: No constructor defined!\n"
     "['TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError', 'TypeError']\n",
     q({})},
    {"addBox overloads by the first argument's class",
     "a = P.pointArray(); r = P.rect(); r.set(1, 2, 3, 4)\n"
     "print(C.addBox(1, 2, 3, 4, 5), C.addBox(a, 6), C.addBox(r, 7), C.addBox(P.QRect(), 8))\ndel a",
     "None None None None\n",
     q({"1082()", "108(#3,1,2,3,4,5)", "109(#3,#100,6)", "110(#3,[1,4,3,2],7)", "110(#3,[0,0,-1,-1],8)",
        "1084(#100)"})},
    {"addCellrefArray overloads",
     "a = P.pointArray()\nC.addCellrefArray(C, a, 2, 3); C.addCellrefArray(C, P.point(1, 2), P.QPoint(3, 4), 2, 3)\ndel a",
     "", q({"1082()", "112(#3,#3,#100,2,3)", "113(#3,#3,(1,2),(3,4),2,3)", "1084(#100)"})},
    {"addCircle keywords and default",
     "C.addCircle(layer=1, center=P.point(2, 3), radius=4); C.addCircle(1, P.point(2, 3), circlePoint=P.point(5, 6))\n"
     "C.addCircle(1, P.point(2, 3), P.point(5, 6), 7); C.addCircle(1, P.QPoint(2, 3), 4, numPoint=9)",
     "", q({"115(#3,1,(2,3),4,0)", "116(#3,1,(2,3),(5,6),0)", "116(#3,1,(2,3),(5,6),7)", "115(#3,1,(2,3),4,9)"})},
    {"unnamed arguments take no keyword", "print(err(lambda: C.addBox(layer=1))[:10])", "TypeError:\n", q({})},
    {"addCellref refuses None and other classes",
     "print(err(lambda: C.addCellref(None, P.point()))[:10], err(lambda: C.addCellref(E, P.point()))[:10])",
     "TypeError: TypeError:\n", q({})},
    {"selectedElement passes null or the element",
     "print(type(C.selectedElement()).__name__)\nC.selectedElement(None); C.selectedElement(E); C.selectedElement(e=E)\n"
     "print(err(lambda: C.selectedElement(C))[:10])",
     "element\nTypeError:\n", q({"233(#3,null)", "233(#3,null)", "233(#3,#4)", "233(#3,#4)"})},
    {"copySelect default point", "C.copySelect(); C.copySelect(P.point(1, 2)); C.copySelect(p=P.QPoint(3, 4))", "",
     q({"155(#3,(0,0))", "155(#3,(1,2))", "155(#3,(3,4))"})},
    {"None for a point, a rectangle or a text is refused before the host",
     "print(err(lambda: C.copySelect(None))[:10], err(lambda: C.cSelect(None))[:10], "
     "err(lambda: C.addCircle(1, None, 4))[:10], err(lambda: C.addText(1, P.point(), None))[:10], "
     "err(lambda: C.scaleSelect(P.point(), None))[:10])",
     "TypeError: TypeError: TypeError: TypeError: TypeError:\n", q({})},
    {"cellName takes bytes, refuses None",
     "C.cellName = 'ü'.encode()\nprint(repr(C.cellName), err(lambda: setattr(C, 'cellName', None))[:10])",
     "'' TypeError:\n", q({"280(#3,\"ü\")", "279(#3)"})},
    {"firstElement round trip, None refused",
     "C.firstElement = N\nprint(C.nearestElement(P.point(1, 2)), err(lambda: setattr(C, 'firstElement', None))[:10])",
     "None TypeError:\n", q({"282(#3,#5)", "213(#3,(1,2))"})},
    {"points and rectangles are new values",
     "m = C.maximum(); n = C.maximum()\n"
     "print(type(m).__name__, m is n, m, C.minimum(), type(C.measureSpaceVisible(P.point(1, 2))).__name__)",
     "point False (0,0) (0,0) rect\n", q({"201(#3)", "201(#3)", "206(#3)", "204(#3,(1,2))"})},
    {"selection texts: defaults, keywords, bytes",
     "C.selectText('a'); C.selectText(text='a', layer=2); C.deselectText(b'x')\n"
     "C.selectLabeledShapesOnLayer(1, 'l'); C.deselectLabeledShapesOnLayer(layerText=1, label='l', layerShape=3)\n"
     "C.selectCellref(b'via'); C.deselectCellref('via')",
     "", q({"239(#3,\"a\",-1)", "239(#3,\"a\",2)", "172(#3,\"x\",-1)", "234(#3,1,\"l\",-1)", "167(#3,1,\"l\",3)",
            "231(#3,\"via\")", "166(#3,\"via\")"})},
    {"selectTouchingOrOverlapping by class",
     "a = P.pointArray()\n"
     "print(C.selectTouchingOrOverlapping(E), C.selectTouchingOrOverlapping(a), C.selectTouchingOrOverlapping(P.rect()), "
     "C.selectTouchingOrOverlapping(P.QRect()))\n"
     "print(err(lambda: C.selectTouchingOrOverlapping(C))[:10], err(lambda: C.selectTouchingOrOverlapping(None))[:10])\n"
     "del a",
     "0 0 0 0\nTypeError: TypeError:\n",
     q({"1082()", "240(#3,#4)", "241(#3,#100)", "242(#3,[0,0,0,0])", "242(#3,[0,0,-1,-1])", "1084(#100)"})},
    {"sizeAdjustSelect: a layout, None or a third integer",
     "C.sizeAdjustSelect(1, 2); C.sizeAdjustSelect(1, 2, 3); C.sizeAdjustSelect(1, 2, L); C.sizeAdjustSelect(1, 2, None)\n"
     "C.sizeAdjustSelect(value=1, type=2, l=L)\nprint(err(lambda: C.sizeAdjustSelect(1, 2, C))[:10])",
     "TypeError:\n",
     q({"251(#3,1,2,null)", "252(#3,1,2,3)", "251(#3,1,2,#1)", "251(#3,1,2,null)", "251(#3,1,2,#1)"})},
    {"scaleSelect: three points or a point and a factor",
     "C.scaleSelect(P.point(1, 1), P.point(2, 2), P.point(3, 3)); C.scaleSelect(P.point(1, 1), 2); "
     "C.scaleSelect(P.point(1, 1), 0.5)",
     "", q({"228(#3,(1,1),(2,2),(3,3))", "229(#3,(1,1),2)", "229(#3,(1,1),0.5)"})},
    {"an element given to the host stays usable", "C.deleteElement(E); C.flatCellref(E)\nprint(bool(E))", "True\n",
     q({"160(#3,#4)", "183(#3,#4)"})},
    {"mapLayer lends the script's translator", "t = P.layerTranslator()\nC.mapLayer(t)\nprint(bool(t))\ndel t",
     "True\n", q({"876()", "200(#3,#100)", "877(#100)"})},
    {"a translator made for one call is freed after it", "C.mapLayer(P.layerTranslator())", "",
     q({"876()", "200(#3,#100)", "877(#100)"})},
    {"mapLayer None", "print(err(lambda: C.mapLayer(None))[:10])", "TypeError:\n", q({})},
    {"fracture members take a layout, never None",
     "print(err(lambda: C.fractureBoxSelect(1, None))[:10], err(lambda: C.fractureLineSelect(1, 2, True, None, None))[:10])\n"
     "C.fractureBoxSelect(1, L)",
     "TypeError: TypeError:\n", q({"191(#3,1,#1)"})},
    {"the untyped pointer takes None and value records",
     "C.fractureLineSelect(1, 2, True, None, L); C.fractureLineSelect(1, 2, 0, P.pointerInt(), L)\n"
     "C.fractureLineSelect(1, 2, None, P.point(1, 2), L)",
     "", q({"192(#3,1,2,true,null,#1)", "192(#3,1,2,false,ptr,#1)", "192(#3,1,2,false,ptr,#1)"})},
    {"the untyped pointer refuses host objects and capsules",
     "print(err(lambda: C.fractureLineSelect(1, 2, True, E, L))[:10], "
     "err(lambda: C.fractureLineSelect(1, 2, True, __import__('datetime').datetime_CAPI, L))[:10])",
     "TypeError: TypeError:\n", q({})},
    {"32-bit integers", "C.deleteLayer(-2**31)\nprint(err(lambda: C.deleteLayer(2**31))[:10], err(lambda: C.deleteLayer(1.0))[:10])",
     "TypeError: TypeError:\n", q({"161(#3,-2147483648)"})},
    {"relations and answers", "print(C.replaceText('a', 'b'), C.depend(C), C.groupStructure(C))\nC.relink(C, C)",
     "0 False 0\n", q({"224(#3,\"a\",\"b\")", "164(#3,#3)", "196(#3,#3)", "222(#3,#3,#3)"})},
    {"signature texts",
     "print(P.cell.copySelect.__doc__.strip())\nprint(P.cell.selectedElement.__doc__.strip())\n"
     "print(P.cell.addBox.__doc__.strip().split('\\n')[0])",
     "copySelect(self: PlandrelPy.cell, p: PlandrelPy.QPoint = QPoint(0, 0)) -> None\n"
     "selectedElement(self: PlandrelPy.cell, e: PlandrelPy.element = None) -> object\n"
     "addBox(*args, **kwargs)\n",
     q({})},
};

// decodeRaithPxxDataList hands the host seven fresh cells in order. When the host writes nothing,
// it returns the host's answer followed by the seven zero values. decodeRaithPxxData checks each
// position's cell type, so moving the first int cell to the end is refused.
const std::vector<BehaviourCase> elementCases = {
    {"decodeRaithPxxDataList when the host writes nothing", "print(E.decodeRaithPxxDataList())",
     "(False, 0, 0.0, 0.0, 0.0, 0, 0, 0)\n", q({"793(#4,int*,double*,double*,double*,int*,int*,int*)"})},
    {"decodeRaithPxxData takes the seven cells in order",
     "c = [P.pointerInt(), P.pointerDouble(), P.pointerDouble(), P.pointerDouble(), P.pointerInt(), P.pointerInt(), "
     "P.pointerInt()]\nprint(E.decodeRaithPxxData(*c))\n"
     "print(err(lambda: E.decodeRaithPxxData(*c[1:], c[0]))[:10], err(lambda: E.decodeRaithPxxData(None, *c[1:]))[:10])",
     "False\nTypeError: TypeError:\n", q({"792(#4,int*,double*,double*,double*,int*,int*,int*)"})},
    {"encodeRaithPxxData passes plain values", "E.encodeRaithPxxData(1, 2, 3.5, 4, 5, 6, 7)", "",
     q({"778(#4,1,2,3.5,4,5,6,7)"})},
    {"layerNum and datatype are 16-bit",
     "E.layerNum = -1; E.layerNum = 32767; E.datatype = -32768\n"
     "print(err(lambda: setattr(E, 'layerNum', 40000))[:10], err(lambda: setattr(E, 'datatype', -32769))[:10], "
     "err(lambda: setattr(E, 'layerNum', 1.0))[:10], E.layerNum)\nE.setDatatype(40000)",
     "TypeError: TypeError: TypeError: 0\n", q({"787(#4,-1s)", "787(#4,32767s)", "789(#4,-32768s)", "786(#4)", "765(#4,40000)"})},
    {"maximum: a new point, or a point the host writes",
     "m = E.maximum(); n = E.maximum()\n"
     "print(m is n, type(m).__name__, E.maximum(P.point(1, 2)), E.maximum(None), E.minimumSelect(P.QPoint()))\n"
     "print(err(lambda: E.maximum(P.pointerInt()))[:10], err(lambda: E.minimum(C))[:10])",
     "False point None None None\nTypeError: TypeError:\n",
     q({"749(#4)", "749(#4)", "750(#4,ptr)", "750(#4,null)", "756(#4,ptr)"})},
    {"isCircle overloads",
     "print(E.isCircle(), E.isCircle(P.point(), P.pointerInt()), E.isCircleList(None, P.pointerDouble()))\n"
     "print(err(lambda: E.isCircle(C, None))[:10])",
     "False False False\nTypeError:\n", q({"739(#4)", "740(#4,ptr,ptr)", "741(#4,null,ptr)"})},
    {"property strings by index or key",
     "E.getPropertyString(3); E.getPropertyString('3'); E.setPropertyString(1, 'v'); E.setPropertyString(b'k', 'v')", "",
     q({"730(#4,3)", "731(#4,\"3\")", "773(#4,1,\"v\")", "774(#4,\"k\",\"v\")"})},
    {"static members on the class and on objects",
     "P.element.angle(P.point(1, 1), P.point(2, 2)); P.element.angle(P.point(1, 1), P.point(2, 2), P.point(3, 3))\n"
     "E.distance(P.QPoint(), P.QPoint())\nprint(P.element.round(2.5), E.round(2))",
     "0 0\n", q({"782((1,1),(2,2))", "781((1,1),(2,2),(3,3))", "784((0,0),(0,0))", "785(2.5)", "785(2)"})},
    {"getTrans is owned, freed once through the strans deleter",
     "t = E.getTrans(); u = t\ndel t\nprint(type(u).__name__)\ndel u", "strans\n", q({"733(#4)", "1584(#11)"})},
    {"a null owned result is None and frees nothing", "print(E.getSelectedPoints())", "None\n", q({"729(#4)"})},
    {"depend gives a borrowed cell", "c = E.depend()\nprint(type(c).__name__)\ndel c", "cell\n", q({"719(#4)"})},
    {"arguments are lent, not taken",
     "t = P.strans(); a = P.pointArray()\nE.setTrans(t); E.setPoints(a)\nprint(bool(t), bool(a))\ndel t, a", "True True\n",
     q({"1582()", "1082()", "775(#4,#100)", "771(#4,#101)", "1584(#100)", "1084(#101)"})},
    {"None for object and value arguments",
     "print(err(lambda: E.setCellRef(None))[:10], err(lambda: E.setPoints(None))[:10], err(lambda: E.setTrans(None))[:10], "
     "err(lambda: P.element.angle(None, P.point()))[:10])",
     "TypeError: TypeError: TypeError: TypeError:\n", q({})},
    {"select and bool arguments", "E.select = 1; E.select = None\nprint(E.select)", "False\n",
     q({"791(#4,true)", "791(#4,false)", "790(#4)"})},
};

// firstOnLayer and nextOnLayer take 16-bit values, so 40000 and a float are refused. Each read of
// a node property makes a new borrowed wrapper, and deleting it frees nothing.
const std::vector<BehaviourCase> listCases = {
    {"layer walks are 16-bit",
     "print(N.firstOnLayer(-1), N.nextOnLayer(32767))\nprint(err(lambda: N.firstOnLayer(40000))[:10], "
     "err(lambda: N.nextOnLayer(1.0))[:10])",
     "None None\nTypeError: TypeError:\n", q({"813(#5,-1s)", "814(#5,32767s)"})},
    {"two reads, two borrowed nodes", "a = N.nextElement; b = N.nextElement\nprint(a is b, type(a).__name__)\ndel a, b",
     "False elementList\n", q({"817(#5)", "817(#5)"})},
    {"elementList properties take their classes only",
     "N.thisElement = E; N.nextElement = N\nprint(err(lambda: setattr(N, 'thisElement', None))[:10], "
     "err(lambda: setattr(N, 'thisElement', C))[:10], err(lambda: setattr(N, 'nextElement', CL))[:10])",
     "TypeError: TypeError: TypeError:\n", q({"816(#5,#4)", "818(#5,#5)"})},
    {"two reads of nextCell, two borrowed nodes that free nothing",
     "a = CL.nextCell; b = CL.nextCell\nprint(a is b, type(a).__name__)\ndel a, b", "False cellList\n",
     q({"298(#13)", "298(#13)"})},
    {"cellList properties",
     "CL.thisCell = C; CL.nextCell = CL\nprint(CL.thisCell, err(lambda: setattr(CL, 'thisCell', None))[:10], "
     "err(lambda: setattr(CL, 'nextCell', N))[:10])",
     "None TypeError: TypeError:\n", q({"301(#13,#3)", "299(#13,#13)", "300(#13)"})},
};

// The rotateSelect case shows that integers pass where a float is taken, while 1.5 is refused
// where an integer is taken. addSlantSide keeps its argument order (b #101 before a #100), and the
// arrays are freed in the order of the del.
const std::vector<BehaviourCase> cases3d = {
    {"rotateSelect takes an int as its float, never a float as an int",
     "C3.rotateSelect(1, 2, 3, 4); C3.moveSelect(5, 6, 7)\nprint(err(lambda: C3.rotateSelect(1.5, 2.5, 3, 4))[:10])",
     "TypeError:\n", q({"293(#8,1,2,3,4)", "292(#8,5,6,7)"})},
    {"cell3d name", "C3.cellName = 'top'\nprint(repr(C3.cellName), err(lambda: C3.selectCellref(5))[:10])",
     "'' TypeError:\n", q({"297(#8,\"top\")", "296(#8)"})},
    {"addSlantSide passes its point arrays in order",
     "a = P.pointArray(); b = P.pointArray()\nE3.addSlantSide(b, a, 1, 2)\ndel a, b", "",
     q({"1082()", "1082()", "808(#10,#101,#100,1,2)", "1084(#100)", "1084(#101)"})},
    {"addPointArray flag from an int or None",
     "a = P.pointArray()\nE3.addPointArray(a, 2, 1); E3.addPointArray(a, 2, None)\n"
     "print(err(lambda: E3.addPointArray(None, 2, True))[:10])\ndel a",
     "TypeError:\n", q({"1082()", "806(#10,#100,2,true)", "806(#10,#100,2,false)", "1084(#100)"})},
    {"visible and select", "E3.visible = False\nprint(E3.select)", "False\n", q({"810(#10,false)", "811(#10)"})},
    {"3D list properties take their classes only",
     "N3.thisElement = E3; CL3.thisCell = C3\nprint(err(lambda: setattr(N3, 'nextElement', None))[:10], "
     "err(lambda: setattr(N3, 'thisElement', E))[:10], err(lambda: setattr(CL3, 'nextCell', CL))[:10], "
     "err(lambda: setattr(C3, 'firstElement', N))[:10])",
     "TypeError: TypeError: TypeError: TypeError:\n", q({"822(#9,#10)", "305(#14,#8)"})},
};

// Each translator gets its own table number (#100, #101), and each member call is logged with that
// number. Deleting b first frees #101 first. Calling __init__ again creates no second table, so
// there is one 876 and one 877.
const std::vector<BehaviourCase> translatorCases = {
    {"made and dropped: create once, delete once", "t = P.layerTranslator()\nprint(bool(t))\ndel t", "True\n",
     q({"876()", "877(#100)"})},
    {"each translator frees its own table",
     "a = P.layerTranslator(); b = P.layerTranslator()\na.mapAll(1); print(b.map(2)); a.mapLayer(3, 4); b.invert(); a.clear()\n"
     "del b\ndel a",
     "0\n", q({"876()", "876()", "878(#100,1)", "879(#101,2)", "880(#100,3,4)", "881(#101)", "882(#100)", "877(#101)",
               "877(#100)"})},
    {"a second __init__ makes nothing", "t = P.layerTranslator()\nt.__init__()\ndel t", "", q({"876()", "877(#100)"})},
    {"the drawing field lends it too", "t = P.layerTranslator()\nD.mapLayer(t)\nt2 = t\ndel t\nprint(bool(t2))\ndel t2",
     "True\n", q({"876()", "463(#2,#100)", "877(#100)"})},
    {"wrong argument types", "t = P.layerTranslator()\nprint(err(lambda: t.map('1'))[:10], err(lambda: P.layerTranslator(1))[:10])\ndel t",
     "TypeError: TypeError:\n", q({"876()", "877(#100)"})},
};

} // namespace

// answer sets a reply per object through setResultFor, so the same slot can answer differently for
// different nodes and cells in a walk.
class CellElementTest : public PluginTest
{
protected:
    // Answers slot, when run on the object self, with value.
    void answer(int slot, int self, const QVariant &value) { fake->setResultFor(slot, self, value); }

    // The road of elementRoad: layout #1, drawing field #2, cell #3, element #4.
    void answerRoadToElement()
    {
        // These are the four slots that elementRoad reads in order, each answered once, so E ends
        // up as #4.
        for (const auto &[slot, object] : std::vector<std::pair<int, int>>{{4, 1}, {7, 2}, {436, 3}, {233, 4}})
            fake->setResult(slot, object);
    }
    // This prelude is shorter than the shared one. It reaches one element with four host calls and
    // sets up nothing else.
    static constexpr const char *elementRoad =
        "import PlandrelPy as P\n"
        "E = P.project.currentLayout().drawing.findCell('c').selectedElement()\n";
};

TEST_F(CellElementTest, CellMembersSeenFromScripts) { expectBehaviour(cellCases, prelude, hostObjects); }
TEST_F(CellElementTest, ElementMembersSeenFromScripts) { expectBehaviour(elementCases, prelude, hostObjects); }
TEST_F(CellElementTest, ListMembersSeenFromScripts) { expectBehaviour(listCases, prelude, hostObjects); }
TEST_F(CellElementTest, Members3dSeenFromScripts) { expectBehaviour(cases3d, prelude, hostObjects); }
TEST_F(CellElementTest, LayerTranslatorOwnsItsTable) { expectBehaviour(translatorCases, prelude, hostObjects); }

// The chain ends when slot 298 answers 0 for node #21, so nextCell is None and the loop ends. This
// walk also relies on bool(None) being False.
TEST_F(CellElementTest, WalksTheCellsOfADesignAndTheElementsOfACell)
{
    // Drawing field #2 -> node #20 (cell #30 "top") -> node #21 (cell #31 "via1") -> end; cell #30 has the
    // nodes #40 (a box #50) and #41 (a text #51); cell #31 has no elements.
    for (const auto &[slot, object] : std::vector<std::pair<int, int>>{{4, 1}, {7, 2}, {569, 20}})
        fake->setResult(slot, object);
    answer(300, 20, 30);
    answer(298, 20, 21);
    answer(300, 21, 31);
    answer(298, 21, 0);
    answer(279, 30, QStringLiteral("top"));
    answer(279, 31, QStringLiteral("via1"));
    answer(281, 30, 40);
    answer(281, 31, 0);
    answer(815, 40, 50);
    answer(817, 40, 41);
    answer(815, 41, 51);
    answer(817, 41, 0);
    answer(736, 50, true);
    answer(745, 51, true);
    QString output;
    // The expected calls follow Python's lazy order. Element #51 calls isBox (736) before isText
    // (745) because the conditional tries box first. The name read (279) comes only after the
    // element loop, in the print.
    const QStringList calls = callsOf(QStringLiteral(
                                          "import PlandrelPy as P\n"
                                          "node = P.project.currentLayout().drawing.firstCell\n"
                                          "while node:\n"
                                          "    cell = node.thisCell\n"
                                          "    kinds = []\n"
                                          "    e = cell.firstElement\n"
                                          "    while e is not None:\n"
                                          "        element = e.thisElement\n"
                                          "        kinds.append('box' if element.isBox() else 'text' if element.isText() else '?')\n"
                                          "        e = e.nextElement\n"
                                          "    print(cell.cellName, kinds)\n"
                                          "    node = node.nextCell\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("top ['box', 'text']\nvia1 []\n"));
    EXPECT_EQ(calls, q({"4()", "7(#1)", "569(#2)", "300(#20)", "281(#30)", "815(#40)", "736(#50)", "817(#40)",
                        "815(#41)", "736(#51)", "745(#51)", "817(#41)", "279(#30)", "298(#20)", "300(#21)", "281(#31)",
                        "279(#31)", "298(#21)"}));
}

// Only the path to the 3D cell #8 is answered. firstCell (569 and 621) and firstElement (294) get
// null, and each prints None. The 3D window is read before L.drawing because D3 is assigned before
// the print line.
TEST_F(CellElementTest, AWalkEndsAtOnceWhenThereIsNothing)
{
    fake->setResult(4, 1);
    fake->setResult(7, 2);
    fake->setResult(1147, 6);
    fake->setResult(995, 7);
    fake->setResult(619, 8);
    QString output;
    const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                                     "L = P.project.currentLayout()\n"
                                                     "D3 = P.project.getLayout3d(L).drawing\n"
                                                     "print(L.drawing.firstCell, D3.firstCell, D3.currentCell.firstElement)\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("None None None\n"));
    EXPECT_EQ(calls, q({"4()", "1147(#1)", "995(#6)", "7(#1)", "569(#2)", "621(#7)", "619(#7)", "294(#8)"}));
}

// Node #60 holds cell #70 and has no next node. Cell #70's node #80 holds element #90 and has no
// next node, so exactly one line prints. The name read (296) comes after firstElement (294)
// because the print runs inside the inner loop.
TEST_F(CellElementTest, Walks3dCellsAndElements)
{
    fake->setResult(4, 1);
    fake->setResult(1147, 6);
    fake->setResult(995, 7);
    fake->setResult(621, 60);
    answer(304, 60, 70);
    answer(302, 60, 0);
    answer(296, 70, QStringLiteral("mesh"));
    answer(294, 70, 80);
    answer(821, 80, 90);
    answer(819, 80, 0);
    answer(795, 90, true);
    QString output;
    const QStringList calls = callsOf(QStringLiteral(
                                          "import PlandrelPy as P\n"
                                          "node = P.project.getLayout3d(P.project.currentLayout()).drawing.firstCell\n"
                                          "while node:\n"
                                          "    cell = node.thisCell\n"
                                          "    e = cell.firstElement\n"
                                          "    while e:\n"
                                          "        print(cell.cellName, e.thisElement.isMesh())\n"
                                          "        e = e.nextElement\n"
                                          "    node = node.nextCell\n"),
                                      &output);
    EXPECT_EQ(output, QStringLiteral("mesh True\n"));
    EXPECT_EQ(calls, q({"4()", "1147(#1)", "995(#6)", "621(#7)", "304(#60)", "294(#70)", "296(#70)", "821(#80)",
                        "795(#90)", "819(#80)", "302(#60)"}));
}

// setOutValue gives the fake a base for each slot's written cells. The expected values show
// position n receiving base plus n. For example, slot 793 with base 10 writes 11 into the first
// int cell and 17 into the seventh, so any reordering of the cells would show in the printed
// values.
TEST_F(CellElementTest, DecodedRecordKeepsTheOrderOfTheCells)
{
    answerRoadToElement();
    fake->setResult(793, true);
    fake->setOutValue(793, 10);
    fake->setOutValue(792, 20);
    QString output;
    callsOf(QString::fromUtf8(elementRoad)
                + QStringLiteral("print(E.decodeRaithPxxDataList())\n"
                                 "c = [P.pointerInt(), P.pointerDouble(), P.pointerDouble(), P.pointerDouble(), "
                                 "P.pointerInt(), P.pointerInt(), P.pointerInt()]\n"
                                 "E.decodeRaithPxxData(*c)\n"
                                 "print([x.value() for x in c])\n"),
            &output);
    EXPECT_EQ(output, QStringLiteral("(True, 11, 12.0, 13.0, 14.0, 15, 16, 17)\n[21, 22.0, 23.0, 24.0, 25, 26, 27]\n"));
}

// The 16-bit results are sign-extended: 0xFFFF reads as -1, and 0x8000 reads as -32768.
TEST_F(CellElementTest, SixteenBitResultsAreSignExtended)
{
    answerRoadToElement();
    fake->setResult(786, 0xFFFF);
    fake->setResult(788, 0x8000);
    EXPECT_EQ(py(QString::fromUtf8(elementRoad) + QStringLiteral("print(E.layerNum, E.datatype)\n")),
              QStringLiteral("-1 -32768\n"));
}

// Each py call runs in the same interpreter, so a and b survive between runs. The host answers 30
// and then 31, so each owned array must be freed with its own pointer.
TEST_F(CellElementTest, EachOwnedPointArrayIsFreedOnceWithItsOwnPointer)
{
    answerRoadToElement();
    fake->setResult(728, 30);
    py(QString::fromUtf8(elementRoad) + QStringLiteral("a = E.getPoints()\n"));
    fake->setResult(728, 31);
    py(QStringLiteral("b = E.getPoints()\nprint(a is b)\n"));
    fake->clearCalls();
    py(QStringLiteral("del a\n"));
    // Index 2 holds the free call, which sits between the run notifications that begin and end the
    // run.
    EXPECT_EQ(fake->calls().mid(2, 1), q({"1084(#30)"})); // between the run notifications
    fake->clearCalls();
    py(QStringLiteral("del b\n"));
    EXPECT_EQ(fake->calls().mid(2, 1), q({"1084(#31)"}));
    // After the calls are cleared, deleting b frees #31 exactly once.
    EXPECT_EQ(fake->count(1084), 1);
}

// Slot 876 answers null, so the translator is false. Every use raises ValueError with the text
// below before any host call. Deleting it calls no deleter, because the call list ends at 876.
TEST_F(CellElementTest, ATranslatorWithoutTableNeverReachesTheHost)
{
    fake->setResult(4, 1);
    fake->setResult(7, 2);
    fake->setResult(436, 3);
    fake->setResult(876, 0);
    QString output;
    const QStringList calls = callsOf(QStringLiteral(
                                          "import PlandrelPy as P\n"
                                          "D = P.project.currentLayout().drawing\n"
                                          "C = D.findCell('c')\n"
                                          "t = P.layerTranslator()\n"
                                          "print(bool(t))\n"
                                          "for f in (lambda: t.map(1), t.clear, lambda: C.mapLayer(t), lambda: D.mapLayer(t)):\n"
                                          "    try:\n"
                                          "        f()\n"
                                          "    except ValueError as e:\n"
                                          "        print(e)\n"
                                          "del t\n"),
                                      &output);
    const QString refused = QStringLiteral("the layerTranslator holds no host object: the host made none for it\n");
    EXPECT_EQ(output, QStringLiteral("False\n") + refused + refused + refused + refused);
    EXPECT_EQ(calls, q({"4()", "7(#1)", "436(#2,\"c\")", "876()"})); // and no deleter
}
