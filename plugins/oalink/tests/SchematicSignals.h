// Schematic and netlist loads as comparable lines, and the views of libraries by view name.
#pragma once

#include "SignalRecorder.h"
#include "oaPlugInCore.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace linktest {

inline QStringList signalLines(const QList<RecordedSignal> &log, const QSet<QByteArray> &names)
{
    QStringList lines;
    for (const RecordedSignal &s : log)
        if (names.contains(s.name))
            lines << s.toText();
    return lines;
}

inline QStringList sorted(QStringList lines)
{
    lines.sort();
    return lines;
}

// Each device of a netlist as "device: terminal=net ..." over its connected terminals, the node
// numbers replaced by the names of the nodes.
inline QStringList deviceConnections(const QList<RecordedSignal> &log)
{
    QHash<int, QString> nodeNames;
    QStringList devices;
    for (const RecordedSignal &s : log) {
        if (s.name == "netlistAddNode") {
            nodeNames.insert(s.args.value(1).toInt(), s.args.value(0).toString());
        } else if (s.name == "netlistAddDevice") {
            const QStringList terms = s.args.value(2).toStringList();
            const QList<int> nodes = s.args.value(3).value<QList<int>>();
            QStringList pairs;
            for (int i = 0; i < terms.size() && i < nodes.size(); ++i) {
                const QString net = nodeNames.value(nodes[i]);
                if (!net.startsWith(QLatin1String("unnamed")))
                    pairs << terms[i] + QLatin1Char('=') + net;
            }
            pairs.sort();
            devices << s.args.value(0).toString() + QStringLiteral(": ") + pairs.join(QLatin1Char(' '));
        }
    }
    devices.sort();
    return devices;
}

struct ViewRef
{
    QString lib, cell, view;
};

inline QList<ViewRef> viewsNamed(oaPlugInCore *core, const QStringList &libs, const QStringList &names)
{
    QList<ViewRef> views;
    for (const QString &lib : libs)
        for (const QString &cell : core->getCells(lib))
            for (const QString &view : core->getViews(lib, cell))
                if (names.contains(view))
                    views.append({lib, cell, view});
    return views;
}

} // namespace linktest
