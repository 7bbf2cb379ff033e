// The library of a design file path: library/cell/view/file, or a missing "dir/lib.oa" standing for
// the library directory "dir/lib", or a bare "lib.oa" looked up by name.
#include "oaPlugInMain.h"

#include "kit/KitFailures.h"

#include <QtCore/QFileInfo>

using namespace OpenAccess_4;
using namespace oalink;

namespace {

// Splits text at its last "/" when that stands above index 0: the part after it, and (in rest) the
// part before. False, with both left as they are, when there is no such "/".
bool splitLast(const QString &text, QString *part, QString *rest)
{
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    *part = text.mid(slash + 1);
    *rest = text.left(slash);
    return true;
}

} // namespace

bool oaPlugInMain::libraryOfExistingDesign(const QString &designPath, QString *libName, QString *libPath)
{
    QString path = designPath, file, view, cell, lib;
    splitLast(path, &file, &path);
    splitLast(path, &view, &path);
    splitLast(path, &cell, libPath); // libPath keeps the caller's value when there is no "/"
    QString ignored;
    splitLast(*libPath, &lib, &ignored);
    trace("use lib %s %s %s %s\n", printable(view).constData(), printable(cell).constData(),
          printable(lib).constData(), printable(*libPath).constData());
    if (!defineLibrary(lib, *libPath, false))
        return false;
    *libName = lib;
    return true;
}

bool oaPlugInMain::findLibraryOfPath(QString path, QString *libName, QString *libPath)
{
    if (path.isEmpty() || !path.endsWith(QLatin1String(".oa")) || !libName || !libPath)
        return false;
    bool found = false;
    runSilently([&] {
        initOpenAccess();
        const QFileInfo info(path);
        if (QFileInfo::exists(path)) {
            found = libraryOfExistingDesign(path, libName, libPath);
        } else if (path.contains(QLatin1Char('/'))) {
            *libName = info.baseName();
            *libPath = info.absolutePath() + QLatin1Char('/') + *libName;
            found = defineLibrary(*libName, *libPath, false);
        } else {
            *libName = path.left(path.size() - 3);
            oaLib *lib = findOrOpenLibrary(toOaScalarName(*libName), toOaPath(*libPath));
            if (lib) {
                oaString full;
                lib->getPath(full);
                *libPath = oaStringText(full);
                found = true;
            }
        }
    });
    return found;
}
