// Removal of views and cells, and the host's properties in a cell's data side file.
#include "oaNativePlugInMain.h"

#include "LibraryDirs.h"
#include "PathExpansion.h"

using namespace OaLibFs;
#include "loaders/DataSideFile.h"

namespace {

const QString kPlandrelData = QStringLiteral("PlandrelData");
const QString kCdfData = QStringLiteral("cdfData");

QHash<QString, QString> unquotedProperties(const QHash<QString, QString> &properties)
{
    QHash<QString, QString> out;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        out.insert(it.key(), unquote(it.value()));
    return out;
}

} // namespace

void oaNativePlugInMain::removeView(QString lib, QString cell, QString view)
{
    const QString dir = resolveLibraryDir(lib, QString());
    const bool ok = !dir.isEmpty() && removeViewDir(dir, cell, view);
    if (!ok)
        trace("zo22.xx: removeView failed for %s/%s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData(),
              view.toUtf8().constData());
}

void oaNativePlugInMain::removeCell(QString lib, QString cell)
{
    const QString dir = resolveLibraryDir(lib, QString());
    const bool ok = !dir.isEmpty() && removeCellDir(dir, cell);
    if (!ok)
        trace("zo22.xx: removeCell failed for %s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData());
}

void oaNativePlugInMain::updateCellData(const char *operation, const QString &lib, const QString &cell,
                                        const std::function<bool(QHash<QString, QString> &)> &change)
{
    const QString dir = resolveLibraryDir(lib, QString());
    if (dir.isEmpty())
        return;
    if (!isSafeName(cell)) {
        trace("zo22.xx: %s: refused cell name %s\n", operation, cell.toUtf8().constData());
        return;
    }
    const QString file = cellDataFilePath(dir, cell);
    QHash<QString, QString> properties;
    QString error;
    if (!readDataDm(file, properties, error)) {
        // A side file we cannot read fully is never replaced by one holding only our property.
        trace("zo22.xx: %s: read failed: %s\n", operation, error.toUtf8().constData());
        return;
    }
    if (!change(properties))
        return;
    if (!writeDataDm(file, properties, error)) {
        trace("zo22.xx: %s: write failed: %s\n", operation, error.toUtf8().constData());
        emit reportError(tr("Aborted."), 0, QString());
        emit reportError(error, 1, QString());
    }
}

void oaNativePlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    updateCellData("writeLayoutData", lib, cell, [&](QHash<QString, QString> &properties) {
        properties = unquotedProperties(properties);
        properties.remove(kPlandrelData);
        if (!data.isEmpty())
            properties.insert(kPlandrelData, data);
        return true;
    });
}

void oaNativePlugInMain::writeCdfData(QString lib, QString cell, QString data)
{
    updateCellData("writeCdfData", lib, cell, [&](QHash<QString, QString> &properties) {
        properties = unquotedProperties(properties);
        properties.insert(kCdfData, data);
        return true;
    });
}

void oaNativePlugInMain::removeLayoutData(QString lib, QString cell)
{
    updateCellData("removeLayoutData", lib, cell, [&](QHash<QString, QString> &properties) {
        if (!properties.contains(kPlandrelData))
            return false;
        properties = unquotedProperties(properties);
        properties.remove(kPlandrelData);
        return true;
    });
}
