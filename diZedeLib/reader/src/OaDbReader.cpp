// The reader handle: reads a database file into memory and runs the open sequence.
#include <diZedeLib/Compression.h>
#include <diZedeLib/FileBytes.h>
#include <diZedeLib/ImageBuffers.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

namespace oa {

OaDbReader::OaDbReader() : d(std::make_unique<OaDbReaderImpl>()) {}
OaDbReader::~OaDbReader()
{
    if (!d)
        return;
    QByteArray image = std::move(d->fileImage);
    d.reset();
    keepImageBuffer(std::move(image));
}

std::unique_ptr<OaDbReader> createReaderHandle() { return std::make_unique<OaDbReader>(); }
void destroyReaderHandle(std::unique_ptr<OaDbReader> &handle) { handle.reset(); }
bool openDatabaseFile(OaDbReader &handle, const QString &path) { return handle.open(path); }
const QString &lastError(const OaDbReader &handle) { return handle.lastError(); }

namespace {

// A handle opened twice starts from scratch (only the limits are kept), so nothing of the first
// file (string table, map, pcell definitions) can be mistaken for the second one's.
void resetForOpen(OaDbReaderImpl &d, const QString &path)
{
    const ReaderLimits limits = d.limits;
    const bool indexesObjectTables = d.indexesObjectTables;
    // The image goes back for reuse once nothing of the old state (views, indexes) shares it.
    QByteArray image = std::move(d.fileImage);
    d = OaDbReaderImpl();
    keepImageBuffer(std::move(image));
    d.limits = limits;
    d.indexesObjectTables = indexesObjectTables;
    d.path = path;
}

void expandBody(OaDbReaderImpl &d)
{
    if (!d.compressed || d.bodyExpanded)
        return;
    QString error;
    bool ok = false;
    if (d.wholeDatabaseCompressed) {
        ok = expandWholeDatabase(d.fileImage, d.swapped, d.zFlags, error, d.limits.maxExpandedBytes);
    } else if (d.perMemberCompressed) {
        ok = expandPerMember(d.fileImage, d.swapped, d.zFlags, d.toc, error, d.limits.maxExpandedBytes);
    } else {
        d.warning = QStringLiteral("unsupported compression schema %1").arg(compressionScheme(d.zFlags));
        return;
    }
    if (ok) {
        d.reader.image = d.fileImage;
        d.reader.pos = 0;
        d.bodyExpanded = true;
    } else {
        d.warning = error;
    }
}

// A problem of a step that the open passes over. The first one stays: what goes wrong after it
// mostly follows from it.
void keepFirstWarning(OaDbReaderImpl &d, const QString &step, const OaError &e)
{
    if (d.warning.isEmpty())
        d.warning = QStringLiteral("%1 unreadable: %2").arg(step, e.message());
}

// Steps after the container: each problem is a warning, never a failed open. The header fields
// read before an unreadable one, and the map pairs before an unreadable one, stay.
void readBody(OaDbReaderImpl &d)
{
    try {
        readHeaderFields(d.reader, d);
    } catch (const OaError &e) {
        keepFirstWarning(d, QStringLiteral("header fields"), e);
    }
    expandBody(d);
    try {
        checkStringTable(d.reader, d, d.bodyExpanded, d, d.warning);
    } catch (const OaError &e) {
        d.warning = e.message();
    }
    try {
        parseDataTblMap(d.reader, d, d);
    } catch (const OaError &e) {
        keepFirstWarning(d, QStringLiteral("data-table map"), e);
    }
    if (d.indexesObjectTables)
        indexObjectTables(d.reader, d, d);
    ensurePythonCellDef(d);
    ensureSkillPcellLocated(d);
}

} // namespace

bool OaDbReader::open(const QString &path)
{
    resetForOpen(*d, path);
    // Refused before reading when the file says it is larger: the whole file is held in memory.
    return openRead(readFileBytes(path, d->limits.maxFileBytes, true));
}

bool OaDbReader::openRegularFile(const QString &path)
{
    resetForOpen(*d, path);
    return openRead(readRegularFileBytes(path, d->limits.maxFileBytes));
}

bool OaDbReader::openRead(const FileBytes &file)
{
    if (!file.error.isEmpty()) {
        d->lastError = QStringLiteral("cannot open: %1").arg(file.error);
        d->fileMissing = file.missing || file.notRegular;
        return false;
    }
    if (file.more) {
        d->lastError = file.statedSize > d->limits.maxFileBytes
                           ? QStringLiteral("file too large (%1 bytes, limit %2)").arg(file.statedSize).arg(d->limits.maxFileBytes)
                           : QStringLiteral("file too large (more than %1 bytes)").arg(d->limits.maxFileBytes);
        return false;
    }
    return openResetImage(file.bytes);
}

bool OaDbReader::openImage(const QByteArray &image, const QString &path)
{
    resetForOpen(*d, path);
    return openResetImage(image);
}

bool OaDbReader::openResetImage(const QByteArray &image)
{
    if (image.size() > d->limits.maxFileBytes) {
        d->lastError = QStringLiteral("file too large (%1 bytes, limit %2)").arg(image.size()).arg(d->limits.maxFileBytes);
        return false;
    }
    d->fileImage = image;
    d->reader = ByteReader(d->fileImage);
    try {
        checkHeader(d->reader, *d);
        parseToc(d->reader, *d);
    } catch (const OaError &e) {
        d->lastError = e.message();
        return false;
    }
    d->opened = true;
    readBody(*d);
    return true;
}

} // namespace oa
