// Library, cell and view names to directory names and back, and the containment check for names.
#pragma once

#include <QString>

namespace OaLibFs {

// Name mapping mode of a library: how names were turned into directory names where it was written.
constexpr int kMapUnix = 0;     // only non-plain characters are escaped as "#xx"
constexpr int kMapWindows = 1;  // also "%" before upper-case letters and "%%" before device names

// ASCII letters and digits and "#", "@", "_".
bool isPlainNameChar(QChar c);

// aux, con, nul, prn, com0..com9, lpt0..lpt9, whole name, any letter case.
bool isReservedDeviceName(const QString &name);

// A library, cell or view name as the directory that holds it. An empty name stays empty.
QString toDirName(const QString &name, int mode);

// A directory name back to the library, cell or view name. An empty text stays empty.
QString fromDirName(const QString &dirName, int mode);

// True when a name can be joined to a directory without leaving it: not empty, not "." or "..",
// no "/" or "\" separator, no NUL, not absolute. Every name that reaches a path goes through this.
bool isSafeName(const QString &name);

// A host component name, "view@cell" or a bare cell name: its cell, and its view ("symbol" when
// bare).
QString componentCellName(const QString &component);
QString componentViewName(const QString &component);

} // namespace OaLibFs
