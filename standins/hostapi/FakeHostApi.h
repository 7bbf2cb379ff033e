// The test host's HostApiTable: every declared slot holds a typed recorder that logs its call with
// readable arguments and answers a configurable result.
#pragma once

#include <HostApiTable.h>

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>

namespace hostapi {

// Installs the recorders of the rows of the bound class of kind K (FakeClassRows.h, instantiated in the
// class's generated source).
template <int K> void installClassRows(HostApiTable &t);

class FakeHostApi
{
public:
    // Builds the table from the member declarations and becomes the active fake (one at a time).
    FakeHostApi();
    ~FakeHostApi();
    FakeHostApi(const FakeHostApi &) = delete;
    FakeHostApi &operator=(const FakeHostApi &) = delete;

    HostApiTable *table() { return &m_table; }
    static FakeHostApi *active();

    // What slot answers from now on: int, double, bool, QString, QStringList, QPoint, QRect or QColor;
    // for a host object result the number of a fake object (0 = null). Without a setting a slot answers
    // the type's empty value, a null object, or (a create slot) a fresh object per call.
    void setResult(int slot, const QVariant &value);
    // What slot answers when it runs on (its first argument is) the fake object self, or when its first
    // argument is the integer self; takes precedence over setResult. Lets a script walk lists (each node
    // answers its own next node) and tables (layers.num answers per layer number).
    void setResultFor(int slot, int self, const QVariant &value);
    // The value that slot writes through the int* or double* cells it receives, plus each cell's position
    // among the call's arguments (self 0).
    void setOutValue(int slot, const QVariant &value);
    // A host object result of slot is a new fake object at every call, as a host answers that hands out a
    // fresh list each time.
    void setFreshResults(int slot) { m_freshSlots.insert(slot); }
    bool answersFresh(int slot) const { return m_freshSlots.contains(slot); }
    // When set, a host object result without a setting is an object of its own per slot (numbered in the
    // order of first use) instead of null, so that a script can walk from one class to the next.
    void setAnswerObjects(bool on) { m_answerObjects = on; }
    // When set, the host keeps what a script assigns to a static property and answers it at the next
    // read, as the host's settings do (values of the plain types only).
    void setKeepSettings(bool on) { m_keepSettings = on; }
    void clearSlot(int slot);

    // Fake host objects: stable addresses numbered from 1.
    void *object(int id);
    int objectId(const void *p) const; // 0 for null, -1 for an address that is no fake object

    // What a slot is for, e.g. "layout.getText", "drawingField.gridX set", "stringList.__init__",
    // "stringList deleter"; empty for a slot no member uses. slotOf is the first slot of that name, -1
    // for none.
    QString slotName(int slot) const { return m_names.value(slot); }
    int slotOf(const QString &name) const;

    // Calls in order, each as slot "(" arguments ")", e.g. 913(#1,"cap","lab","").
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    int count(int slot) const;

    // Used by the recorders.
    void record(int slot, const QStringList &args);
    QVariant resultFor(int slot, int self = 0) const;
    bool hasResult(int slot, int self = 0) const;
    void *freshObject();
    void *defaultObject(int slot);
    void nameSlot(int slot, const QString &name) { m_names.insert(slot, name); }
    QVariant outValue(int slot) const { return m_outValues.value(slot); }
    void keepSetting(int setterSlot, const QVariant &value);

private:
    HostApiTable m_table{};
    QHash<int, QVariant> m_results;
    QHash<QPair<int, int>, QVariant> m_selfResults; // (slot, self)
    QHash<int, QVariant> m_outValues;
    QSet<int> m_freshSlots;
    QStringList m_calls;
    std::deque<int> m_objects;
    int m_nextFresh = 100;
    bool m_answerObjects = false;
    bool m_keepSettings = false;
    QHash<int, int> m_slotObjects;
    int m_nextSlotObject = 1;
    QHash<int, QString> m_names;
};

} // namespace hostapi
