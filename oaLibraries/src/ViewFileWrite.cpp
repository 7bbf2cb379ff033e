// A view's design file written together with the master.tag that names it, or nothing left behind.
#include <oaLibraries/ViewFileWrite.h>

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/writer/DesignWriter.h>

#include <QFileInfo>

namespace OaLibFs {

bool writeViewDesign(const QString &file, const oa::WriteDesign &design, QString &error)
{
    const QFileInfo info(file);
    const QString viewDir = info.absolutePath();
    CreatedEntries made;
    if (!QFileInfo::exists(file))
        made.files.append(file);
    if (!createDirectories(viewDir, &made)) {
        error = QStringLiteral("cannot create the directory %1").arg(viewDir);
        removeCreatedEntries(made);
        return false;
    }
    if (oa::writeDesign(file, design, error) && nameInMasterTag(viewDir, info.fileName(), error))
        return true;
    removeCreatedEntries(made);
    return false;
}

} // namespace OaLibFs
