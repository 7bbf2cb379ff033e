// Every declared member of the classes bound so far, called through the fake host table with distinct
// argument values: it must land on its slot with its arguments in order, convert the host's result, and
// free owned results exactly once.
#include "PluginFixture.h"

#include "decl/AllMembers.h"

#include <functional>
#include <vector>

using namespace sb;

namespace {

int objectIdOf(int k) { return 50 + k; }

// A Python argument value for position j and how the host sees it.
template <class T> struct Sample;
template <> struct Sample<int>
{
    static QString py(int j) { return QString::number(11 + 10 * j); }
    static QString host(int j) { return py(j); }
};
template <> struct Sample<double>
{
    static QString py(int j) { return QString::number(j + 1.5); }
    static QString host(int j) { return py(j); }
};
template <> struct Sample<bool>
{
    static QString py(int j) { return j % 2 ? QStringLiteral("False") : QStringLiteral("True"); }
    static QString host(int j) { return j % 2 ? QStringLiteral("false") : QStringLiteral("true"); }
};
template <> struct Sample<QString>
{
    static QString py(int j) { return QStringLiteral("'tä%1'").arg(j); }
    static QString host(int j) { return QStringLiteral("\"tä%1\"").arg(j); }
};
template <> struct Sample<QStringList>
{
    static QString py(int j) { return QStringLiteral("('a%1', 'b')").arg(j); }
    static QString host(int j) { return QStringLiteral("[\"a%1\",\"b\"]").arg(j); }
};
template <> struct Sample<QPoint>
{
    static QString py(int j) { return QStringLiteral("P.point(%1, -%2)").arg(j + 1).arg(j + 2); }
    static QString host(int j) { return QStringLiteral("(%1,-%2)").arg(j + 1).arg(j + 2); }
};
template <> struct Sample<UInt32>
{
    static QString py(int j) { return QString::number(4000000000u + unsigned(j)); }
    static QString host(int j) { return py(j) + QLatin1Char('u'); }
};
template <int K> struct Sample<Obj<K>>
{
    static QString py(int) { return QStringLiteral("O[%1]").arg(K); }
    static QString host(int) { return QStringLiteral("#%1").arg(objectIdOf(K)); }
};

// What the host answers for a result and what Python prints for it; extra is a call that follows the
// script's release of the result.
struct Answer
{
    QVariant value;
    QString shown;
    QString extra;
};
template <class R> struct ResultSample;
template <> struct ResultSample<void> { static Answer get() { return {{}, QStringLiteral("None"), {}}; } };
template <> struct ResultSample<int> { static Answer get() { return {-4242, QStringLiteral("-4242"), {}}; } };
template <> struct ResultSample<double> { static Answer get() { return {2.75, QStringLiteral("2.75"), {}}; } };
template <> struct ResultSample<bool> { static Answer get() { return {true, QStringLiteral("True"), {}}; } };
template <> struct ResultSample<QString>
{
    static Answer get() { return {QStringLiteral("rü"), QStringLiteral("'rü'"), {}}; }
};
template <> struct ResultSample<PyPoint>
{
    static Answer get() { return {QPoint(3, -4), QStringLiteral("point(3,-4)"), {}}; }
};
template <> struct ResultSample<SelfResult> { static Answer get() { return {{}, QStringLiteral("self"), {}}; } };
template <int K> struct ResultSample<Obj<K>>
{
    static Answer get() { return {77, QStringLiteral("%1:True").arg(hostClassRuns[K].name), {}}; }
};
template <int K> struct ResultSample<Owned<K>>
{
    static Answer get()
    {
        return {77, QStringLiteral("%1:True").arg(hostClassRuns[K].name),
                QStringLiteral("%1(#77)").arg(hostClassRuns[K].deleter)};
    }
};

struct MemberCase
{
    QString label;
    QString expression; // a statement that binds R, or an assignment
    int slot;
    Answer answer;
    QStringList calls;
};

template <class... A, std::size_t... J>
QStringList argTexts([[maybe_unused]] bool py, std::index_sequence<J...>)
{
    return QStringList{(py ? Sample<A>::py(int(J)) : Sample<A>::host(int(J)))...};
}
template <class... A> QString pyArgs() { return argTexts<A...>(true, std::index_sequence_for<A...>{}).join(", "); }
template <class... A> QStringList hostArgs() { return argTexts<A...>(false, std::index_sequence_for<A...>{}); }

QString call(int slot, const QStringList &args) { return QStringLiteral("%1(%2)").arg(slot).arg(args.join(',')); }

template <int K> struct CaseMaker
{
    std::vector<MemberCase> &out;
    QString cls() const { return QStringLiteral("P.") + hostClassRuns[K].name; }
    QString self() const { return QStringLiteral("O[%1]").arg(K); }
    QString selfHost() const { return QStringLiteral("#%1").arg(objectIdOf(K)); }

    template <class... A> void add(const Row<RowKind::Create, void(A...)> &row)
    {
        Answer a{91, QStringLiteral("%1:True").arg(hostClassRuns[K].name),
                 call(hostClassRuns[K].deleter, {QStringLiteral("#91")})};
        out.push_back({cls() + "()", "R = " + cls() + "(" + pyArgs<A...>() + ")", row.slot, a,
                       {call(row.slot, hostArgs<A...>())}});
    }
    template <class R, class... A> void add(const Row<RowKind::Method, R(A...)> &row)
    {
        QStringList args = hostArgs<A...>();
        args.prepend(selfHost());
        out.push_back({QString::fromUtf8(row.name), "R = " + self() + "." + row.name + "(" + pyArgs<A...>() + ")",
                       row.slot, ResultSample<R>::get(), {call(row.slot, args)}});
    }
    template <class R, class... A> void add(const Row<RowKind::Static, R(A...)> &row)
    {
        out.push_back({QString::fromUtf8(row.name), "R = " + cls() + "." + row.name + "(" + pyArgs<A...>() + ")",
                       row.slot, ResultSample<R>::get(), {call(row.slot, hostArgs<A...>())}});
    }
    template <class T> void addGetter(const char *name, int slot, const QString &owner, const QStringList &args)
    {
        out.push_back({QString::fromUtf8(name) + " get", "R = " + owner + "." + name, slot, ResultSample<T>::get(),
                       {call(slot, args)}});
    }
    template <class T> void addSetter(const char *name, int slot, const QString &owner, QStringList args)
    {
        args.append(Sample<T>::host(0));
        out.push_back({QString::fromUtf8(name) + " set", owner + "." + name + " = " + Sample<T>::py(0) + "\nR = None",
                       slot, ResultSample<void>::get(), {call(slot, args)}});
    }
    template <class T> void add(const Row<RowKind::Property, T()> &row)
    {
        addGetter<T>(row.name, row.slot, self(), {selfHost()});
        addSetter<T>(row.name, row.slot + 1, self(), {selfHost()});
    }
    template <class T> void add(const Row<RowKind::ReadOnlyProperty, T()> &row)
    {
        addGetter<T>(row.name, row.slot, self(), {selfHost()});
    }
    template <class T> void add(const Row<RowKind::StaticProperty, T()> &row)
    {
        addGetter<T>(row.name, row.slot, cls(), {});
        addSetter<T>(row.name, row.slot + 1, cls(), {});
    }
};

template <int K> void casesOf(std::vector<MemberCase> &out)
{
    CaseMaker<K> maker{out};
    std::apply([&maker](const auto &...row) { (maker.add(row), ...); }, ClassMembers<K>::rows);
}

// Objects the cases work on, obtained through members whose results the fake host fixes.
struct Source
{
    int kind;
    int slot;
    const char *expression;
};
const Source sources[] = {
    {kind::layout, HostApiSlot::CurrentLayout, "P.project.currentLayout()"},
    {kind::schematic, HostApiSlot::CurrentSchematic, "P.project.currentSchematic()"},
    {kind::textEdit, HostApiSlot::CurrentTextEditor, "P.project.currentTextEditor()"},
    {kind::layout3d, 1147, "P.project.getLayout3d(O[23])"},
    {kind::strans, 1582, "P.strans()"},
    {kind::intList, 832, "P.intList()"},
    {kind::doubleList, 343, "P.doubleList()"},
    {kind::stringList, 1594, "P.stringList()"},
    {kind::pointArray, 1082, "P.pointArray()"},
    {kind::drawingField, HostApiSlot::LayoutDrawing, "O[23].drawing"},
    {kind::backgroundModule, 965, "O[23].backgroundTool"},
    {kind::barcodeModule, 967, "O[23].barcodeTool"},
    {kind::booleanHandler, 969, "O[23].booleanTool"},
    {kind::drc, 971, "O[23].drcTool"},
    {kind::extractionModule, 973, "O[23].extractionTool"},
    {kind::netListModule, 975, "O[23].netlistTool"},
    {kind::view3dModule, 977, "O[23].view3dTool"},
};

} // namespace

