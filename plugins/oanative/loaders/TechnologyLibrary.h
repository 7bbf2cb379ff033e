// The technology library a library without a tech.db of its own names in its data side file.
#pragma once

#include <QtCore/QString>

// The property of a library's data side file that names its technology library.
QString techLibNameProperty();
// The technology library named in libraryDir's data side file, trimmed and without one enclosing
// pair of double quotes; "" when it names none or the file cannot be read.
QString attachedTechnologyLibrary(const QString &libraryDir);
