// Parameterised cells: recognising them, their parameter lists and the host names of their variants.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace oa {
class OaDbReader;
struct PropRecord;
using ParamRecord = PropRecord;
}
class HostCellNames;
class LoaderOwner;

// The three parameter lists, kept in step.
struct PcellParameters
{
    QStringList names;
    QStringList types;
    QStringList values;

    bool isEmpty() const { return names.isEmpty(); }
    // A variant always has at least one parameter, so it always gets a digest.
    void usePlaceholderWhenEmpty();
};

// Only evaluators this plug-in hands to the host: those beginning "cn" or "cds".
bool isPcellEvaluatorName(const QString &evaluator);
// The design's own parameter rows (named, of the design itself) from reader, which opens file first
// unless opened; false with the reason in problem when the file does not open or is not read whole.
bool readOwnParameterRows(const QString &file, oa::OaDbReader &reader, bool opened, QList<oa::ParamRecord> &rows,
                          QString &problem);
// The parameters of a design file with their defaults (none for an empty path); opened, when given,
// is a reader that has opened that file already (it is decoded here and not opened again). A file
// that does not read gives none, and (when problem is given) the reason in problem.
PcellParameters readPcellParameters(const QString &designFile, oa::OaDbReader *opened = nullptr,
                                    QString *problem = nullptr);
// Tells the host why the parameters of the master do not read (master: its library, by name or
// directory, cell and view, joined by "/"): a warning, as what needs them goes on without them.
void reportUnreadableParameters(LoaderOwner *owner, const QString &master, const QString &problem);

QString paramTypeName(quint8 code);
QString paramDefaultText(quint8 code, const QString &text);
QString parameterDigest(const QStringList &names, const QStringList &values);
QString pcellCacheCellName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary,
                           const QStringList &names, const QStringList &values);
// pcellCacheCellName, claimed among the names the loader hands out (told apart from another
// variant's or cell's name).
QString claimPcellCacheCellName(HostCellNames &claimed, const QString &cell, const QString &view, const QString &lib,
                                const QString &topLibrary, const QStringList &names, const QStringList &values);