class MemberCallTest : public PluginTest
{
};

TEST_F(MemberCallTest, EveryMemberCallsItsSlotWithItsArguments)
{
    std::vector<MemberCase> cases;
    casesOf<kind::strans>(cases);
    casesOf<kind::intList>(cases);
    casesOf<kind::doubleList>(cases);
    casesOf<kind::stringList>(cases);
    casesOf<kind::pointArray>(cases);
    casesOf<kind::project>(cases);
    casesOf<kind::layout>(cases);
    ASSERT_GT(cases.size(), 160u);

    QString setup = QStringLiteral(
        "import PlandrelPy as P\n"
        "O = {}\n"
        "def D(r):\n"
        "    if r is None: return 'None'\n"
        "    if isinstance(r, (bool, int, float, str, list)): return repr(r)\n"
        "    if type(r).__name__ == 'point': return 'point' + repr(r)\n"
        "    return type(r).__name__ + ':' + str(bool(r))\n");
    for (const Source &s : sources) {
        fake->setResult(s.slot, objectIdOf(s.kind));
        setup += QStringLiteral("O[%1] = %2\n").arg(s.kind).arg(QString::fromUtf8(s.expression));
    }
    py(setup);
    for (const Source &s : sources)
        fake->setResult(s.slot, QVariant()); // back to the defaults; cases set their own

    for (const MemberCase &c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " slot " + std::to_string(c.slot));
        fake->setResult(c.slot, c.answer.value);
        QStringList expected = c.calls;
        if (!c.answer.extra.isEmpty())
            expected.append(c.answer.extra);
        QString output;
        const QStringList calls = callsOf(c.expression + QStringLiteral(
                                              "\nprint('self' if any(R is o for o in O.values()) else D(R))\n"
                                              "del R\n"),
                                          &output);
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(output, c.answer.shown + QLatin1Char('\n'));
        fake->setResult(c.slot, QVariant());
    }
    fake->clearCalls();
    py(QStringLiteral("O.clear()\n"));
    // The five owned objects of the set-up are freed once each.
    for (int k : {kind::strans, kind::intList, kind::doubleList, kind::stringList, kind::pointArray})
        EXPECT_EQ(fake->calls().count(call(hostClassRuns[k].deleter, {QStringLiteral("#%1").arg(objectIdOf(k))})), 1)
            << hostClassRuns[k].name;
}
