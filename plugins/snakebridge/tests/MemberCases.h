// The cases of the member-call test, generated from the member rows of one class: sample argument and
// result values per signature tag, the expected host calls, the members that yield objects of a kind,
// and the signature fragments of rows with named arguments. Each bound class's cases are made in a source
// of their own (generated from the class list), so that changing one class recompiles that class alone.
#pragma once

#include "decl/ClassCatalog.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace membercases {

using namespace sb;

// Fake object numbers: the object a class's members run on, and the j-th object argument of a kind.
inline int selfId(int k) { return 200 + 10 * k + 9; }
inline int argId(int k, int j) { return 200 + 10 * k + j; }
constexpr int maxObjectArgs = 9;

// (kind, position) of every object argument the cases use, so that the set-up makes exactly those.
inline std::set<std::pair<int, int>> &objectArgsUsed()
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
    static QString host(int j) { return QStringLiteral("#ff%1").arg(j + 1, 2, 16, QLatin1Char('0')) + QStringLiteral("0203"); }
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
// An out-parameter record of each accepted class in turn: the host gets an address that is no host object.
template <class Record> QString recordSample(int j);
template <> inline QString recordSample<QPoint>(int j) { return QStringLiteral("P.point(%1, 0)").arg(j); }
template <> inline QString recordSample<PyPointerInt>(int) { return QStringLiteral("P.pointerInt()"); }
template <> inline QString recordSample<PyPointerDouble>(int) { return QStringLiteral("P.pointerDouble()"); }
template <class... A> struct Sample<RawPtr<A...>>
{
    static QString py(int j)
    {
        const QString samples[] = {recordSample<A>(j)...};
        return samples[std::size_t(j) % sizeof...(A)];
    }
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
template <int K> struct Sample<Owned<K>> : Sample<Obj<K>> {};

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
template <> struct ResultSample<QPoint>
{
    static Answer get() { return {QPoint(-6, 7), QStringLiteral("QPoint(-6,7)"), {}}; }
};
template <> struct ResultSample<QColor>
{
    static Answer get() { return {QColor(9, 8, 7), QStringLiteral("QColor(9,8,7)"), {}}; }
};
template <> struct ResultSample<PyRect>
{
    static Answer get() { return {QRect(QPoint(1, 2), QPoint(5, 9)), QStringLiteral("rect[1,2,5,9]"), {}}; }
};
// The host answers true and writes the out value 10 plus each cell's position (self 0).
template <class R, class... T> struct ResultSample<OutTuple<R, T...>>
{
    static Answer get()
    {
        QStringList items{ResultSample<R>::get().shown};
        int position = 0;
        for (bool isDouble : {std::is_floating_point_v<T>...})
            items.append(isDouble ? QStringLiteral("%1.0").arg(10 + ++position) : QString::number(10 + ++position));
        return {ResultSample<R>::get().value, QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')'), {}};
    }
    static constexpr int outValue = 10;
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
    QVariant outValue = {}; // what the slot writes through the cells it gets
    int viaObjectOf = -1;   // a static member reached through an object of this kind: run where one is reached
};

template <class... A, std::size_t... J>
QStringList argTexts([[maybe_unused]] bool py, std::index_sequence<J...>)
{
    return QStringList{(py ? Sample<A>::py(int(J)) : Sample<A>::host(int(J)))...};
}
template <class... A> QString pyArgs() { return argTexts<A...>(true, std::index_sequence_for<A...>{}).join(", "); }
template <class... A> QStringList hostArgs() { return argTexts<A...>(false, std::index_sequence_for<A...>{}); }

inline QString call(int slot, const QStringList &args) { return QStringLiteral("%1(%2)").arg(slot).arg(args.join(',')); }
inline QString className(int k) { return QStringLiteral("P.") + hostClassRuns[k].name; }
inline QString selfOf(int k) { return QStringLiteral("O[%1]").arg(k); }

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
    // No Python arguments; the host gets self and one cell per value.
    template <class R, class... T> void add(const Row<RowKind::Method, OutTuple<R, T...>()> &row)
    {
        const QStringList args{QStringLiteral("#%1").arg(selfId(K)),
                               (std::is_floating_point_v<T> ? QStringLiteral("double*") : QStringLiteral("int*"))...};
        out.push_back({QString::fromUtf8(row.name), "R = " + selfOf(K) + "." + row.name + "()", row.slot,
                       ResultSample<OutTuple<R, T...>>::get(), {call(row.slot, args)},
                       ResultSample<OutTuple<R, T...>>::outValue});
    }
    template <class R, class... A> void add(const Row<RowKind::Static, R(A...)> &row)
    {
        const QString expression = className(K) + "." + row.name + "(" + pyArgs<A...>() + ")";
        out.push_back({QString::fromUtf8(row.name), "R = " + expression, row.slot, ResultSample<R>::get(),
                       {call(row.slot, hostArgs<A...>())}});
        producer<R>(row.slot, false, -1, expression);
    }
    template <class T>
    void addGetter(const char *name, int slot, const QString &owner, const QStringList &args, int viaObjectOf = -1)
    {
        out.push_back({QString::fromUtf8(name) + " get", "R = " + owner + "." + name, slot, ResultSample<T>::get(),
                       {call(slot, args)}, {}, viaObjectOf});
    }
    template <class T>
    void addSetter(const char *name, int slot, const QString &owner, QStringList args, int viaObjectOf = -1)
    {
        args.append(Sample<T>::host(0));
        out.push_back({QString::fromUtf8(name) + " set", owner + "." + name + " = " + Sample<T>::py(0) + "\nR = None",
                       slot, ResultSample<void>::get(), {call(slot, args)}, {}, viaObjectOf});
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
    // Reached through the class, and through an object of it where scripts can have one.
    template <class T> void add(const Row<RowKind::StaticProperty, T()> &row)
    {
        addGetter<T>(row.name, row.slot, className(K), {});
        addSetter<T>(row.name, row.slot + 1, className(K), {});
        addGetter<T>(row.name, row.slot, selfOf(K), {}, K);
        addSetter<T>(row.name, row.slot + 1, selfOf(K), {}, K);
        producer<T>(row.slot, false, -1, className(K) + "." + row.name);
    }
};

// Member rows with named arguments: the fragments their signature text must show.
struct NamedMember
{
    QString member;
    QStringList fragments;
};

inline QString defaultText(const ArgSpec &a)
{
    switch (a.def) {
    case DefaultKind::NoDefault: return {};
    case DefaultKind::Int: return QString::number(a.intValue);
    case DefaultKind::Float: return QString::number(a.floatValue, 'g', 17);
    case DefaultKind::Bool: return a.intValue ? QStringLiteral("True") : QStringLiteral("False");
    case DefaultKind::Text: return QStringLiteral("'%1'").arg(QString::fromUtf8(a.text));
    case DefaultKind::NoneObject: return QStringLiteral("None");
    case DefaultKind::Point: return QStringLiteral("QPoint(%1, %2)").arg(a.intValue).arg(a.y);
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

// Adds the cases, producers and named members of the bound class of kind K (defined in
// MemberClassCases.h, instantiated in the class's generated source).
template <int K> void collectClass(AllCases &all);

} // namespace membercases
