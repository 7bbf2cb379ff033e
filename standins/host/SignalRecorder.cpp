// Records every signal of a plug-in object, in order, with its arguments.
#include "SignalRecorder.h"

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtGui/QPolygon>

int SignalRecorder::connectAll(QObject *sender)
{
    const QMetaObject *meta = sender->metaObject();
    // Recorded indices are made relative to the first method of the sender's most derived class,
    // so inherited methods don't shift them.
    firstSenderMethod = meta->methodOffset();
    // Slot ids past QObject's own methods are free for this class to claim; each recorded signal
    // takes the next one.
    const int ownBase = QObject::staticMetaObject.methodCount();
    int connected = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        const int slot = ownBase + int(slotsToSignals.size());
        // Stored even when connect fails, so slot ids and list positions stay in step.
        slotsToSignals.append(method);
        // A direct connection makes the record inside the emission, before the emitter carries on.
        if (QMetaObject::connect(sender, i, this, slot, Qt::DirectConnection))
            ++connected;
    }
    return connected;
}

int SignalRecorder::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // QObject's handler deals with its own methods first and returns the id minus its method
    // count, so id 0 here is the first entry of slotsToSignals.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    // Ids beyond the table are passed on, reduced by its size, as the qt_metacall convention
    // requires.
    if (id >= slotsToSignals.size())
        return id - int(slotsToSignals.size());
    const QMetaMethod &method = slotsToSignals[id];
    RecordedSignal record;
    record.index = method.methodIndex() - firstSenderMethod;
    record.name = method.name();
    record.signature = method.methodSignature();
    for (int p = 0; p < method.parameterCount(); ++p)
        record.args.append(QVariant(method.parameterMetaType(p), args[p + 1]));
    records.append(record);
    if (onSignal)
        onSignal(records.constLast());
    // Returning -1 tells the caller that the call was handled.
    return -1;
}

QList<RecordedSignal> SignalRecorder::named(const QByteArray &name) const
{
    QList<RecordedSignal> out;
    for (const RecordedSignal &r : records)
        if (r.name == name)
            out.append(r);
    return out;
}

QString describeValue(const QVariant &value)
{
    const int type = value.metaType().id();
    if (type == QMetaType::QPoint) {
        const QPoint p = value.toPoint();
        return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    }
    if (type == QMetaType::QPolygon) {
        QStringList points;
        for (const QPoint &p : value.value<QPolygon>())
            points << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
        return QLatin1Char('[') + points.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    if (type == QMetaType::QStringList)
        return QLatin1Char('[') + value.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']');
    if (type == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    // Other types that convert to QVariantList are shown as a list of their items' own text.
    if (value.canConvert<QVariantList>() && type != QMetaType::QString) {
        QStringList items;
        for (const QVariant &v : value.value<QVariantList>())
            items << v.toString();
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return value.toString();
}

QString RecordedSignal::toText() const
{
    QStringList parts;
    for (const QVariant &v : args)
        parts << describeValue(v);
    return QString::fromLatin1(name) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QStringList netlistDevices(const QList<RecordedSignal> &log)
{
    QHash<int, QString> nodeNames;
    QStringList devices;
    for (const RecordedSignal &s : log) {
        if (s.name == "netlistAddNode") {
            // Maps the node number in argument 1 to the name in argument 0; a later node with the
            // same number replaces that name.
            nodeNames.insert(s.args.value(1).toInt(), s.args.value(0).toString());
        } else if (s.name == "netlistAddDevice") {
            const QStringList terms = s.args.value(2).toStringList();
            const QList<int> nodes = s.args.value(3).value<QList<int>>();
            QStringList pairs;
            // Terminals pair with node numbers by position, and surplus entries on either side are
            // dropped. A node number that was never added gives an empty net, which is kept.
            for (qsizetype i = 0; i < terms.size() && i < nodes.size(); ++i) {
                const QString net = nodeNames.value(nodes[i]);
                if (!net.startsWith(QLatin1String("unnamed")))
                    pairs << terms[i] + QLatin1Char('=') + net;
            }
            // Both the pairs and the devices are sorted, so the result does not depend on the
            // order of emission.
            pairs.sort();
            devices << s.args.value(0).toString() + QStringLiteral(": ") + pairs.join(QLatin1Char(' '));
        }
    }
    devices.sort();
    return devices;
}
