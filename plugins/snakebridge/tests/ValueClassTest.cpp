// The value classes: their own arithmetic and conventions, and the host slots of point's distances.
#include "PluginFixture.h"

#include <QPoint>

// An empty subclass, so these tests get their own fixture name over PluginTest's fake host.
class ValueClassTest : public PluginTest
{
};

// The last sum wraps each component in 32 bits: x 2147483647 + 1 gives -2147483648, y -2147483648
// - 1 gives 2147483647. The point built from a QPoint is a copy, since setX(9) leaves q.x() at 5,
// and != compares across the two classes.
TEST_F(ValueClassTest, PointArithmeticAndComparison)
{
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "print(P.point() == P.point(0, 0), P.point(1, 2) + P.QPoint(3, 4), P.point(1, 2) - P.point(3, 4))\n"
                  "q = P.QPoint(5, 6); p = P.point(q); p.setX(9)\n"
                  "print(q.x(), p, P.point(10, -5), p != q)\n"
                  "p.set(-1, 7); print(p)\n"
                  "big = P.point(2**31 - 1, -2**31) + P.point(1, -1)\n"
                  "print(big)\n")),
              QStringLiteral("True (4,6) (-2,-2)\n5 (9,6) (10,-5) True\n(-1,7)\n(-2147483648,2147483647)\n"));
}

// A point compared with an int raises TypeError, while a point or rect compared with None raises
// RuntimeError with an empty message; only RuntimeError messages are printed, as repr.
TEST_F(ValueClassTest, ComparingWithOtherTypesRaises)
{
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "for f in (lambda: P.point() == 1, lambda: P.point() == None, lambda: P.rect() == None):\n"
                  "    try:\n"
                  "        f(); print('no error')\n"
                  "    except Exception as e:\n"
                  "        print(type(e).__name__, repr(str(e)) if isinstance(e, RuntimeError) else '')\n")),
              QStringLiteral("TypeError \nRuntimeError ''\nRuntimeError ''\n"));
}

// rect() is all zeros but QRect() has right and bottom -1. set takes two corners in any order and
// keeps top as the larger y: set(0, 0, 10, 20) gives top 20, bottom 0, width 10, height 20, area
// 200.0. A rect equals a QRect with the same four edges, both ways round. The width from -2^31 to
// 2^31-1 is 4294967295, beyond 32 bits, and area prints as a float, 0.0 for zero height.
TEST_F(ValueClassTest, RectangleConventions)
{
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "r = P.rect(); print(r.left(), r.top(), r.right(), r.bottom(), r.width(), r.height(), r.area())\n"
                  "q = P.QRect(); print(q.right(), q.bottom())\n"
                  "r.set(0, 0, 10, 20); print(r.left(), r.top(), r.right(), r.bottom(), r.width(), r.height(), r.area())\n"
                  "r.set(10, 20, 0, 0); print(r.width(), r.height())\n"
                  "r.set(P.point(1, 2), P.point(3, 5)); print(r.left(), r.top(), r.right(), r.bottom())\n"
                  "q.setLeft(1); q.setTop(5); q.setRight(3); q.setBottom(2); print(r == q, P.rect(q) == r)\n"
                  "r.set(-2**31, 0, 2**31 - 1, 0); print(r.width(), r.area())\n")),
              QStringLiteral("0 0 0 0 0 0 0.0\n-1 -1\n0 20 10 0 10 20 200.0\n10 20\n1 5 3 2\nTrue True\n"
                             "4294967295 0.0\n"));
}

// A new pointerDouble reads 0.0, value() and cast() read the same cell, and frompointer makes a
// cell holding the number it is given.
TEST_F(ValueClassTest, ColourAndOutParameterCells)
{
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "c = P.QColor(255, 0, 7); print(c.red(), c.green(), c.blue())\n"
                  "d = P.pointerDouble(); print(d.value()); d.assign(2.5); print(d.value(), d.cast())\n"
                  "i = P.pointerInt(); i.assign(-3); print(i.value())\n"
                  "f = P.pointerInt.frompointer(12); print(f.value()); f.assign(4); print(f.cast())\n"
                  "print(P.pointerDouble.frompointer(1.25).value())\n")),
              QStringLiteral("255 0 7\n0.0\n2.5 2.5\n-3\n12\n4\n1.25\n"));
}

// Each cell made by __new__ alone must raise the same TypeError from assign, value and cast: three
// members for each of two classes gives the six repeated lines.
TEST_F(ValueClassTest, ACellWhoseInitDidNotRunRaisesInsteadOfWritingThroughGarbage)
{
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "for cls in (P.pointerInt, P.pointerDouble):\n"
                  "    c = cls.__new__(cls)\n"
                  "    for f in (lambda: c.assign(5), c.value, c.cast):\n"
                  "        try:\n"
                  "            f(); print('no error')\n"
                  "        except TypeError as e:\n"
                  "            print(e)\n")),
              QStringLiteral("the pointer object was not initialised: its __init__ did not run\n").repeated(6));
}

