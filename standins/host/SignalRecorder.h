// Records every signal of a plug-in object, in order, with its arguments; a stand-in for the host's handlers.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMetaMethod>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>

struct RecordedSignal
{
    int index = -1;          // class-relative signal index of the plug-in object
    QByteArray name;         // e.g. "addPolygon"
    QByteArray signature;    // normalised, e.g. "addPolygon(QPolygon,int,int)"
    QVariantList args;

    // One readable line: name(arg, arg, ...).
    QString toText() const;
};

// Connects itself DIRECTLY to every signal of a sender's own class (overloads included) and
// keeps an ordered log. `onSignal` runs inside the emission, after the record is appended.
class SignalRecorder : public QObject
{
public:
    SignalRecorder() = default;

    // Returns the number of signals connected.
    int connectAll(QObject *sender);

    const QList<RecordedSignal> &log() const { return records; }
    void clear() { records.clear(); }
    QList<RecordedSignal> named(const QByteArray &name) const;

    std::function<void(const RecordedSignal &)> onSignal;

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    QList<QMetaMethod> slotsToSignals;
    int firstSenderMethod = 0;
    QList<RecordedSignal> records;
};

// A readable text for one recorded argument (points, polygons, lists, texts).
QString describeValue(const QVariant &value);

// Each device of a recorded netlist as "device: terminal=net ..." over its connected terminals (those on
// "unnamed" nodes left out), the node numbers replaced by the nodes' names; sorted.
QStringList netlistDevices(const QList<RecordedSignal> &log);
