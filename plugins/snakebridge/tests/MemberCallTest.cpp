// Every declared member of every bound class, called through the fake host table with distinct
// argument values: it must land on its slot with its arguments in order, convert the host's result, and
// free owned results exactly once. The cases, the objects they work on and the way to reach each object
// all come from the member tables: a class added to the class list is tested without touching this file.
#include "PluginFixture.h"

#include "MemberCases.h"

#include <BoundKinds.h>

#include <set>
#include <utility>
#include <vector>

using namespace sb;

namespace {

using namespace membercases;

// Collects the cases of every bound class, in kind order.
template <std::size_t... K> AllCases collect(std::index_sequence<K...>)
{
    AllCases all;
    auto one = [&all](auto k) {
        if constexpr (isBoundKind(decltype(k)::value))
            collectClass<decltype(k)::value>(all);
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
        if (c.viaObjectOf < 0 && c.expression.contains(selfOf(kind) + QLatin1Char('.')))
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
    ASSERT_GT(all.cases.size(), 750u);
    const std::vector<Producer> reaching = reachingProducers(all.producers);
    for (const auto &[k, j] : objectArgsUsed()) {
        bool found = false;
        for (const Producer &p : reaching)
            found = found || p.kind == k;
        ASSERT_TRUE(found) << "members take a " << hostClassRuns[k].name << ", but no member of a bound class yields one";
    }
    const std::vector<std::pair<int, bool>> made = makeObjects(reaching);

    py(QStringLiteral(
        "import PlandrelPy as P\n"
        "def D(r):\n"
        "    if r is None: return 'None'\n"
        "    if isinstance(r, (bool, int, float, str, list, tuple)): return repr(r)\n"
        "    if type(r).__name__ == 'point': return 'point' + repr(r)\n"
        "    if type(r).__name__ == 'rect': return 'rect[%d,%d,%d,%d]' % (r.left(), r.top(), r.right(), r.bottom())\n"
        "    if type(r).__name__ == 'QPoint': return 'QPoint(%d,%d)' % (r.x(), r.y())\n"
        "    if type(r).__name__ == 'QColor': return 'QColor(%d,%d,%d)' % (r.red(), r.green(), r.blue())\n"
        "    return type(r).__name__ + ':' + str(bool(r))\n"));

    std::set<int> reached;
    for (const Producer &p : reaching)
        reached.insert(p.kind);
    int throughObjects = 0;
    for (const MemberCase &c : all.cases) {
        if (c.viaObjectOf >= 0 && !reached.count(c.viaObjectOf))
            continue; // scripts have no object of the class to reach the member through
        throughObjects += c.viaObjectOf >= 0 ? 1 : 0;
        SCOPED_TRACE(c.label.toStdString() + " slot " + std::to_string(c.slot));
        fake->setResult(c.slot, c.answer.value);
        fake->setOutValue(c.slot, c.outValue);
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
        for (int reserved : hostReservedSlots)
            EXPECT_EQ(fake->count(reserved), 0) << "a member called the reserved slot " << reserved;
        fake->setResult(c.slot, QVariant());
    }

    EXPECT_GT(throughObjects, 0) << "no static property was reached through an object";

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
            quoted.append(QLatin1Char('"') + f + QLatin1Char('"')); // text defaults show as '...'
        script += QStringLiteral("bad += [('%1', f) for f in [%2] if f not in %1.__doc__]\n").arg(m.member, quoted.join(", "));
    }
    script += QStringLiteral("print(bad)\n");
    EXPECT_EQ(py(script), QStringLiteral("[]\n"));
}
