// Member conventions seen from scripts: defaults and keywords, overloads, None and wrong types, owned
// and borrowed handles, properties, operators the classes do not have.
#include "PluginFixture.h"

namespace {

// err runs f and reduces any exception to its type name, a colon and the first line of its
// message, or gives 'no error'. Expected outputs are therefore plain text, and many cases slice
// the result, such as [:10] to keep just 'TypeError:', so that they do not depend on pybind11's
// long overload listing. A RuntimeError whose first message line is empty prints as
// 'RuntimeError:'.
const char *const prelude =
    "import PlandrelPy as P\n"
    "L = P.project.currentLayout()\n"
    "def err(f):\n"
    "    try:\n"
    "        f()\n"
    "    except Exception as e:\n"
    "        return type(e).__name__ + ':' + str(e).split('\\n')[0]\n"
    "    return 'no error'\n";

// Each case runs with P (the module) and L (a layout window, host object #1) at hand.
const std::vector<BehaviourCase> behaviourCases = {
    {"getText defaults its value", "L.getText('c', 'l')", "", q({"913(#1,\"c\",\"l\",\"\")"})},
    {"getText by keywords", "L.getText(caption='c', lable='l', value='v')", "", q({"913(#1,\"c\",\"l\",\"v\")"})},
    {"getText refuses other keywords", "print(err(lambda: L.getText('c', label='l')))",
     "TypeError:getText(): incompatible function arguments. The following argument types are supported:\n", q({})},
    {"getBool takes no keywords", "print(err(lambda: L.getBool(caption='a', lable='b'))[:10])", "TypeError:\n", q({})},
    {"getItem with a tuple", "L.getItem('a', 'b', ('x', 'y'))", "", q({"914(#1,\"a\",\"b\",[\"x\",\"y\"])"})},
    {"getItem refuses a single text", "print(err(lambda: L.getItem('a', 'b', 'xy'))[:10])", "TypeError:\n", q({})},
    {"integer defaults", "L.getInteger('c', 'l'); L.getSize('c', 'l'); L.getLayer('l')", "",
     q({"915(#1,\"c\",\"l\",0)", "916(#1,\"c\",\"l\",1)", "917(#1,\"l\",0)"})},
    {"getDouble defaults and an int value", "L.getDouble('c', 'l'); L.getDouble('c', 'l', value=2)", "",
     q({"918(#1,\"c\",\"l\",0,1)", "918(#1,\"c\",\"l\",2,1)"})},
    {"getInteger refuses a float", "print(err(lambda: L.getInteger('c', 'l', 2.5))[:10])", "TypeError:\n", q({})},
    {"getOpenFilename defaults", "L.getOpenFilename(); L.getOpenFilename('*.py')", "",
     q({"919(#1,\"\",\"\")", "919(#1,\"*.py\",\"\")"})},
    {"setShortcut overloads", "L.setShortcut('a', 'b'); L.setShortcut(3, 'b')\nprint(err(lambda: L.setShortcut(1.5, 'b'))[:10])",
     "TypeError:\n", q({"948(#1,\"a\",\"b\")", "949(#1,3,\"b\")"})},
    {"executeMacro default parameter", "print(L.executeMacro('m.py'))", "0\n", q({"9(#1,\"m.py\",\"\")"})},
    {"bytes are UTF-8 text", "L.showStatus('ü'.encode())", "", q({"951(#1,\"ü\")"})},
    {"bytearray is refused", "print(err(lambda: L.showStatus(bytearray(b'x')))[:10])", "TypeError:\n", q({})},
    {"lone surrogate is refused", "print(err(lambda: L.showStatus('\\udc80'))[:10])", "TypeError:\n", q({})},
    {"None for a stringList argument", "print(err(lambda: L.addMacroMenuEntry('m', None)))", "RuntimeError:\n", q({})},
    {"None for a window of project", "print(err(lambda: P.project.closeLayout(None)))", "RuntimeError:\n", q({})},
    {"wrong window class", "print(err(lambda: P.project.closeLayout(P.stringList()))[:10])", "TypeError:\n",
     q({"1594()", "1595(#100)"})},
    {"an int for a window", "print(err(lambda: P.project.closeLayout(5))[:10])", "TypeError:\n", q({})},
    {"tool property round trip", "L.drcTool = L.drcTool", "", q({"971(#1)", "972(#1,#9)"})},
    {"tool property None refused", "print(err(lambda: setattr(L, 'drcTool', None)))", "RuntimeError:\n", q({})},
    {"static property through the class", "P.layout.debug = True\nprint(P.layout.debug, L.debug)", "False False\n",
     q({"984(true)", "983()", "983()"})},
    {"project default GUI", "P.project.defaultGui = True\nprint(P.project.defaultGui)", "False\n",
     q({"1150(true)", "1149()"})},
    {"getOpenTextEditor flag", "P.project.getOpenTextEditor(); P.project.getOpenTextEditor(centralFirst=True)", "",
     q({"1143(false)", "1143(true)"})},
    {"null results are None", "print(P.project.newLayout(), L.showTextEditor(), L.drawing)", "None None None\n",
     q({"1135()", "953(#1)", "7(#1)"})},
    {"drawing is read-only", "print(err(lambda: setattr(L, 'drawing', None))[:14])", "AttributeError\n", q({})},
    {"no constructor", "print(err(lambda: P.layout()))", "TypeError:PlandrelPy.layout: No constructor defined!\n", q({})},
    {"borrowed objects are distinct", "a = P.project.currentLayout()\nprint(a is L, bool(a))\ndel a", "False True\n",
     q({"4()"})},
    {"owned list freed once", "d = P.doubleList()\ne = d\ndel d\nprint(bool(e))\ndel e", "True\n",
     q({"343()", "344(#100)"})},
    {"lists have no Python operators",
     "s = P.stringList()\nprint(err(lambda: len(s))[:9], err(lambda: s[0])[:9], err(lambda: iter(s))[:9], err(lambda: 'x' in s)[:9])\ndel s",
     "TypeError TypeError TypeError TypeError\n", q({"1594()", "1595(#100)"})},
    {"stringList equality calls the host",
     "a = P.stringList(); b = P.stringList()\nprint(a == b, a != b, err(lambda: a == 5)[:9], err(lambda: hash(a))[:9])\ndel a, b",
     "False False TypeError TypeError\n", q({"1594()", "1594()", "1611(#100,#101)", "1612(#100,#101)", "1595(#100)", "1595(#101)"})},
    {"None for __eq__", "a = P.stringList()\nprint(err(lambda: a == None))\ndel a", "RuntimeError:\n",
     q({"1594()", "1595(#100)"})},
    {"numeric lists hash by identity", "d = P.doubleList()\nprint(hash(d) == hash(d), d == d)\ndel d", "True True\n",
     q({"343()", "344(#100)"})},
    {"indexOf keywords", "s = P.stringList()\ns.indexOf('x'); s.indexOf(i='x', index=2); s.sortList()\ndel s", "",
     q({"1594()", "1601(#100,\"x\",0)", "1601(#100,\"x\",2)", "1609(#100,0)", "1595(#100)"})},
    {"__assign__ returns self", "a = P.stringList(); b = P.stringList()\nprint(a.__assign__(b) is a)\ndel a, b", "True\n",
     q({"1594()", "1594()", "1613(#100,#101)", "1595(#100)", "1595(#101)"})},
    {"pointArray insert refuses negative positions",
     "a = P.pointArray()\nprint(err(lambda: a.insert(-1, P.point()))[:9])\na.setPoint(-1, P.QPoint(1, 2))\ndel a",
     "TypeError\n", q({"1082()", "1104(#100,-1,(1,2))", "1084(#100)"})},
    {"bezier defaults", "r = P.pointArray.bezier2(P.point(1, 1), P.point(2, 2), P.point(3, 3))\nprint(r)", "None\n",
     q({"1111((1,1),(2,2),(3,3),-2)"})},
    {"pointArray comparison with another type", "a = P.pointArray()\nprint(err(lambda: a == 1)[:9])\ndel a",
     "TypeError\n", q({"1082()", "1084(#100)"})},
    // Objects made without __init__ hold no handle: every member refuses them before any host call.
    {"object without handle as self",
     "x = P.layout.__new__(P.layout)\nprint(bool(x), err(lambda: x.showStatus('s')), err(lambda: x.drcTool))",
     "False RuntimeError: RuntimeError:\n", q({})},
    {"object without handle as an argument",
     "x = P.layout.__new__(P.layout)\nprint(err(lambda: P.project.closeLayout(x)))", "RuntimeError:\n", q({})},
    {"subclass object without handle",
     "class Mine(P.stringList):\n    pass\nm = Mine.__new__(Mine)\nprint(bool(m), err(lambda: m.clear()))\ndel m",
     "False RuntimeError:\n", q({})},
    {"value object without its value as an argument",
     "a = P.pointArray()\nq = P.QPoint.__new__(P.QPoint)\nprint(err(lambda: a.setPoint(0, q)))\ndel a",
     "RuntimeError:\n", q({"1082()", "1084(#100)"})},
    {"strans constructors", "t = P.strans(b'R90')\nt.rotate(90)\nprint(err(lambda: P.strans(None))[:9], err(lambda: P.strans(5))[:9])\ndel t",
     "TypeError TypeError\n", q({"1583(\"R90\")", "1590(#100,90)", "1584(#100)"})},
};

} // namespace

