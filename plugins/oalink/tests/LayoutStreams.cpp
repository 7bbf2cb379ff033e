// Signal streams of layout loads, cut into cells and made comparable between the two plug-ins.
#include "LayoutStreams.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

namespace linktest {

// The part before the first "~" is kept and a trailing "#<digits>" is then removed: "nch~lib~x"
// and "nch#2" both give "nch", and a name with neither is returned unchanged.
QString baseCellName(const QString &hostName)
{
    QString base = hostName.section(QLatin1Char('~'), 0, 0);
    // The native plug-in tells a second cell of one name apart with "#<n>".
    static const QRegularExpression counter(QStringLiteral("#[0-9]+$"));
    return base.remove(counter);
}

const QList<QByteArray> &geometrySignals()
{
    static const QList<QByteArray> kinds = {"addBox", "addPolygon", "addPath", "addText",
                                            "addCellRef", "addCellRefArray", "prBoundary"};
    return kinds;
}

QMap<QString, QStringList> cellContents(const QList<RecordedSignal> &log, const QList<QByteArray> &kinds,
                                       QSet<QString> *viaMasters)
{
    // cells is keyed by the host cell name, pins holds the pin names seen in each cell, and open
    // is a stack of the cells being read.
    QMap<QString, QStringList> cells;
    QMap<QString, QSet<QString>> pins;
    QHash<QString, QString> renamed; // host name of a via master -> its definition name
    QStringList open;
    // addCell pushes and endCell pops, so every signal is credited to the innermost open cell.
    // Signals outside any cell are ignored, and an endCell with nothing open is ignored too.
    for (const RecordedSignal &s : log) {
        if (s.name == "addCell") {
            open << s.args.value(0).toString();
        } else if (s.name == "endCell") {
            if (!open.isEmpty())
                open.removeLast();
        } else if (open.isEmpty()) {
            continue;
        } else if (s.name == "addCellData" && s.args.value(0).toString() == QLatin1String("oaViaDefName")) {
            const QString def = s.args.value(1).toString();
            renamed.insert(open.last(), def);
            if (viaMasters)
                viaMasters->insert(def);
        } else if (s.name == "addPin") {
            pins[open.last()].insert(s.args.value(0).toString());
        } else if (kinds.contains(s.name)) {
            RecordedSignal line = s;
            // Reference masters become the via definition name or their base name, so both
            // plug-ins' naming of the same master compares equal.
            if (s.name == "addCellRef" || s.name == "addCellRefArray") {
                const QString master = s.args.value(0).toString();
                line.args[0] = renamed.value(master, baseCellName(master));
                // A via's reference carries the definition or the via's name, as each plug-in's
                // rules say: the placement is what is compared.
                if (s.name == "addCellRef" && viaMasters && viaMasters->contains(line.args[0].toString()))
                    line.args[3] = QString();
            }
            cells[open.last()] << line.toText();
            // A text passing these three argument tests is marked "label:" as a candidate terminal
            // label; whether it is dropped is decided only after all the cell's pins are known.
            if (s.name == "addText" && s.args.value(2).toInt() == 0 && s.args.value(5).toInt() == 0
                && s.args.value(6).toString().isEmpty())
                cells[open.last()].last().prepend(QStringLiteral("label:"));
        }
    }
    QMap<QString, QStringList> byBase;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        // Cells are rekeyed by their via definition name or base name. Two host cells with the
        // same key leave only the one that comes later in key order.
        const QString key = renamed.value(it.key(), baseCellName(it.key()));
        QStringList lines;
        for (const QString &line : it.value()) {
            if (!line.startsWith(QLatin1String("label:"))) {
                lines << line;
                continue;
            }
            // The link plug-in labels each terminal that no text names (the native one does not).
            const QString text = line.section(QLatin1Char('"'), 1, 1);
            if (!pins.value(it.key()).contains(text))
                lines << line.mid(6);
        }
        // Sorting makes the lines independent of object order and gives missingFrom the sorted
        // input it needs.
        lines.sort();
        byBase[key] = lines;
    }
    return byBase;
}

// A single merged walk over both sorted lists, where each line of b can match at most one line of
// a: a = [x, x, y] and b = [x, y] give [x].
QStringList missingFrom(const QStringList &a, const QStringList &b)
{
    QStringList out;
    qsizetype j = 0;
    for (const QString &line : a) {
        while (j < b.size() && b[j] < line)
            ++j;
        if (j < b.size() && b[j] == line)
            ++j;
        else
            out << line;
    }
    return out;
}

QStringList contentDifferences(const QMap<QString, QStringList> &a, const QMap<QString, QStringList> &b)
{
    QStringList out;
    // The names of both maps are merged without repeats. A cell present in only one map lists all
    // its lines as "-" or "+".
    QStringList names = a.keys() + b.keys();
    names.removeDuplicates();
    for (const QString &name : names) {
        for (const QString &line : missingFrom(a.value(name), b.value(name)))
            out << QStringLiteral("- [%1] %2").arg(name, line);
        for (const QString &line : missingFrom(b.value(name), a.value(name)))
            out << QStringLiteral("+ [%1] %2").arg(name, line);
    }
    return out;
}

} // namespace linktest
