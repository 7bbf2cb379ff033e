// Removal of views and cells, and the host's properties in a cell's data side file.
#include "oaNativePlugInMain.h"

#include <oaLibraries/LibraryDirs.h>
#include <oaLibraries/PathExpansion.h>

#include <diZedeLib/writer/FileUpdateLock.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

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

// Stores text under the name, in the place and the stored form of an earlier property of that
// name: an application value stays one, of its type, holding the text's Latin-1 bytes (as the tools
// and the link keep cdfData); a string or enum value stays so. A new name, or a property of another
// type, is a string property. Empty, or why the text cannot be stored so.
QString setTextProperty(QList<oa::WritePropRecord> &properties, const QString &name, const QString &text)
{
    const qsizetype at = indexOfProperty(properties, name);
    oa::WritePropRecord p = at < 0 ? oa::WritePropRecord() : properties.at(at);
    switch (oa::PropValueType(p.valueType)) {
    case oa::PropValueType::App: {
        const QByteArray bytes = text.toLatin1();
        // A character that Latin-1 lacks would come back as another one.
        if (QString::fromLatin1(bytes) != text)
            return QStringLiteral("%1 is an application value of type %2, which holds Latin-1 text only")
                .arg(name, p.appType);
        p.appData = bytes;
        break;
    }
    case oa::PropValueType::String:
    case oa::PropValueType::Enum: p.stringValue = text; break;
    case oa::PropValueType::Int:
    case oa::PropValueType::IntRange:
    case oa::PropValueType::Float:
    case oa::PropValueType::FloatRange:
    case oa::PropValueType::Double:
    case oa::PropValueType::DoubleRange:
    case oa::PropValueType::Boolean:
    case oa::PropValueType::Hier:
    case oa::PropValueType::Time:
    case oa::PropValueType::TimeRange:
        p = oa::WritePropRecord();
        p.stringValue = text;
        break;
    }
    p.name = name;
    if (at < 0)
        properties.append(p);
    else
        properties[at] = p;
    return QString();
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
                                        const std::function<bool(QList<oa::WritePropRecord> &, QString &)> &change,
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
    // Another session may update the same file at the same time: the read, the change and the write
    // are one step for every writer that takes this lock, so none writes back a file read before
    // another's acknowledged update. The lock lies in the cell's directory, which the write makes anyway.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const oa::FileUpdateLock lock(file);
    if (!lock.locked()) {
        fail("lock failed: ", lock.error(), lock.error());
        return;
    }
    if (!readSideFileForRewrite(file, properties, error)) {
        // A side file we cannot read whole, or could not write back whole, is never replaced: the
        // host hears why its data was not stored.
        fail("read failed: ", error, tr("%1 is left unchanged: %2").arg(QStringLiteral("data.dm"), error));
        return;
    }
    QString refused;
    if (!change(properties, refused)) {
        if (!refused.isEmpty())
            fail("", refused, refused);
        return;
    }
    if (!writeSideFile(file, properties, error))
        fail("write failed: ", error, error);
}

void oaNativePlugInMain::writeLayoutData(QString lib, QString cell, QString data)
{
    updateCellData("writeLayoutData", lib, cell, [&](QList<oa::WritePropRecord> &properties, QString &why) {
        if (data.isEmpty())
            removeProperty(properties, kPlandrelData);
        else
            why = setTextProperty(properties, kPlandrelData, data);
        return why.isEmpty();
    });
}

void oaNativePlugInMain::writeCdfData(QString lib, QString cell, QString data)
{
    updateCellData("writeCdfData", lib, cell, [&](QList<oa::WritePropRecord> &properties, QString &why) {
        why = setTextProperty(properties, kCdfData, data);
        return why.isEmpty();
    });
}

void oaNativePlugInMain::removeLayoutData(QString lib, QString cell)
{
    updateCellData(
        "removeLayoutData", lib, cell,
        [&](QList<oa::WritePropRecord> &properties, QString &) { return removeProperty(properties, kPlandrelData); },
        kPlandrelData);
}