// Adds nothing to PluginTest. It gives these tests their own suite name and reuses the fixture's
// fake, py, callsOf and expectBehaviour.
class MemberBehaviourTest : public PluginTest
{
};

TEST_F(MemberBehaviourTest, ConventionsSeenFromScripts)
{
    // The pairs preset the fake's answers. Slot 4 answers 1, so the prelude's currentLayout gives
    // L as host object #1. Slot 971 answers 9, which is why the drcTool round trip writes back #9
    // as 972(#1,#9).
    expectBehaviour(behaviourCases, prelude, {{971, 9}, {4, 1}});
}

// A create slot that answers a null handle must still give a Python object. That object is false,
// its members still call the host with a null self, and dropping it calls no deleter.
TEST_F(MemberBehaviourTest, NullCreateResultGivesAFalseObjectThatFreesNothing)
{
    // The stringList constructor (slot 1594) answers 0, so s wraps a null handle. bool(s) is then
    // False, and s.clear() reaches slot 1598 as 1598(null).
    fake->setResult(1594, 0);
    // Gets the script's printed text, which is checked apart from the call list.
    QString output;
    // Only the create and clear calls appear. The stringList deleter 1595 seen in other cases is
    // absent, so deleting a null-handle object frees nothing.
    EXPECT_EQ(callsOf(QStringLiteral("import PlandrelPy as P\ns = P.stringList()\nprint(bool(s))\ns.clear()\ndel s\n"),
                      &output),
              QStringList({QStringLiteral("1594()"), QStringLiteral("1598(null)")}));
    // bool of the null-handle object printed False.
    EXPECT_EQ(output, QStringLiteral("False\n"));
}