// help() names the cell's class as self of its members, and an object of any other class (the other cell
// class, an int, None) is refused with the binding library's usual TypeError; a subclass object is a cell.
TEST_F(ValueClassTest, CellMembersTakeAnObjectOfTheirClassAsSelf)
{
    // For each member the script passes an object of the `other` class, then 5, then None as self,
    // with `args` as the remaining argument.
    const struct
    {
        const char *member;
        const char *args; // a value for assign
        const char *other;
        const char *signature;
    } cases[] = {
        {"pointerInt.value", "", "pointerDouble", "value(self: PlandrelPy.pointerInt) -> int"},
        {"pointerInt.assign", "1", "pointerDouble", "assign(self: PlandrelPy.pointerInt, arg0: int) -> None"},
        {"pointerInt.cast", "", "pointerDouble", "cast(self: PlandrelPy.pointerInt) -> int"},
        {"pointerDouble.value", "", "pointerInt", "value(self: PlandrelPy.pointerDouble) -> float"},
        {"pointerDouble.assign", "1.5", "pointerInt", "assign(self: PlandrelPy.pointerDouble, arg0: float) -> None"},
        {"pointerDouble.cast", "", "pointerInt", "cast(self: PlandrelPy.pointerDouble) -> float"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member);
        const QString signature = QString::fromUtf8(c.signature);
        // Builds the expected message from the signature split at its first '(': for "value(self:
        // PlandrelPy.pointerInt) -> int" it starts with "value(): incompatible function arguments"
        // and lists "    1. (self: PlandrelPy.pointerInt) -> int".
        const QString refused =
            QStringLiteral("['%1(): incompatible function arguments. The following argument "
                           "types are supported:', '    1. (%2']\n")
                .arg(signature.section(QLatin1Char('('), 0, 0), signature.section(QLatin1Char('('), 1));
        // With empty args the call reads P.pointerInt.value(wrong, ), which Python accepts; the
        // docstring's first line must equal the signature, and then all three wrong selves must be
        // refused.
        EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\n"
                                    "print(P.%1.__doc__.splitlines()[0])\n"
                                    "for wrong in (P.%2(), 5, None):\n"
                                    "    try:\n"
                                    "        P.%1(wrong, %3); print('no error')\n"
                                    "    except TypeError as e:\n"
                                    "        print(str(e).splitlines()[0:2])\n")
                         .arg(QLatin1String(c.member), QLatin1String(c.other), QLatin1String(c.args))),
                  signature + QLatin1Char('\n') + refused.repeated(3));
    }
    // An object of a Python subclass of a cell class is accepted as self and keeps the cell's
    // behaviour.
    EXPECT_EQ(py(QStringLiteral("import PlandrelPy as P\n"
                                "class Mine(P.pointerDouble):\n"
                                "    pass\n"
                                "m = Mine(); m.assign(2.5); print(m.value(), m.cast())\n")),
              QStringLiteral("2.5 2.5\n"));
}

// The point goes to the host as its first argument, (3,4), with a QPoint argument in the same
// form; only length and manhattanDistanceTo have results set and printed, 5.0 as a float and 7 as
// an int.
TEST_F(ValueClassTest, PointDistancesAskTheHost)
{
    fake->setResult(HostApiSlot::PointLength, 5.0);
    fake->setResult(HostApiSlot::PointManhattanDistanceTo, 7);
    QString output;
    EXPECT_EQ(callsOf(QStringLiteral(
                          "import PlandrelPy as P\n"
                          "p = P.point(3, 4)\n"
                          "print(p.length(), p.manhattanDistanceTo(P.QPoint(1, 1)))\n"
                          "p.distanceTo(P.point(0, 1)); p.distanceToLine(P.point(1, 2), P.point(3, 5))\n"
                          "p.distanceToLineAbs(P.point(1, 2), P.point(3, 5))\n"),
                      &output),
              QStringList({QStringLiteral("10((3,4))"), QStringLiteral("14((3,4),(1,1))"), QStringLiteral("11((3,4),(0,1))"),
                           QStringLiteral("12((3,4),(1,2),(3,5))"), QStringLiteral("13((3,4),(1,2),(3,5))")}));
    EXPECT_EQ(output, QStringLiteral("5.0 7\n"));
}

// A QPoint result from the host arrives in the script as a P.point with the same coordinates.
TEST_F(ValueClassTest, PointResultsAreIndependentValues)
{
    fake->setResult(960, QPoint(8, -9));
    // Slot 4 gives the layout handle 1, on which getMousePoint is then called.
    fake->setResult(4, 1);
    EXPECT_EQ(py(QStringLiteral(
                  "import PlandrelPy as P\n"
                  "m = P.project.currentLayout().getMousePoint()\n"
                  "print(type(m).__name__, m)\n")),
              QStringLiteral("point (8,-9)\n"));
}
