// Removal of views and cells, and the host's properties in a cell's data side file.
#include "oaNativePlugInMain.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/PathExpansion.h>

using namespace OaLibFs;
#include "loaders/DataSideFile.h"

namespace {

const QString kPlandrelData = QStringLiteral("PlandrelData");
const QString kCdfData = QStringLiteral("cdfData");

qsizetype indexOfProperty(const QList<oa::WritePropRecord> &properties, const QString &name)
{
    for (qsizetype i = 0; i < properties.size(); ++i)
        if (properties.at(i).name == name)
            return i;
    return -1;
}

// Stores text as the named string property, in the place of an earlier one of that name.
void setStringProperty(QList<oa::WritePropRecord> &properties, const QString &name, const QString &text)
{
    oa::WritePropRecord p;
    p.name = name;
    p.valueType = oa::code(oa::PropValueType::String);
    p.stringValue = text;
    const qsizetype at = indexOfProperty(properties, name);
    if (at < 0)
        properties.append(p);
    else
        properties[at] = p;
}

bool removeProperty(QList<oa::WritePropRecord> &properties, const QString &name)
{
    const qsizetype before = properties.size();
    properties.removeIf([&](const oa::WritePropRecord &p) { return p.name == name; });
    return properties.size() != before;
}

} // namespace

void oaNativePlugInMain::removeView(QString lib, QString cell, QString view)
{
    // Only a library's own cells are removed: a definition may name any directory.
    const QString dir = resolveLibraryDir(lib, QString());
    const bool ok = isLibraryDir(dir) && removeViewDir(dir, cell, view);
    if (!ok)
        trace("zo22.xx: removeView failed for %s/%s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData(),
              view.toUtf8().constData());
}

void oaNativePlugInMain::removeCell(QString lib, QString cell)
{
    const QString dir = resolveLibraryDir(lib, QString());
    const bool ok = isLibraryDir(dir) && removeCellDir(dir, cell);
    if (!ok)
        trace("zo22.xx: removeCell failed for %s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData());
}

void oaNativePlugInMain::updateCellData(const char *operation, const QString &lib, const QString &cell,
                                        const std::function<bool(QList<oa::WritePropRecord> &)> &change,
                                        const QString &onlyWith)
{
    const CellViewName named = hostCellView(lib, cell, QString());
    // A definition that names no library (a stale one, or any directory) gets no cell directories. A
    // write there is refused aloud; a library that is not there holds nothing to remove.
    const QString dir =
        onlyWith.isEmpty() ? writeLibraryDir(operation, named.lib) : resolveLibraryDir(named.lib, QString());
    if (!isLibraryDir(dir))
        return;
    // A failed step: traced with why, and reported to the host as a load failure is.
    const auto fail = [&](const char *step, const QString &why, const QString &report) {
        trace("zo22.xx: %s: %s%s\n", operation, step, why.toUtf8().constData());
        emit reportError(tr("Aborted."), 0, QString());
        emit reportError(report, 1, QString());
    };
    const WriteTarget target = cellWriteTarget(dir, named.cell);
    const QString file = target.file(QStringLiteral("data.dm"));
    if (file.isEmpty()) {
        fail("", target.error, target.error);
        return;
    }
    QList<oa::WritePropRecord> properties;
    QString error;
    QHash<QString, QString> present;
    // Nothing to change: the file is left alone, whatever else it holds.
    if (!onlyWith.isEmpty() && readDataDm(file, present, error) && !present.contains(onlyWith))
        return;
    if (!readSideFileForRewrite(file, properties, error)) {
        // A side file we cannot read whole, or could not write back whole, is never replaced: the
        // host hears why its data was not stored.
        fail("read failed: ", error, tr("%1 is left unchanged: %2").arg(QStringLiteral("data.dm"), error));
        return;
    }
    if (!change(properties))
        return;
    if (!writeSideFile(file, properties, error))
        fail("write failed: ", error, error);
}

void oaNativePlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    updateCellData("writeLayoutData", lib, cell, [&](QList<oa::WritePropRecord> &properties) {
        if (data.isEmpty())
            removeProperty(properties, kPlandrelData);
        else
            setStringProperty(properties, kPlandrelData, data);
        return true;
    });
}

void oaNativePlugInMain::writeCdfData(QString lib, QString cell, QString data)
{
    updateCellData("writeCdfData", lib, cell, [&](QList<oa::WritePropRecord> &properties) {
        setStringProperty(properties, kCdfData, data);
        return true;
    });
}

void oaNativePlugInMain::removeLayoutData(QString lib, QString cell)
{
    updateCellData(
        "removeLayoutData", lib, cell,
        [&](QList<oa::WritePropRecord> &properties) { return removeProperty(properties, kPlandrelData); },
        kPlandrelData);
}
