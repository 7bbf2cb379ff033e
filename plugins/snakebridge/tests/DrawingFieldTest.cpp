// The drawing-field classes seen from scripts: overload choice, defaults and keywords, None and wrong
// types, out-of-range integers, borrowed and owned results, properties, and the road to the 3D field.
#include "PluginFixture.h"

namespace {

// Host objects of the prelude: L layout #1, D its drawing field #2, C a cell #3, L3 its 3D window #4,
// D3 the 3D drawing field #5; slot 619 answers the 3D cell #6, slot 449 the point array #7.
const char *const prelude =
    "import PlandrelPy as P\n"
    "L = P.project.currentLayout()\n"
    "D = L.drawing\n"
    "C = D.findCell('c')\n"
    "L3 = P.project.getLayout3d(L)\n"
    "D3 = L3.drawing\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n";

// Pairs each host slot with the object number it answers, so the expected call lists can name host
// objects #1 to #7. Slot 4 gives the layout #1, slot 7 the drawing field #2 (recorded as "7(#1)"
// when a case reads L.drawing), slot 436 the cell #3, slot 1147 the 3D window #4 and slot 995 the
// 3D field #5. Objects a script builds itself, such as intList or stringList, appear as #100 and
// #101 instead, in the order they are made. Reading L.drawing twice gives two script objects for
// the same #2, which is why `is` prints False.
const std::vector<std::pair<int, int>> hostObjects = {{4, 1}, {7, 2}, {436, 3}, {1147, 4}, {995, 5}, {619, 6}, {449, 7}};

// Each case holds a name, a script run after the prelude, the text it must print and, built by q,
// the host calls it must make in order, written as slot(receiver,arguments). A case's list names
// only its own calls: "box" expects just 376(#2), though the prelude also reads L.drawing.
// Defaults show in the recorded arguments. D.copyTouching(1, 2, 3) records 402(#2,1,2,3,-1), the
// -1 being layerOutB's default in the signature text at the end, while layerOutB=4 records
// 402(#2,1,2,3,4). A refused call, like alignValue(2.5), expects an empty list, so the host is
// never reached.
const std::vector<BehaviourCase> drawingFieldCases = {
    // Frame.
    {"a drawing field is true", "print(bool(D), type(D).__name__)", "True drawingField\n", q({})},
    {"no constructor", "print(err(lambda: P.drawingField()))",
     "TypeError:PlandrelPy.drawingField: No constructor defined!\n", q({})},
    {"two reads, two objects", "print(L.drawing is L.drawing)", "False\n", q({"7(#1)", "7(#1)"})},
    {"box", "D.box()", "", q({"376(#2)"})},
    {"addCell null is None", "print(D.addCell())", "None\n", q({"359(#2)"})},
    {"autoRuler takes point and QPoint", "D.autoRuler(P.point(3, 4)); D.autoRuler(P.QPoint(3, 4))", "",
     q({"371(#2,(3,4))", "371(#2,(3,4))"})},
    {"autoRuler None", "print(err(lambda: D.autoRuler(None)))", "RuntimeError:\n", q({})},
    {"autoRuler two ints", "print(err(lambda: D.autoRuler(3, 4))[:10])", "TypeError:\n", q({})},
    {"cellrefarray in call order, bytes as text", "D.cellrefarray('A', 2, 3); D.cellRef(b'A')", "",
     q({"381(#2,\"A\",2,3)", "380(#2,\"A\")"})},
    {"alignValue refuses a float", "print(err(lambda: D.alignValue(2.5))[:10])", "TypeError:\n", q({})},
    {"unnamed arguments take no keyword", "print(err(lambda: D.coil(n=1))[:10], err(lambda: D.setWidth(width=1))[:10])",
     "TypeError: TypeError:\n", q({})},
    // Copying, deleting, extracting and finding.
    {"copyTouching default and keyword", "D.copyTouching(1, 2, 3); D.copyTouching(1, 2, 3, layerOutB=4)", "",
     q({"402(#2,1,2,3,-1)", "402(#2,1,2,3,4)"})},
    {"copyOverlapping and copyTouchingOrOverlapping", "D.copyOverlapping(1, 2, 3); D.copyTouchingOrOverlapping(layerA=5, layerB=6, layerOutA=7)",
     "", q({"403(#2,1,2,3,-1)", "404(#2,5,6,7,-1)"})},
    {"copyDimension keeps its misspelt keyword",
     "D.copyDimension(1, 2, 3, 4, 5); D.copyDimension(1, 2, 3, maxLangth=9, layerDest=5, layerSource=6)\n"
     "print(err(lambda: D.copyDimension(1, 2, 3, maxLength=9, layerDest=5))[:10])",
     "TypeError:\n", q({"401(#2,1,2,3,4,5,-1)", "401(#2,1,2,3,9,5,6)"})},
    {"densityFill", "D.densityFill(1, 0.5, 2, 3, 4, 5); D.densityFill(1, 2, 3, 4, 5, 6, grid=7)", "",
     q({"429(#2,1,0.5,2,3,4,5,0)", "429(#2,1,2,3,4,5,6,7)"})},
    {"copyArea overloads",
     "r = P.rect(); r.set(1, 2, 3, 4)\nD.copyArea(r, 2, 3); D.copyArea(1, 2, 3, 4)\nprint(err(lambda: D.copyArea(None, 2, 3)))",
     "RuntimeError:\n", q({"399(#2,[1,4,3,2],2,3)", "400(#2,1,2,3,4)"})},
    {"crossSection overloads", "D.crossSection(); D.crossSection(P.point(1, 2), P.point(3, 4))", "",
     q({"410(#2)", "411(#2,(1,2),(3,4))"})},
    {"deleteLayer overloads", "D.deleteLayer(3); D.deleteLayer(3, 4)\nprint(err(lambda: D.deleteLayer(3.0))[:10])",
     "TypeError:\n", q({"423(#2,3)", "424(#2,3,4)"})},
    {"deleteLayers lends the script's list", "l = P.intList()\nD.deleteLayers(l)\nprint(bool(l))\ndel l", "True\n",
     q({"832()", "425(#2,#100)", "833(#100)"})},
    {"deleteCell None", "print(err(lambda: D.deleteCell(None)))", "RuntimeError:\n", q({})},
    {"deleteCell wrong class", "print(err(lambda: D.deleteCell(D))[:10])", "TypeError:\n", q({})},
    {"null cells are None, empty lists empty", "print(D.findTopCell(), D.copyLayerToCell(1), D.findCellRegExp('x'))",
     "None None []\n", q({"438(#2)", "405(#2,1)", "437(#2,\"x\")"})},
    {"found cell is borrowed", "c = D.findCell('a')\nprint(type(c).__name__, bool(c))\ndel c", "cell True\n",
     q({"436(#2,\"a\")"})},
    // Flattening, grouping, import, moving and views.
    {"fillSelectedShapes by name or cell",
     "D.fillSelectedShapes('A'); D.fillSelectedShapes(C); D.fillSelectedShapes(cellname='A', align=2); D.fillSelectedShapes(cell=C)",
     "", q({"441(#2,\"A\",0)", "442(#2,#3,0)", "441(#2,\"A\",2)", "442(#2,#3,0)"})},
    {"fillSelectedShapes None", "print(err(lambda: D.fillSelectedShapes(None)))", "RuntimeError:\n", q({})},
    {"getPoints is owned and freed once", "a = D.getPoints()\nb = a\ndel a\nprint(type(b).__name__)\ndel b",
     "pointArray\n", q({"449(#2)", "1084(#7)"})},
    {"getView out-parameters", "D.getView(P.pointerDouble(), P.pointerInt(), None)\nprint(err(lambda: D.getView(1, None, None))[:10])",
     "TypeError:\n", q({"447(#2,ptr,ptr,null)"})},
    {"getView refuses host objects", "print(err(lambda: D.getView(C, None, None))[:10])", "TypeError:\n", q({})},
    {"oaFindCell lends the script's lists",
     "a = P.stringList(); b = P.stringList()\nprint(D.oaFindCell('l', 'c', 'v', a, b), repr(D.oaGetCellName('l', 'c', 'v', a, b)))\ndel a, b",
     "None ''\n",
     q({"1594()", "1594()", "468(#2,\"l\",\"c\",\"v\",#100,#101)", "469(#2,\"l\",\"c\",\"v\",#100,#101)", "1595(#100)",
        "1595(#101)"})},
    {"mapLayer lends the script's translator", "t = P.layerTranslator()\nD.mapLayer(t)\ndel t", "",
     q({"876()", "463(#2,#100)", "877(#100)"})},
    {"mapLayer None", "print(err(lambda: D.mapLayer(None)))", "RuntimeError:\n", q({})},
    {"views and imports in call order", "D.importView('a', 'b', 'c'); D.openView('a', 'b', 'c')", "",
     q({"457(#2,\"a\",\"b\",\"c\")", "471(#2,\"a\",\"b\",\"c\")"})},
    // pathDeselect to setMirrorx.
    {"point overloads", "D.point(3, 4); D.point(P.QPoint(3, 4)); D.point(P.point(3, 4)); D.pointRel(1, 2); D.pointMove(P.point(5, 6))",
     "", q({"479(#2,3,4)", "480(#2,(3,4))", "480(#2,(3,4))", "482(#2,1,2)", "487(#2,(5,6))"})},
    {"p takes floats, point refuses them", "D.p(3, 4); D.pRel(0.5, 1)\nprint(err(lambda: D.point(3.5, 4))[:10])",
     "TypeError:\n", q({"481(#2,3,4)", "484(#2,0.5,1)"})},
    {"scale overloads", "D.scale(); D.scale(2.0); D.scale(2); D.scale(P.point(1, 2), P.point(3, 4))", "",
     q({"506(#2)", "507(#2,2)", "507(#2,2)", "508(#2,(1,2),(3,4))"})},
    {"removeOverlap overloads", "D.removeOverlap(); D.removeOverlap(1)", "", q({"496(#2)", "497(#2,1)"})},
    {"setCell by name answers, by cell not", "print(D.setCell('x'), D.setCell(C))\nprint(err(lambda: D.setCell(None)))",
     "False None\nRuntimeError:\n", q({"518(#2,\"x\")", "519(#2,#3)"})},
    {"scaledCell null", "print(D.scaledCell(C, 2, 0.5))", "None\n", q({"520(#2,#3,2,0.5)"})},
    {"separateLayer passes the other field second", "D.separateLayer(D, 3)", "", q({"544(#2,#2,3)"})},
    {"separateLayer None", "print(err(lambda: D.separateLayer(None, 3)))", "RuntimeError:\n", q({})},
    {"kept misspellings", "D.setMirrorx(); D.scaleEins(); D.deleteActuellCell()", "",
     q({"546(#2)", "525(#2)", "417(#2)"})},
    // textSelect to DBUToUu and the properties.
    {"unit conversions", "print(D.mToDBU(1), D.DBUToUu(3))\nprint(err(lambda: D.DBUToUu(2.5))[:10])",
     "0 0.0\nTypeError:\n", q({"560(#2,1)", "564(#2,3)"})},
    {"currentCell", "print(D.currentCell)\nD.currentCell = C\nprint(err(lambda: setattr(D, 'currentCell', None)))",
     "None\nRuntimeError:\n", q({"567(#2)", "568(#2,#3)"})},
    {"firstCell", "print(D.firstCell)\nprint(err(lambda: setattr(D, 'firstCell', C))[:10])", "None\nTypeError:\n",
     q({"569(#2)"})},
    {"int property refuses a float", "D.gridX = 3\nprint(err(lambda: setattr(D, 'gridX', 3.0))[:10])", "TypeError:\n",
     q({"578(#2,3)"})},
    {"bool property takes None and ints", "D.gridauto = None; D.gridauto = 2; D.gridauto = True", "",
     q({"588(#2,false)", "588(#2,true)", "588(#2,true)"})},
    {"previousCell is a text", "D.previousCell = 'top'\nprint(repr(D.previousCell))", "''\n",
     q({"592(#2,\"top\")", "591(#2)"})},
    {"properties cannot be deleted", "print(err(lambda: delattr(D, 'gridX'))[:14])", "AttributeError\n", q({})},
    // Integers out of the host's 32-bit range are refused, never wrapped.
    {"32-bit range", "D.alignValue(-2**31); D.alignValue(2**31 - 1)\n"
                     "print(err(lambda: D.alignValue(2**31))[:10], err(lambda: D.point(0, -2**31 - 1))[:10], "
                     "err(lambda: D.point(P.point(2**31, 0)))[:10], err(lambda: setattr(D, 'gridY', 2**40))[:10])",
     "TypeError: TypeError: TypeError: TypeError:\n", q({"368(#2,-2147483648)", "368(#2,2147483647)"})},
    // The 3D drawing field and its road.
    {"3D field from the 3D window", "print(bool(D3), type(D3).__name__, D3.addCell(), D3.isEmpty())",
     "True drawingField3d None False\n", q({"593(#5)", "595(#5)"})},
    {"3D cells are borrowed and distinct", "a = D3.currentCell; b = D3.currentCell\nprint(a is b, type(a).__name__)\ndel a, b",
     "False cell3d\n", q({"619(#5)", "619(#5)"})},
    {"3D currentCell takes a 3D cell only", "D3.currentCell = D3.currentCell\nprint(err(lambda: setattr(D3, 'currentCell', C))[:10], "
                                            "err(lambda: setattr(D3, 'currentCell', None)))",
     "TypeError: RuntimeError:\n", q({"619(#5)", "620(#5,#6)"})},
    {"booleanSelected and zScale", "print(D3.booleanSelected(2), err(lambda: D3.booleanSelected(2.0))[:10])\nD3.zScale = 2",
     "False TypeError:\n", q({"610(#5,2)", "618(#5,2)"})},
    {"3D window's drawing refuses None as a type mismatch",
     "L3.drawing = D3\nprint(err(lambda: setattr(L3, 'drawing', None))[:10], err(lambda: setattr(L3, 'drawing', D))[:10])",
     "TypeError: TypeError:\n", q({"996(#4,#5)"})},
    // What the binding library shows.
    {"signature texts",
     "print(P.drawingField.box.__doc__.strip())\nprint(P.drawingField.copyTouching.__doc__.strip())\n"
     "print(P.drawingField.addCell.__doc__.strip())\nprint(P.drawingField.getView.__doc__.strip())",
     "box(self: PlandrelPy.drawingField) -> None\n"
     "copyTouching(self: PlandrelPy.drawingField, layerA: int, layerB: int, layerOutA: int, layerOutB: int = -1) -> None\n"
     "addCell(self: PlandrelPy.drawingField) -> object\n"
     "getView(self: PlandrelPy.drawingField, arg0: PlandrelPy.pointerInt | PlandrelPy.pointerDouble, "
     "arg1: PlandrelPy.pointerInt | PlandrelPy.pointerDouble, arg2: PlandrelPy.pointerInt | PlandrelPy.pointerDouble) -> None\n",
     q({})},
};

} // namespace

// Adds nothing to PluginTest; it only gives the drawing-field cases their own fixture name, so
// that TEST_F sets them up with PluginTest's fixture.
class DrawingFieldTest : public PluginTest
{
};

// Runs every drawing-field case through one fixture. Ownership shows in the expected calls. A
// borrowed result, such as the cell from findCell ("436(#2,\"a\")"), brings no later host call. An
// owned one, such as the point array from getPoints, brings exactly one release, 1084(#7), after
// both names for it are deleted. A list the script made, like intList, is created by 832(), lent
// as #100 to 425 and freed by 833(#100) when the script deletes it.
TEST_F(DrawingFieldTest, MembersSeenFromScripts)
{
    // Hands over the cases, the prelude that binds L, D, C, L3, D3 and err, and the slot-to-number
    // table. The err helper turns an exception into its class name, a colon and the first line of
    // its message. That is why the expectations cut the text with [:10] when only "TypeError:"
    // matters, and why a None passed where a host object is needed prints "RuntimeError:" with
    // nothing after it. The 32-bit cases rest on the same helper: alignValue(-2**31) records
    // 368(#2,-2147483648), while 2**31 yields "TypeError:" and no call at all.
    expectBehaviour(drawingFieldCases, prelude, hostObjects);
}
