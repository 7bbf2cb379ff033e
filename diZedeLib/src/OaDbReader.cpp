// The reader handle: reads a database file into memory and runs the open sequence.
#include <diZedeLib/Compression.h>
#include <diZedeLib/LargePages.h>
#include <diZedeLib/OaDbReader.h>
#include <diZedeLib/OaError.h>

#include <QFile>

namespace oa {

OaDbReader::OaDbReader() : d(std::make_unique<OaDbReaderImpl>()) {}
OaDbReader::~OaDbReader() = default;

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
    d = OaDbReaderImpl();
    d.limits = limits;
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

// Steps after the container: each problem is a warning or ignored, never a failed open.
void readBody(OaDbReaderImpl &d)
{
    try {
        readHeaderFields(d.reader, d);
    } catch (const OaError &) {
    }
    expandBody(d);
    try {
        checkStringTable(d.reader, d, d.bodyExpanded, d, d.warning);
    } catch (const OaError &e) {
        d.warning = e.message();
    }
    try {
        parseDataTblMap(d.reader, d, d);
    } catch (const OaError &) {
    }
    indexObjectTables(d.reader, d, d);
    ensurePythonCellDef(d);
    ensureSkillPcellDef(d);
}

// Reads the whole device, whose size was given as size. A file of known size is read at once into a
// buffer of that size (a larger one would cost fresh pages on every open); what may follow it, and a
// device without a known size, is read in pieces, so it cannot make us allocate the full limit up
// front. False when it holds more than limit bytes.
bool readBounded(QFile &file, qint64 size, qint64 limit, QByteArray &out)
{
    constexpr qint64 kPiece = qint64(1) << 20;
    const qint64 known = qMin(size, limit);
    if (known > 0) {
        out.resize(known);
        // The kernel's copy is the first touch of every page of the image: in large pages that is
        // a few faults instead of one per 4 KiB, which on some machines cost more than the copy.
        adviseLargePages(out.constData(), known);
        qint64 got = 0;
        while (got < known) {
            const qint64 n = file.read(out.data() + got, known - got);
            if (n <= 0)
                break;
            got += n;
        }
        out.resize(got);
        if (got < known)
            return true; // shorter than it said: what was there is the file
        char probe[4096];
        const qint64 more = file.read(probe, sizeof probe);
        if (more <= 0)
            return true;
        out.append(probe, more); // it grew while we read: the rest in pieces
    }
    while (out.size() <= limit) {
        const qint64 old = out.size();
        out.resize(old + kPiece);
        const qint64 got = file.read(out.data() + old, kPiece);
        out.resize(old + qMax<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    return out.size() <= limit;
}

} // namespace

bool OaDbReader::open(const QString &path)
{
    resetForOpen(*d, path);
    QFile file(path);
    // Unbuffered: the image is read straight into its buffer, not copied through one of QFile's.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        d->lastError = QStringLiteral("cannot open: %1").arg(file.errorString());
        return false;
    }
    // Refuse before reading: the whole file is held in memory.
    const qint64 size = file.size();
    if (size > d->limits.maxFileBytes) {
        d->lastError = QStringLiteral("file too large (%1 bytes, limit %2)").arg(size).arg(d->limits.maxFileBytes);
        return false;
    }
    QByteArray bytes;
    if (!readBounded(file, size, d->limits.maxFileBytes, bytes)) {
        d->lastError = QStringLiteral("file too large (more than %1 bytes)").arg(d->limits.maxFileBytes);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        d->lastError = QStringLiteral("cannot open: %1").arg(file.errorString());
        return false;
    }
    file.close();
    return openImage(bytes, path);
}

bool OaDbReader::openImage(const QByteArray &image, const QString &path)
{
    resetForOpen(*d, path);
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
