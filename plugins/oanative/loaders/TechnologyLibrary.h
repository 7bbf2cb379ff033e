// The technology library a library without a tech.db of its own names in its data side file.
#pragma once

#include <QtCore/QString>

#include <memory>

namespace oa {
class OaDbReader;
}

// The property of a library's data side file that names its technology library.
QString techLibNameProperty();
// The technology library named in libraryDir's data side file, trimmed and without one enclosing
// pair of double quotes; "" when it names none or the file cannot be read.
QString attachedTechnologyLibrary(const QString &libraryDir);
// The technology file opened for what a load reads of it (layer names, units, via definitions),
// or null with the problem: a file that does not open (missing set when it is not there) and one
// cut short or damaged alike, which would map only some layers and lose via definitions.
std::shared_ptr<oa::OaDbReader> openWholeTechnology(const QString &techFile, QString &problem,
                                                    bool *missing = nullptr);
