// Where the vias of a saved layout find their definitions when it is read again: in the technology
// its library uses, checked before the save writes anything.
#pragma once

#include <diZedeLib/writer/WriteRecords.h>

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

class LoaderOwner;

namespace oanative {

// The technology a layout save's vias are defined in.
struct ViaTechnology {
    QString library;  // the technology library
    QString attachTo; // not empty: the saved library names no technology yet and is to name this one
};

// A standard via definition's two layers by its name, as the host drew its vias.
using StdViaLayers = QHash<QString, std::pair<qint32, qint32>>;

// Finds, for a save into libraryDir (named library), the technology that defines every via
// definition of vias, a standard via's as a standard definition and a custom via's as a custom one:
// the library's own tech.db, else the technology library its data side file names, else, for a
// library that has neither (made without a technology), sessionTechnology, the technology library of
// the layout loaded last, which the library is then to name. False with the reason when a definition
// would not be found on reading the design again (no technology, one that does not read whole, a
// definition it does not hold or holds as the other kind) or would join other layers than layers
// says. Writes nothing.
bool findViaTechnology(LoaderOwner *owner, const QString &libraryDir, const QString &library,
                       const QString &sessionTechnology, const QList<oa::WriteViaRecord> &vias,
                       const StdViaLayers &layers, ViaTechnology &found, QString &error);

// Names techLib as the technology library in the data side file of libraryDir, as real libraries
// name theirs; false with the reason (a side file that cannot be rewritten whole is left as it is).
bool attachTechnologyLibrary(const QString &libraryDir, const QString &techLib, QString &error);

} // namespace oanative
