// Resolution of the PyCell setting to a local PyCell installation directory.
#pragma once

#include <QString>
#include <QStringList>

namespace pycellquery {

// Settings key of the PyCell setting.
inline constexpr char kPyCellKey[] = "setup/fileformat/openAccessPyCell";

// True when `dir` is not empty and `dir` + "/bin/cnpy" exists (a file or a directory).
bool hasCnpy(const QString &dir);

// The installation directories searched when the setting asks for one, in search order:
// "/opt/synopsys", then the home directory + "/Plandrel/tools/synopsys".
QStringList defaultPyCellRoots();

// Resolves the setting's text: empty when no local installation is to be used, the trimmed
// text when it names a directory (not checked), else the first of `roots` that holds
// "bin/cnpy", else empty.
QString resolvePyCellRoot(const QString &setting, const QStringList &roots);

// As above with defaultPyCellRoots().
QString resolvePyCellRoot(const QString &setting);

} // namespace pycellquery
