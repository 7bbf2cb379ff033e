// Small helpers that the schematic, netlist and component loaders share about design rows.
#include "loaders/SchematicShapes.h"

#include "loaders/LoadFailure.h"
#include "loaders/LoaderOwner.h"
#include "loaders/LoaderSupport.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <exception>
#include <utility>

// The decoder keeps a shape's association as one of three kinds: schematic files give wires and
// wire labels kind 1 with the id of their net, and pin figures kind 3 with the id of their pin.
int shapeNetId(const oa::ShapeRecord &shape)
{
    return shape.assocValue1();
}

int shapePinId(const oa::ShapeRecord &shape)
{
    return shape.assocValue3();
}

// The accessors below are called only so that every table is decoded now, and their results are
// dropped. A std::exception from any of them becomes "file: message". The error pointer may be
// null when the caller needs only the flag.
bool openDesignQuietly(const QString &file, oa::OaDbReader &reader, QString *error)
{
    QString reason;
    constexpr oa::ObjectLists lists = oa::ObjectList::Properties | oa::ObjectList::Params | oa::ObjectList::Nets
                                    | oa::ObjectList::Terms | oa::ObjectList::InstTerms | oa::ObjectList::Pins;
    if (!openAndDecode(file, reader, reason, lists)) {
        if (error)
            *error = reason;
        return false;
    }
    try {
        reader.shapes();
        reader.instances();
        reader.properties();
        reader.designParams();
        reader.nets();
        reader.terms();
        reader.instTerms();
        reader.pins();
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// Any failure throws through failLoad with the text openDesignQuietly gave, so code after this
// call only ever sees a reader that opened and decoded in full.
void openDesignOrFail(const QString &file, oa::OaDbReader &reader)
{
    QString error;
    if (!openDesignQuietly(file, reader, &error))
        oanative::failLoad(error);
}

bool liesInside(const QString &directory, const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing directory or file
    // counts as outside.
    const QString root = QFileInfo(directory).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty())
        return false;
    // The added slash keeps a sibling such as /libs/ab from passing as inside /libs/a. It also
    // means the directory is not inside itself.
    return target.startsWith(root + QLatin1Char('/'));
}

QString nearbyLabel(const QList<oa::ShapeRecord> &shapes, QPoint centre)
{
    // The first matching text in list order wins, not the closest one. For example, a text at
    // (120, 80) matches a centre of (100, 100) because both gaps are exactly 20. The qint64 casts
    // keep the subtraction from overflowing int.
    for (const oa::ShapeRecord &s : shapes) {
        if (s.kind != oa::ShapeKind::Text || !s.visible() || s.text().isEmpty())
            continue;
        if (qAbs(qint64(s.origin().x) - centre.x()) <= 20 && qAbs(qint64(s.origin().y) - centre.y()) <= 20)
            return s.text();
    }
    return QString();
}

int labelledTerminalRow(const QList<oa::TermRecord> &terms, const QString &label, const QSet<QString> &taken)
{
    for (int t = 0; t < terms.size(); ++t) {
        const oa::TermRecord &term = terms[t];
        // Inactive, unnamed and already taken terminals never match, even when the label is empty.
        if (!term.active || term.name.isEmpty() || taken.contains(term.name))
            continue;
        if (label.isEmpty() || term.name == label)
            return t;
    }
    return -1;
}

QPoint boxCentre(const oa::ShapeRecord &shape)
{
    // The sums are taken in qint64 so two large coordinates cannot overflow. For example, x1 = -3
    // and x2 = 0 give -3 / 2 = -1.
    return QPoint(int((qint64(shape.box.x1) + shape.box.x2) / 2), int((qint64(shape.box.y1) + shape.box.y2) / 2));
}

QHash<int, QList<int>> instTermsByInstance(oa::OaDbReader &reader)
{
    QHash<int, QList<int>> rows;
    const QList<oa::InstTermRecord> &instTerms = reader.instTerms();
    // Rows with a negative instance are dropped. Since k only rises, each list stays in file
    // order.
    for (int k = 0; k < instTerms.size(); ++k)
        if (instTerms[k].inBlock && instTerms[k].inst >= 0)
            rows[instTerms[k].inst].append(k);
    return rows;
}

int instanceRow(const QList<oa::InstRecord> &instances, int position)
{
    // position must be a valid index into instances. A negative stored row falls back to position.
    const int row = instances[position].row;
    return row >= 0 ? row : position;
}

MasterTerminals::Master &MasterTerminals::master(const QString &lib, const QString &cell, const QString &view)
{
    // The newline separators keep, for example, lib "ab" with cell "c" apart from lib "a" with
    // cell "bc".
    const QString key = lib + QLatin1Char('\n') + cell + QLatin1Char('\n') + view;
    auto found = cache.find(key);
    if (found == cache.end()) {
        Master m;
        const QString dir = owner->resolveLibraryDir(lib, QString());
        const QString file = dir.isEmpty() ? QString() : OaLibFs::designFileOf(dir, cell, view);
        oa::OaDbReader reader;
        // When there is no library dir, no design file, or a file outside the library, the entry
        // stays empty and is not marked unreadable, so nothing is reported.
        if (!file.isEmpty() && liesInside(dir, file)) {
            m.unreadable = !openDesignQuietly(file, reader, &m.error);
        }
        if (reader.isOpen() && !m.unreadable) {
            m.terms = oa::placedTermNames(reader.terms());
            for (const QString &term : std::as_const(m.terms))
                m.hostTerms << angleBracketName(term);
            for (const oa::PropRecord &p : reader.properties())
                if (isDesignProperty(p))
                    m.properties << p;
        }
        // Failed and empty reads are cached as well, so each lib/cell/view is opened at most once
        // per MasterTerminals object.
        found = cache.insert(key, m);
    }
    return *found;
}

const MasterTerminals::Master &MasterTerminals::terminalsOf(const QString &lib, const QString &cell,
                                                             const QString &view)
{
    Master &m = master(lib, cell, view);
    // In Quiet mode nothing is ever emitted. In Reported mode the flag kept in the cached entry
    // limits the report to the first request.
    if (m.unreadable && !m.reported && unreadable == Unreadable::Reported) {
        m.reported = true;
        emit owner->reportError(m.error, 1, QStringLiteral("%1/%2/%3").arg(lib, cell, view));
    }
    return m;
}

const QList<oa::PropRecord> &MasterTerminals::designProperties(const QString &lib, const QString &cell,
                                                                const QString &view)
{
    return master(lib, cell, view).properties;
}

int MasterTerminals::position(const QString &lib, const QString &cell, const QString &view, const QString &name)
{
    if (name.isEmpty())
        return -1;
    // The lookup compares against hostTerms, so name must already carry the angle brackets.
    // Looking it up reads the master and may report it.
    return int(terminalsOf(lib, cell, view).hostTerms.indexOf(name));
}

QString MasterTerminals::name(const oa::InstRecord &inst, const QString &lib, int position)
{
    // This list is static and empty, so the reference bound below stays valid when the instance
    // keeps its own names and the master is not read.
    static const QStringList notRead;
    const QStringList &live =
        inst.masterTerms.isEmpty() ? terminalsOf(lib, inst.cellName, inst.viewName).terms : notRead;
    const std::optional<QString> term = oa::instTermName(inst, position, live);
    return term ? angleBracketName(*term) : QString();
}