// Aliasing an owned result must not free it early or twice, and a borrowed window must never reach
// a deleter.
TEST_F(MemberBehaviourTest, OwnedResultsAreFreedOnceAndBorrowedNever)
{
    // BSpline (slot 1106) answers 5, so b is an owned pointArray #5. The fake's own numbering
    // makes a #100.
    fake->setResult(1106, 5);
    // currentLayout answers 1; w is borrowed, so del w must produce no deleter call.
    fake->setResult(4, 1);
    QString output;
    // c = b adds a second reference. del b leaves #5 alive, shown by 'alive True', and only del c
    // releases it.
    const QStringList calls = callsOf(QStringLiteral(
                                          "import PlandrelPy as P\n"
                                          "a = P.pointArray()\n"
                                          "b = a.BSpline()\n"
                                          "c = b\n"
                                          "del b\n"
                                          "print('alive', bool(c))\n"
                                          "del c\n"
                                          "w = P.project.currentLayout()\n"
                                          "del w\n"
                                          "del a\n"),
                                      &output);
    // bool(c) was still true after del b, so the alias kept #5 alive.
    EXPECT_EQ(output, QStringLiteral("alive True\n"));
    // The order pins when each free happens. 1084(#5) comes right after the BSpline call and
    // before 4(), at del c. Nothing follows 4(), because w is borrowed. 1084(#100) comes last, at
    // del a. Both owned pointArrays go through the same deleter slot 1084.
    EXPECT_EQ(calls, QStringList({QStringLiteral("1082()"), QStringLiteral("1106(#100)"), QStringLiteral("1084(#5)"),
                                  QStringLiteral("4()"), QStringLiteral("1084(#100)")}));
}

