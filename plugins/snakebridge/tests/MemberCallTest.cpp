// Every declared member of every bound class, called through the fake host table with distinct
// argument values: it must land on its slot with its arguments in order, convert the host's result, and
// free owned results exactly once. The cases, the objects they work on and the way to reach each object
// all come from the member tables: a class added to the class list is tested without touching this file.
#include "PluginFixture.h"

#include "decl/AllMembers.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace sb;

namespace {

// Fake object numbers: the object a class's members run on, and the j-th object argument of a kind.
int selfId(int k) { return 200 + 10 * k + 9; }
int argId(int k, int j) { return 200 + 10 * k + j; }
constexpr int maxObjectArgs = 9;

// (kind, position) of every object argument the cases use, so that the set-up makes exactly those.
std::set<std::pair<int, int>> &objectArgsUsed()
{
    static std::set<std::pair<int, int>> used;
    return used;
}

// A Python argument value for position j and how the host sees it.
template <class T> struct Sample;
template <> struct Sample<int>
{
    static QString py(int j) { return QString::number(11 + 10 * j); }
    static QString host(int j) { return py(j); }
};
template <> struct Sample<Short>
{
    static QString py(int j) { return QString::number(-12 - j); }
    static QString host(int j) { return py(j) + QLatin1Char('s'); }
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
template <> struct Sample<QRect>
{
    // rect.set takes two corners, the first becoming left and bottom.
    static QString py(int j)
    {
        return QStringLiteral("(lambda r: (r.set(%1, -%2, %3, %4), r)[1])(P.rect())").arg(j + 1).arg(j + 2).arg(j + 30).arg(j + 40);
    }
    static QString host(int j) { return QStringLiteral("[%1,%2,%3,-%4]").arg(j + 1).arg(j + 40).arg(j + 30).arg(j + 2); }
};
template <> struct Sample<QColor>
{
    static QString py(int j) { return QStringLiteral("P.QColor(%1, 2, 3)").arg(j + 1); }
    static QString host(int j) { return QStringLiteral("#ff%10203").arg(j + 1, 2, 16, QLatin1Char('0')); }
};
template <> struct Sample<UInt32>
{
    static QString py(int j) { return QString::number(4000000000u + unsigned(j)); }
    static QString host(int j) { return py(j) + QLatin1Char('u'); }
};
template <> struct Sample<IntCell>
{
    static QString py(int) { return QStringLiteral("P.pointerInt()"); }
    static QString host(int) { return QStringLiteral("int*"); }
};
template <> struct Sample<DoubleCell>
{
    static QString py(int) { return QStringLiteral("P.pointerDouble()"); }
    static QString host(int) { return QStringLiteral("double*"); }
};
// An out-parameter record: the host gets an address that is no host object.
template <class... A> struct Sample<RawPtr<A...>>
{
    static QString py(int j) { return j % 2 ? QStringLiteral("P.pointerDouble()") : QStringLiteral("P.pointerInt()"); }
    static QString host(int) { return QStringLiteral("ptr"); }
};
template <int K> struct Sample<Obj<K>>
{
    static QString py(int j)
    {
        objectArgsUsed().insert({K, j});
        return QStringLiteral("A[%1][%2]").arg(K).arg(j);
    }
    static QString host(int j) { return QStringLiteral("#%1").arg(argId(K, j)); }
};
template <int K> struct Sample<ObjOrNone<K>> : Sample<Obj<K>> {};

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
template <> struct ResultSample<Short> { static Answer get() { return {-42, QStringLiteral("-42"), {}}; } };
template <> struct ResultSample<double> { static Answer get() { return {2.75, QStringLiteral("2.75"), {}}; } };
template <> struct ResultSample<bool> { static Answer get() { return {true, QStringLiteral("True"), {}}; } };
template <> struct ResultSample<QString>
{
    static Answer get() { return {QStringLiteral("rü"), QStringLiteral("'rü'"), {}}; }
};
template <> struct ResultSample<QStringList>
{
    static Answer get() { return {QStringList{QStringLiteral("x"), QStringLiteral("ü")}, QStringLiteral("['x', 'ü']"), {}}; }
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
QString className(int k) { return QStringLiteral("P.") + hostClassRuns[k].name; }
QString selfOf(int k) { return QStringLiteral("O[%1]").arg(k); }

// The kind of host object a result tag yields (-1: none), and whether Python then owns it.
template <class T> struct Yields { static constexpr int kind = -1; static constexpr bool owned = false; };
template <int K> struct Yields<Obj<K>> { static constexpr int kind = K; static constexpr bool owned = false; };
template <int K> struct Yields<Owned<K>> { static constexpr int kind = K; static constexpr bool owned = true; };

// A member that yields an object of some kind: how the set-up reaches objects of that kind.
struct Producer
{
    int kind;
    int slot;
    bool owned;
    int needsSelf;          // kind of the object the member runs on, -1 for a class member
    QString expression;     // Python expression that yields the object
};

template <int K> struct CaseMaker
{
    std::vector<MemberCase> &out;
    std::vector<Producer> &producers;

    template <class T> void producer(int slot, bool ownedAnyway, int needsSelf, const QString &expression)
    {
        if constexpr (Yields<T>::kind >= 0)
            producers.push_back({Yields<T>::kind, slot, Yields<T>::owned || ownedAnyway, needsSelf, expression});
    }

    template <class... A> void add(const Row<RowKind::Create, void(A...)> &row)
    {
        Answer a{91, QStringLiteral("%1:True").arg(hostClassRuns[K].name),
                 call(hostClassRuns[K].deleter, {QStringLiteral("#91")})};
        const QString expression = className(K) + "(" + pyArgs<A...>() + ")";
        out.push_back({className(K) + "()", "R = " + expression, row.slot, a, {call(row.slot, hostArgs<A...>())}});
        producer<Owned<K>>(row.slot, true, -1, expression);
    }
    template <class R, class... A> void add(const Row<RowKind::Method, R(A...)> &row)
    {
        QStringList args = hostArgs<A...>();
        args.prepend(QStringLiteral("#%1").arg(selfId(K)));
        const QString expression = selfOf(K) + "." + row.name + "(" + pyArgs<A...>() + ")";
        out.push_back({QString::fromUtf8(row.name), "R = " + expression, row.slot, ResultSample<R>::get(),
                       {call(row.slot, args)}});
        producer<R>(row.slot, false, K, expression);
    }
    template <class R, class... A> void add(const Row<RowKind::Static, R(A...)> &row)
    {
        const QString expression = className(K) + "." + row.name + "(" + pyArgs<A...>() + ")";
        out.push_back({QString::fromUtf8(row.name), "R = " + expression, row.slot, ResultSample<R>::get(),
                       {call(row.slot, hostArgs<A...>())}});
        producer<R>(row.slot, false, -1, expression);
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
        const QStringList self{QStringLiteral("#%1").arg(selfId(K))};
        addGetter<T>(row.name, row.slot, selfOf(K), self);
        addSetter<T>(row.name, row.slot + 1, selfOf(K), self);
        producer<T>(row.slot, false, K, selfOf(K) + "." + row.name);
    }
    template <class T> void add(const Row<RowKind::ReadOnlyProperty, T()> &row)
    {
        addGetter<T>(row.name, row.slot, selfOf(K), {QStringLiteral("#%1").arg(selfId(K))});
        producer<T>(row.slot, false, K, selfOf(K) + "." + row.name);
    }
    template <class T> void add(const Row<RowKind::StaticProperty, T()> &row)
    {
        addGetter<T>(row.name, row.slot, className(K), {});
        addSetter<T>(row.name, row.slot + 1, className(K), {});
        producer<T>(row.slot, false, -1, className(K) + "." + row.name);
    }
};

// Member rows with named arguments: the fragments their signature text must show.
struct NamedMember
{
    QString member;
    QStringList fragments;
};

QString defaultText(const ArgSpec &a)
{
    switch (a.def) {
    case DefaultKind::NoDefault: return {};
    case DefaultKind::Int: return QString::number(a.intValue);
    case DefaultKind::Float: return QString::number(a.floatValue, 'g', 17);
    case DefaultKind::Bool: return a.intValue ? QStringLiteral("True") : QStringLiteral("False");
    case DefaultKind::Text: return QStringLiteral("'%1'").arg(QString::fromUtf8(a.text));
    case DefaultKind::NoneObject: return QStringLiteral("None");
    }
    return {};
}

template <int K> void namedMembersOf(std::vector<NamedMember> &out)
{
    ClassMembers<K>::rows.forEach([&out](const auto &row) {
        if (!row.named || row.kind == RowKind::Create)
            return;
        NamedMember m{className(K) + "." + row.name, {}};
        for (const ArgSpec &a : row.args) {
            QString f = QString::fromUtf8(a.name) + QStringLiteral(": ");
            m.fragments.append(f);
            if (a.def != DefaultKind::NoDefault)
                m.fragments.append(QStringLiteral(" = ") + defaultText(a));
        }
        out.push_back(m);
    });
}

struct AllCases
{
    std::vector<MemberCase> cases;
    std::vector<Producer> producers;
    std::vector<NamedMember> named;
    std::vector<int> boundKinds;
};

template <std::size_t... K> AllCases collect(std::index_sequence<K...>)
{
    AllCases all;
    auto one = [&all](auto k) {
        constexpr int kind = decltype(k)::value;
        if constexpr (ClassMembers<kind>::rows.size > 0) {
            all.boundKinds.push_back(kind);
            CaseMaker<kind> maker{all.cases, all.producers};
            ClassMembers<kind>::rows.forEach([&maker](const auto &row) { maker.add(row); });
            namedMembersOf<kind>(all.named);
        }
    };
    (one(std::integral_constant<int, int(K)>{}), ...);
    return all;
}

const AllCases &allCases()
{
    static const AllCases all = collect(std::make_index_sequence<HostClassCount>{});
    return all;
}

// Chooses for every kind it can the first producer whose object (and object arguments) are reachable,
// in rounds from the class members on: the way a script would reach an object of that kind.
std::vector<Producer> reachingProducers(const std::vector<Producer> &producers)
{
    std::vector<Producer> order;
    std::set<int> reached;
    for (bool progress = true; progress;) {
        progress = false;
        for (const Producer &p : producers) {
            if (reached.count(p.kind) || (p.needsSelf >= 0 && !reached.count(p.needsSelf)))
                continue;
            bool argsReached = true;
            for (int k = 0; k < HostClassCount; ++k)
                if (p.expression.contains(QStringLiteral("A[%1]").arg(k)) && !reached.count(k))
                    argsReached = false;
            if (!argsReached)
                continue;
            reached.insert(p.kind);
            order.push_back(p);
            progress = true;
        }
    }
    return order;
}

bool hasInstanceMembers(int kind)
{
    for (const MemberCase &c : allCases().cases)
        if (c.expression.contains(selfOf(kind) + QLatin1Char('.')))
            return true;
    return false;
}

} // namespace

class MemberCallTest : public PluginTest
{
protected:
    // Makes O[k] and the A[k][j] the cases use, each through the member that reaches kind k.
    std::vector<std::pair<int, bool>> makeObjects(const std::vector<Producer> &reaching)
    {
        std::vector<std::pair<int, bool>> made; // (object number, owned)
        py(QStringLiteral("import PlandrelPy as P\nO = {}\nA = {}\n"));
        for (const Producer &p : reaching) {
            std::vector<std::pair<QString, int>> targets{{selfOf(p.kind), selfId(p.kind)}};
            for (const auto &[k, j] : objectArgsUsed())
                if (k == p.kind)
                    targets.push_back({QStringLiteral("A.setdefault(%1, {})[%2]").arg(k).arg(j), argId(k, j)});
            for (const auto &[target, id] : targets) {
                fake->setResult(p.slot, id);
                py(QStringLiteral("%1 = %2\n").arg(target, p.expression));
                made.push_back({id, p.owned});
            }
            fake->setResult(p.slot, QVariant()); // back to the default; cases set their own
        }
        return made;
    }
};

TEST_F(MemberCallTest, EveryBoundClassIsReachedFromTheModule)
{
    const std::vector<Producer> reaching = reachingProducers(allCases().producers);
    for (int k : allCases().boundKinds) {
        if (!hasInstanceMembers(k))
            continue;
        bool found = false;
        for (const Producer &p : reaching)
            found = found || p.kind == k;
        EXPECT_TRUE(found) << hostClassRuns[k].name << " has members on objects, but no member of a bound class yields one";
    }
}

TEST_F(MemberCallTest, EveryMemberCallsItsSlotWithItsArguments)
{
    const AllCases &all = allCases();
    ASSERT_GT(all.cases.size(), 450u);
    const std::vector<std::pair<int, bool>> made = makeObjects(reachingProducers(all.producers));

    py(QStringLiteral(
        "import PlandrelPy as P\n"
        "def D(r):\n"
        "    if r is None: return 'None'\n"
        "    if isinstance(r, (bool, int, float, str, list)): return repr(r)\n"
        "    if type(r).__name__ == 'point': return 'point' + repr(r)\n"
        "    return type(r).__name__ + ':' + str(bool(r))\n"));

    for (const MemberCase &c : all.cases) {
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

    // Dropping the set-up's objects frees the owned ones once each and the borrowed ones never.
    fake->clearCalls();
    py(QStringLiteral("O.clear()\nA.clear()\n"));
    const QStringList calls = fake->calls();
    for (const auto &[id, owned] : made) {
        const QString freed = QStringLiteral("(#%1)").arg(id);
        int count = 0;
        for (const QString &c : calls)
            count += c.endsWith(freed) ? 1 : 0;
        EXPECT_EQ(count, owned ? 1 : 0) << "object #" << id;
    }
}

TEST_F(MemberCallTest, SignatureTextsShowArgumentNamesAndDefaults)
{
    QString script = QStringLiteral("import PlandrelPy as P\nbad = []\n");
    for (const NamedMember &m : allCases().named) {
        QStringList quoted;
        for (const QString &f : m.fragments)
            quoted.append(QLatin1Char('\'') + f + QLatin1Char('\''));
        script += QStringLiteral("bad += [('%1', f) for f in [%2] if f not in %1.__doc__]\n").arg(m.member, quoted.join(", "));
    }
    script += QStringLiteral("print(bad)\n");
    EXPECT_EQ(py(script), QStringLiteral("[]\n"));
}
