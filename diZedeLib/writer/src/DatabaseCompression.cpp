// Whole-database compression: slim header with the data-table map as one zlib chunk, body as another.
#include <diZedeLib/writer/DesignWriter.h>

#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/WriterUtils.h>

#include <zlib.h>

namespace oa {

namespace {

quint64 getU64(const QByteArray &b, qint64 at)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= quint64(quint8(b.at(at + i))) << (8 * i);
    return v;
}

quint32 getU32(const QByteArray &b, qint64 at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(b.at(at + i))) << (8 * i);
    return v;
}

void putU64(QByteArray &b, qint64 at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void appendU64(QByteArray &b, quint64 v)
{
    b.append(8, '\0');
    putU64(b, b.size() - 8, v);
}

// One zlib stream at the default level; the zlib code on failure.
int deflateChunk(const QByteArray &in, QByteArray &out)
{
    uLongf destLen = compressBound(uLong(in.size()));
    out.resize(qsizetype(destLen));
    const int rc = compress(reinterpret_cast<Bytef *>(out.data()), &destLen,
                            reinterpret_cast<const Bytef *>(in.constData()), uLong(in.size()));
    out.resize(rc == Z_OK ? qsizetype(destLen) : 0);
    return rc;
}

QByteArray extractDataTblMapChunk(const QByteArray &header)
{
    QByteArray chunk(4, '\0');
    chunk.append(header.mid(132, 1168));
    appendU32(chunk, 0xFFFFFFFFu);
    chunk.append(header.mid(1308, 104));
    return chunk;
}

// The table of contents of an uncompressed image: its entries and where the header and the end
// marker lie.
struct TocLayout
{
    quint32 count = 0;
    quint64 headerOffset = 0;
    quint64 headerSize = 0;
    quint64 eodOffset = 0;

    qint64 idAt(quint32 i) const { return 24 + 8 * qint64(i); }
    qint64 offsetAt(quint32 i) const { return 24 + 8 * qint64(count) + 8 * qint64(i); }
    qint64 sizeAt(quint32 i) const { return 24 + 16 * qint64(count) + 8 * qint64(i); }
    quint64 bodyStart() const { return headerOffset + headerSize; }
};

// Reads the table of contents and checks that the header and the end marker lie where the
// compressed form can take them; "" or the reason.
QString readTocLayout(const QByteArray &image, TocLayout &toc)
{
    if (image.size() <= 23)
        return QStringLiteral("buffer too small to compress");
    const quint32 capacity = getU32(image, 16);
    toc.count = getU32(image, 20);
    if (toc.count == 0 || capacity < toc.count)
        return QStringLiteral("cannot parse TOC for compression");
    if (quint64(image.size()) < 24 + 24 * quint64(toc.count))
        return QStringLiteral("TOC overruns buffer");
    for (quint32 i = 0; i < toc.count; ++i) {
        const quint64 section = getU64(image, toc.idAt(i));
        if (section == id(SectionId::Header)) {
            toc.headerOffset = getU64(image, toc.offsetAt(i));
            toc.headerSize = getU64(image, toc.sizeAt(i));
        } else if (section == id(SectionId::EODMarker)) {
            toc.eodOffset = getU64(image, toc.offsetAt(i));
        }
    }
    const quint64 size = quint64(image.size());
    if (toc.headerSize == 0)
        return QStringLiteral("missing header section");
    if (toc.headerSize <= 1411)
        return QStringLiteral("header too small for DataTblMap/DM4 extract");
    if (toc.headerOffset > size || toc.headerSize > size - toc.headerOffset)
        return QStringLiteral("header runs past end of buffer");
    if (toc.eodOffset == 0 || toc.eodOffset < toc.bodyStart() || toc.eodOffset > size || size - toc.eodOffset < 4)
        return QStringLiteral("missing or invalid EOD for compression");
    return {};
}

// The slim header: the header's first 132 bytes marked compressed, then the data-table map as one
// zlib chunk, padded to 480 bytes and closed by a marker word.
QString buildSlimHeader(const QByteArray &header, QByteArray &slim)
{
    slim = header.left(132);
    slim[0] = char(0x01);
    slim[1] = char(0x01);
    slim[2] = 0;
    slim[3] = 0;
    const QByteArray mapChunk = extractDataTblMapChunk(header);
    QByteArray stream;
    const int rc = deflateChunk(mapChunk, stream);
    if (rc != Z_OK)
        return QStringLiteral("zlib compress DataTblMap failed (zerr=%1)").arg(rc);
    appendU64(slim, quint64(mapChunk.size()));
    appendU64(slim, quint64(stream.size()));
    slim.append(stream);
    if (slim.size() > 480)
        return QStringLiteral("in-header DataTblMap chunk overflows slim header (%1 B)").arg(slim.size());
    slim.append(480 - slim.size(), '\0');
    appendU32(slim, 0xFFFFFFFFu);
    return {};
}

// Where a section lies in the compressed image, given where it lay before: the header and the
// map's pieces move into the slim header, the end marker follows the body's chunk, sections of the
// body keep their place relative to it, and sections stored in the entry itself stay.
void relocateSection(quint64 section, quint64 &offset, quint64 &size, const TocLayout &toc, quint64 newEod)
{
    switch (SectionId(section)) {
    case SectionId::Header:
        size = 484;
        return;
    case SectionId::Flags:
    case SectionId::TimeStamp:
    case SectionId::LastSavedTime:
    case SectionId::CreateTime:
    case SectionId::DataModelRev:
    case SectionId::SoftwareBuildInfo:
    case SectionId::ZFlags:
        return;
    default:
        break;
    }
    if (offset == ~0ull)
        return;
    if (section == id(SectionId::DataTblMap)) {
        offset = 0;
        size = 1172;
    } else if (section == id(SectionId::DataTblMapDM4FixedTbls)) {
        offset = 1172;
        size = 104;
    } else if (section == kHeaderTrailerTable) {
        offset = 480;
        size = 4;
    } else if (section == id(SectionId::EODMarker)) {
        offset = newEod;
    } else {
        offset = offset - toc.bodyStart() + 4;
    }
}

} // namespace