// What help() shows of a parameter is what it takes: every signature of every class names Python classes,
// never a C++ handle type or a capsule (no parameter takes one), whatever the registration order.
TEST_F(MemberBehaviourTest, SignaturesNameThePythonClassesTheyTake)
{
    // Scans every class in the module. For properties it checks the getter and the setter doc
    // separately; for other members, the doc of the attribute. Any doc naming a capsule, an sb::
    // type or an H< template is reported. The checked > 1500 guard keeps the test from passing on
    // a scan that found almost nothing.
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "checked, wrong = 0, set()\n"
                  "for cname, cls in vars(P).items():\n"
                  "    if not isinstance(cls, type):\n"
                  "        continue\n"
                  "    for name, member in vars(cls).items():\n"
                  "        parts = [member.fget, member.fset] if isinstance(member, property) else [getattr(cls, name)]\n"
                  "        for f in parts:\n"
                  "            doc = f.__doc__ if callable(f) else None\n"
                  "            if isinstance(doc, str):\n"
                  "                checked += 1\n"
                  "                if 'capsule' in doc or 'sb::' in doc or 'H<' in doc:\n"
                  "                    wrong.add(cname + '.' + name)\n"
                  "print(checked > 1500, sorted(wrong))\n")),
              QStringLiteral("True []\n"));

    // Each entry gives a member and the exact signature line its doc must contain. Union
    // parameters such as 'QPoint | pointerInt | pointerDouble' show that one parameter takes any
    // of several Python classes.
    const struct
    {
        // Dotted path under P, possibly ending in .fset for a property setter.
        const char *member;
        const char *signature; // the line of the doc text that names the parameters
    } cases[] = {
        {"element.maximum", "maximum(self: PlandrelPy.element, arg0: PlandrelPy.QPoint) -> None"},
        {"element.isCircle",
         "isCircle(self: PlandrelPy.element, arg0: PlandrelPy.QPoint | PlandrelPy.pointerInt | PlandrelPy.pointerDouble, "
         "arg1: PlandrelPy.QPoint | PlandrelPy.pointerInt | PlandrelPy.pointerDouble) -> bool"},
        {"drawingField.getView",
         "getView(self: PlandrelPy.drawingField, arg0: PlandrelPy.pointerInt | PlandrelPy.pointerDouble, "
         "arg1: PlandrelPy.pointerInt | PlandrelPy.pointerDouble, arg2: PlandrelPy.pointerInt | PlandrelPy.pointerDouble) -> None"},
        {"cell.fractureLineSelect",
         "fractureLineSelect(self: PlandrelPy.cell, arg0: int, arg1: int, arg2: bool, "
         "arg3: PlandrelPy.QPoint | PlandrelPy.pointerInt | PlandrelPy.pointerDouble, arg4: PlandrelPy.layout) -> None"},
        // Classes registered after the member's own.
        {"project.closeLayout", "closeLayout(arg0: PlandrelPy.layout) -> None"},
        {"project.getSchematic", "getSchematic(arg0: PlandrelPy.layout) -> object"},
        {"layout.drcTool.fset", "(self: PlandrelPy.layout, arg0: PlandrelPy.drc) -> None"},
        {"layout.netlistTool.fset", "(self: PlandrelPy.layout, arg0: PlandrelPy.netListModule) -> None"},
        {"cellList.thisCell.fset", "(self: PlandrelPy.cellList, arg0: PlandrelPy.cell) -> None"},
    };
    // The run below prints the doc text, and the check passes when the expected signature appears
    // anywhere in it.
    for (const auto &c : cases) {
        // %1 is replaced with the member path, so for example P.layout.drcTool.fset.__doc__ is
        // printed.
        const QString doc = py(QStringLiteral("import PlandrelPy as P\nprint(P.%1.__doc__)\n").arg(QLatin1String(c.member)));
        EXPECT_TRUE(doc.contains(QLatin1String(c.signature))) << c.member << ": " << doc.toStdString();
    }
}

