// Schematic, netlist and component loaders.
#include "loaders/ComponentLoader.h"
#include "loaders/NetlistLoader.h"
#include "loaders/SchematicLoader.h"

#include "LibraryDirs.h"
#include "loaders/DataSideFile.h"
#include "loaders/LoadFailure.h"

#include <QtCore/QObject>

using namespace OaLibFs;

namespace {

// The message every loader here fails with once its design check has passed, so a view that exists
// still ends the load.
const char *const kDecoderMissing = "reading OpenAccess design data is not available in this build";

// Fails the load unless the view has a design file inside the library.
void requireDesign(const QString &libraryDir, const QString &cell, const QString &view)
{
    // Cell and view must pass isSafeName before they are joined into a view directory path; an
    // unsafe name or a directory without a design file both give the same "can not open design"
    // failure.
    if (!isSafeName(cell) || !isSafeName(view) || findDesignFile(viewDirPath(libraryDir, cell, view)).isEmpty())
        oanative::failLoad(QObject::tr("can not open design"));
}

} // namespace

void SchematicLoader::openSchematic(const QString &, const QString &cell, const QString &view,
                                    const QString &libraryDir)
{
    // The design is checked first, so a missing view is reported as unopenable rather than as
    // unreadable data.
    requireDesign(libraryDir, cell, view);
    // Nothing is emitted through owner before the load fails.
    Q_UNUSED(owner);
    oanative::failLoad(QString::fromLatin1(kDecoderMissing));
}

void NetlistLoader::loadNetlist(const QString &, const QString &cell, const QString &view,
                                const QString &libraryDir)
{
    requireDesign(libraryDir, cell, view);
    Q_UNUSED(owner);
    oanative::failLoad(QString::fromLatin1(kDecoderMissing));
}

void ComponentLoader::loadComponent(const QString &component, const QString &, const QString &libraryDir)
{
    // A component name is split into its cell and view before the same check.
    requireDesign(libraryDir, componentCellName(component), componentViewName(component));
    Q_UNUSED(owner);
    oanative::failLoad(QString::fromLatin1(kDecoderMissing));
}
