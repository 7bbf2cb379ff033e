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

// Each device of a netlist as "device: terminal=net ..." (the host stand-in's reading).
inline QStringList deviceConnections(const QList<RecordedSignal> &log) { return netlistDevices(log); }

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