// A value that a property does not take raises a TypeError that names the class and the property and shows
// the type the property takes; nothing reaches the host. A value it takes still reaches the setter.
TEST_F(MemberBehaviourTest, AWrongValueForAPropertyNamesTheClassThePropertyAndItsType)
{
    // Each entry gives an assignment that must be refused, the class.property name that must start
    // the error, and the single overload line it must list.
    const struct
    {
        // Statement run inside a try; on success the script prints 'taken' instead, which fails
        // the comparison.
        const char *assignment;
        // Expected prefix of the TypeError, ahead of '(): incompatible function arguments'.
        const char *property;
        // Static setters show arg0: object for the class where instance setters show self with its
        // class.
        const char *signature;
    } cases[] = {
        {"P.setup.fontSize = 1.5", "setup.fontSize", "(arg0: object, arg1: int) -> None"},
        {"P.setup.font = None", "setup.font", "(arg0: object, arg1: str) -> None"},
        {"P.setup.macroPath = 'ab'", "setup.macroPath", "(arg0: object, arg1: list[str]) -> None"},
        {"D.activeLayer = 'metal1'", "drawingField.activeLayer", "(self: PlandrelPy.drawingField, arg0: int) -> None"},
        {"D.fileType = 3", "drawingField.fileType", "(self: PlandrelPy.drawingField, arg0: str) -> None"},
        {"D.gridauto = 'yes'", "drawingField.gridauto", "(self: PlandrelPy.drawingField, arg0: bool) -> None"},
        {"D.databaseunits = '0.001'", "drawingField.databaseunits",
         "(self: PlandrelPy.drawingField, arg0: float) -> None"},
        {"D.currentCell = L", "drawingField.currentCell",
         "(self: PlandrelPy.drawingField, arg0: PlandrelPy.cell) -> None"},
        {"L.drcTool = 5", "layout.drcTool", "(self: PlandrelPy.layout, arg0: PlandrelPy.drc) -> None"},
    };
    // currentLayout answers 1 and the drawing getter (slot 7) answers 2, so L is #1 and D is #2 in
    // every case.
    fake->setResult(4, 1);
    fake->setResult(7, 2);
    // Each case runs a fresh script that rebuilds L and D, so the call list is checked per case.
    for (const auto &c : cases) {
        // Failures inside the loop are labelled with the assignment that caused them.
        SCOPED_TRACE(c.assignment);
        QString output;
        // Only the first two lines of the message are kept: the header and the first overload. A
        // second overload, if one existed, would not be compared.
        const QStringList calls = callsOf(QStringLiteral("import PlandrelPy as P\n"
                                                         "L = P.project.currentLayout(); D = L.drawing\n"
                                                         "try:\n"
                                                         "    %1; print('taken')\n"
                                                         "except TypeError as e:\n"
                                                         "    print('\\n'.join(str(e).splitlines()[:2]))\n")
                                              .arg(QLatin1String(c.assignment)),
                                          &output);
        // Example: 'P.setup.fontSize = 1.5' must print 'setup.fontSize(): incompatible function
        // arguments. The following argument types are supported:' and then '    1. (arg0: object,
        // arg1: int) -> None'. 'D.currentCell = L' is refused in the same way because L is a
        // layout, not a cell.
        EXPECT_EQ(output, QStringLiteral("%1(): incompatible function arguments. The following argument types are "
                                         "supported:\n    1. %2\n")
                              .arg(QLatin1String(c.property), QLatin1String(c.signature)));
        // Only the set-up's two calls appear: a refused value never reaches a setter slot.
        EXPECT_EQ(calls, q({"4()", "7(#1)"}));
    }
    // Values of the right type do reach their setters. The static fontSize setter gets no self, as
    // in 1308(12). The drawingField setters get D as #2, as in 566(#2,5).
    EXPECT_EQ(
        callsOf(QStringLiteral("import PlandrelPy as P\n"
                               "L = P.project.currentLayout(); D = L.drawing\n"
                               "P.setup.fontSize = 12; D.activeLayer = 5; D.fileType = 'gds'; D.gridauto = True\n")),
        q({"4()", "7(#1)", "1308(12)", "566(#2,5)", "572(#2,\"gds\")", "588(#2,true)"}));
}

// Every writable property, static or not, names itself when given a value that no conversion takes.
TEST_F(MemberBehaviourTest, EveryPropertyNamesItselfInItsTypeError)
{
    // Every writable property is given an object whose truth test itself raises TypeError, so no
    // conversion, bool included, can take it.
    QString output;
    // Non-static properties are set on an object made with __new__, which holds no handle. Static
    // properties, told apart by the pybind11_static_property type name, are set on the class. An
    // assignment that succeeds, or a TypeError not starting with 'class.property(): incompatible
    // function arguments', lands the name in unnamed.
    const QStringList calls = callsOf(
        QStringLiteral(
            "import PlandrelPy as P\n"
            "class Nothing:\n"
            "    def __bool__(self): raise TypeError('no truth value')\n"
            "count, unnamed = 0, []\n"
            "for cname, cls in vars(P).items():\n"
            "    if not isinstance(cls, type):\n"
            "        continue\n"
            "    for name, member in vars(cls).items():\n"
            "        if not isinstance(member, property) or member.fset is None:\n"
            "            continue\n"
            "        count += 1\n"
            "        static = type(member).__name__ == 'pybind11_static_property'\n"
            "        target = cls if static else cls.__new__(cls)\n"
            "        try:\n"
            "            setattr(target, name, Nothing()); unnamed.append(cname + '.' + name)\n"
            "        except TypeError as e:\n"
            "            if not str(e).startswith(cname + '.' + name + '(): incompatible function arguments'):\n"
            "                unnamed.append(cname + '.' + name)\n"
            "print(count, unnamed)\n"),
        &output);
    // The count pins the number of writable properties at 219, so a property that stops being
    // found fails the test as well as one whose error lacks its name.
    EXPECT_EQ(output, QStringLiteral("219 []\n"));
    // Every refusal happened before any host call, static setters included; the joined call list
    // is shown if one slipped through.
    EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
}
