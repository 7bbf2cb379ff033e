// Data side files ("data.dm") of libraries, cells and cell views: read with the database reader,
// written with the database writer.
#include "LibState.h"
#include "RecordProps.h"
#include "UpdateLock.h"

#include <oaLibraries/LibraryDirs.h>

#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/SideFileCompleteness.h>
#include <diZedeLib/writer/DesignWriter.h>

#include <algorithm>

#include <QtCore/QFileInfo>

namespace OpenAccess_4 {

using namespace oakit;

namespace {

const QString kDataFile = QStringLiteral("data.dm");

void loadProps(oaDMData *data)
{
    if (!QFileInfo::exists(data->file))
        return;
    oa::OaDbReader reader;
    if (!reader.open(data->file))
        fail(QStringLiteral("cannot read %1: %2").arg(data->file, reader.lastError()));
    try {
        reader.decodeTables(oa::kDecodeDataProps);
        addRecordProps(reader.properties(), [data](const oa::PropRecord &) { return data; });
    } catch (const std::exception &e) {
        fail(QStringLiteral("cannot read %1: %2").arg(data->file, QString::fromUtf8(e.what())));
    }
    // Written back, a file read only in part or holding what the writer cannot keep would lose it.
    data->unwritable = oa::sideFileShortfall(reader);
    if (data->unwritable.isEmpty() && reader.objectTables().rangeProperties > 0)
        data->unwritable = QStringLiteral("%1 properties with ranged values").arg(reader.objectTables().rangeProperties);
    for (const oa::PropRecord &row : reader.properties())
        if (data->unwritable.isEmpty() && !row.name.isEmpty())
            data->unwritable = unwritableReason(row);
}

// The data object of a file, opened once more in mode. Opened for update ('a', 'w'), it holds the
// file's update lock (UpdateLock.h) from before its read until its last close; a file open more than
// once is one object holding one lock.
template <class Data>
Data *openData(const QString &file, oaChar mode)
{
    if (mode != 'r' && mode != 'a' && mode != 'w')
        fail(QStringLiteral("invalid open mode '%1' for %2").arg(QChar::fromLatin1(mode)).arg(file));
    if (mode == 'r' && !QFileInfo::exists(file))
        fail(QStringLiteral("no data at %1").arg(file));
    std::unique_ptr<oaDMData> &slot = kit().dmData[file];
    if (!slot) {
        slot = std::make_unique<Data>();
        slot->file = file;
    }
    Data *data = static_cast<Data *>(slot.get());
    const bool locked = mode != 'r' && takeUpdateLock(data, file);
    try {
        // A reopen starts from the file: what an earlier open left unsaved is gone. Data open for
        // reading only read the file without the lock, so an update reads it again under it.
        if (data->openCount == 0 || (locked && mode == 'a')) {
            if (const PropList *old = data->propListIfAny())
                for (oaProp *p : old->items)
                    p->markDead();
            if (data->propListIfAny())
                data->propList().items.clear();
            data->unwritable.clear();
            data->mode = 'r';
            if (mode != 'w')
                loadProps(data);
        } else if (mode == 'w') {
            // Writing anew keeps nothing of the file, so nothing of it can be lost.
            for (oaProp *p : data->propList().items)
                p->markDead();
            data->propList().items.clear();
            data->unwritable.clear();
        }
        if (mode != 'r' && !data->unwritable.isEmpty())
            fail(QStringLiteral("%1 cannot be written back whole (%2); it is not opened for writing")
                     .arg(file, data->unwritable));
    } catch (...) {
        if (locked)
            releaseUpdateLock(data);
        throw;
    }
    if (mode != 'r')
        data->mode = mode;
    ++data->openCount;
    return data;
}

QString cellDataFile(const oaLib *lib, const oaScalarName &cell, bool mustExist)
{
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    const QString cellName = cell.kitText();
    requireDirectoryName(QStringLiteral("cell"), cellName);
    // Written only into the cell of exactly this name (the look-up ignoring letter case may find another).
    const QString cellDir = mustExist ? OaLibFs::exactCellDir(lib->state().dir, cellName)
                                      : OaLibFs::findChildDir(lib->state().dir, cellName);
    if (mustExist && !QFileInfo(cellDir).isDir())
        fail(QStringLiteral("cell %1 does not exist in library %2").arg(cellName, lib->state().name));
    return cellDir + QLatin1Char('/') + kDataFile;
}

QString cellViewDataFile(const oaLib *lib, const oaScalarName &cell, const oaScalarName &view, bool mustExist)
{
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    requireDirectoryName(QStringLiteral("cell"), cell.kitText());
    requireDirectoryName(QStringLiteral("view"), view.kitText());
    const QString viewDir = mustExist ? OaLibFs::exactViewDir(lib->state().dir, cell.kitText(), view.kitText())
                                      : OaLibFs::viewDirPath(lib->state().dir, cell.kitText(), view.kitText());
    if (mustExist && !QFileInfo(viewDir).isDir())
        fail(QStringLiteral("cell view %1/%2 does not exist in library %3")
                 .arg(cell.kitText(), view.kitText(), lib->state().name));
    return viewDir + QLatin1Char('/') + kDataFile;
}

void requireOpenData(const oaDMData *data)
{
    if (data->openCount <= 0)
        fail(QStringLiteral("%1 was closed").arg(data->file));
}

} // namespace

void oaDMData::save()
{
    kitCall();
    requireOpenData(this);
    if (mode != 'a' && mode != 'w')
        fail(QStringLiteral("%1 was opened for reading").arg(file));
    // Every property keeps its type and value. One the file cannot hold (a hierarchical property, one
    // with properties of its own) is refused before anything is written: dropped, it would be lost
    // without a word.
    const auto hasValidProps = [](const oaObject *object) {
        const PropList *list = object->propListIfAny();
        return list && std::any_of(list->items.begin(), list->items.end(), [](const oaProp *p) { return p->isValid(); });
    };
    QList<oa::WritePropRecord> records;
    if (const PropList *list = propListIfAny())
        for (const oaProp *p : list->items) {
            if (!p->isValid())
                continue;
            oa::WritePropRecord r;
            if (!writeRecordOf(p, r) || hasValidProps(p))
                fail(QStringLiteral("cannot write %1: property \"%2\" is of a kind a data file cannot hold")
                         .arg(file, p->name.text()));
            records.append(r);
        }
    QString error;
    if (!oa::writeDataDm(file, records, error))
        fail(QStringLiteral("cannot write %1: %2").arg(file, error));
}

void oaDMData::close()
{
    kitCall();
    requireOpenData(this);
    if (--openCount == 0)
        releaseUpdateLock(this);
}

oaLibDMData *oaLibDMData::open(const oaLib *lib, oaChar mode)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    return openData<oaLibDMData>(lib->state().dir + QLatin1Char('/') + kDataFile, mode);
}

