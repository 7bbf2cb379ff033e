// Parameterised cells: recognising them, their parameter lists and the host names of their variants.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace oa {
class OaDbReader;
}
class HostCellNames;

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
// The parameters of a design file with their defaults (none for an empty path); opened, when given,
// is a reader that has opened that file already (it is decoded here and not opened again).
PcellParameters readPcellParameters(const QString &designFile, oa::OaDbReader *opened = nullptr);

QString paramTypeName(quint8 code);
QString paramDefaultText(quint8 code, const QString &text);
QString parameterDigest(const QStringList &names, const QStringList &values);
QString pcellCacheCellName(const QString &cell, const QString &view, const QString &lib, const QString &topLibrary,
                           const QStringList &names, const QStringList &values);
// pcellCacheCellName, claimed among the names the loader hands out (told apart from another
// variant's or cell's name).
QString claimPcellCacheCellName(HostCellNames &claimed, const QString &cell, const QString &view, const QString &lib,
                                const QString &topLibrary, const QStringList &names, const QStringList &values);