bool compressDatabase(QByteArray &image, WriteContext &context)
{
    auto fail = [&context](const QString &m) {
        context.errorText = m;
        return false;
    };
    TocLayout toc;
    QString problem = readTocLayout(image, toc);
    if (!problem.isEmpty())
        return fail(problem);

    QByteArray slim;
    problem = buildSlimHeader(image.mid(qsizetype(toc.headerOffset), qsizetype(toc.headerSize)), slim);
    if (!problem.isEmpty())
        return fail(problem);

    QByteArray body(4, '\0');
    body.append(image.constData() + toc.bodyStart(), qsizetype(toc.eodOffset - toc.bodyStart()));
    QByteArray stream;
    const int rc = deflateChunk(body, stream);
    if (rc != Z_OK)
        return fail(QStringLiteral("zlib compress body failed (zerr=%1)").arg(rc));

    QByteArray out;
    out.reserve(qsizetype(toc.headerOffset) + slim.size() + 8 + 16 + stream.size() + 4);
    out.append(image.constData(), qsizetype(toc.headerOffset));
    out.append(slim);
    while (out.size() % 8)
        out.append('\0');
    appendU64(out, quint64(body.size()));
    appendU64(out, quint64(stream.size()));
    out.append(stream);
    const quint64 newEod = quint64(out.size());
    out.append(image.constData() + toc.eodOffset, 4);
    out[6] = char(100);
    out[7] = 0;
    for (quint32 i = 0; i < toc.count; ++i) {
        quint64 offset = getU64(image, toc.offsetAt(i));
        quint64 size = getU64(image, toc.sizeAt(i));
        relocateSection(getU64(image, toc.idAt(i)), offset, size, toc, newEod);
        putU64(out, toc.offsetAt(i), offset);
        putU64(out, toc.sizeAt(i), size);
    }
    image = std::move(out);
    context.errorText.clear();
    return true;
}

} // namespace oa