oaBoolean oaLibDMData::exists(const oaLib *lib)
{
    kitCall();
    if (!lib)
        fail(QStringLiteral("no library given"));
    lib->state().requireOpen();
    return QFileInfo::exists(lib->state().dir + QLatin1Char('/') + kDataFile);
}

oaCellDMData *oaCellDMData::open(const oaLib *lib, const oaScalarName &cell, oaChar mode)
{
    kitCall();
    return openData<oaCellDMData>(cellDataFile(lib, cell, mode != 'r'), mode);
}

oaBoolean oaCellDMData::exists(const oaLib *lib, const oaScalarName &cell)
{
    kitCall();
    return QFileInfo::exists(cellDataFile(lib, cell, false));
}

oaCellViewDMData *oaCellViewDMData::open(const oaLib *lib, const oaScalarName &cell, const oaScalarName &view,
                                         oaChar mode)
{
    kitCall();
    return openData<oaCellViewDMData>(cellViewDataFile(lib, cell, view, mode != 'r'), mode);
}

oaBoolean oaCellViewDMData::exists(const oaLib *lib, const oaScalarName &cell, const oaScalarName &view)
{
    kitCall();
    return QFileInfo::exists(cellViewDataFile(lib, cell, view, false));
}

namespace oakit {

void closeDataOf(const oaLib *lib)
{
    const QString prefix = lib->state().dir + QLatin1Char('/');
    for (auto &entry : kit().dmData)
        if (entry.first.startsWith(prefix)) {
            entry.second->openCount = 0;
            releaseUpdateLock(entry.second.get());
        }
}

} // namespace oakit

} // namespace OpenAccess_4
