// Whole-database compression: slim header with the data-table map as one zlib chunk, body as another.
#include <diZedeLib/writer/DesignWriter.h>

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

} // namespace

bool compressDatabase(QByteArray &image, WriteContext &context)
{
    auto fail = [&context](const QString &m) {
        context.errorText = m;
        return false;
    };
    if (image.size() <= 23)
        return fail(QStringLiteral("buffer too small to compress"));
    const quint32 capacity = getU32(image, 16);
    const quint32 count = getU32(image, 20);
    if (count == 0 || capacity < count)
        return fail(QStringLiteral("cannot parse TOC for compression"));
    if (quint64(image.size()) < 24 + 24 * quint64(count))
        return fail(QStringLiteral("TOC overruns buffer"));
    auto id = [&](quint32 i) { return getU64(image, 24 + 8 * qint64(i)); };
    auto off = [&](quint32 i) { return getU64(image, 24 + 8 * qint64(count) + 8 * qint64(i)); };
    auto sz = [&](quint32 i) { return getU64(image, 24 + 16 * qint64(count) + 8 * qint64(i)); };
    quint64 h = 0, s = 0, e = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (id(i) == 1) {
            h = off(i);
            s = sz(i);
        } else if (id(i) == 40) {
            e = off(i);
        }
    }
    if (s == 0)
        return fail(QStringLiteral("missing header section"));
    if (s <= 1411)
        return fail(QStringLiteral("header too small for DataTblMap/DM4 extract"));
    if (h > quint64(image.size()) || s > quint64(image.size()) - h)
        return fail(QStringLiteral("header runs past end of buffer"));
    if (e == 0 || e < h + s || e > quint64(image.size()) || quint64(image.size()) - e < 4)
        return fail(QStringLiteral("missing or invalid EOD for compression"));

    const QByteArray header = image.mid(qsizetype(h), qsizetype(s));
    QByteArray slim = header.left(132);
    slim[0] = char(0x01);
    slim[1] = char(0x01);
    slim[2] = 0;
    slim[3] = 0;
    const QByteArray mapChunk = extractDataTblMapChunk(header);
    QByteArray stream;
    int rc = deflateChunk(mapChunk, stream);
    if (rc != Z_OK)
        return fail(QStringLiteral("zlib compress DataTblMap failed (zerr=%1)").arg(rc));
    appendU64(slim, quint64(mapChunk.size()));
    appendU64(slim, quint64(stream.size()));
    slim.append(stream);
    if (slim.size() > 480)
        return fail(QStringLiteral("in-header DataTblMap chunk overflows slim header (%1 B)").arg(slim.size()));
    slim.append(480 - slim.size(), '\0');
    appendU32(slim, 0xFFFFFFFFu);

    QByteArray body(4, '\0');
    body.append(image.constData() + h + s, qsizetype(e - h - s));
    rc = deflateChunk(body, stream);
    if (rc != Z_OK)
        return fail(QStringLiteral("zlib compress body failed (zerr=%1)").arg(rc));

    QByteArray out;
    out.reserve(qsizetype(h) + slim.size() + 8 + 16 + stream.size() + 4);
    out.append(image.constData(), qsizetype(h));
    out.append(slim);
    while (out.size() % 8)
        out.append('\0');
    appendU64(out, quint64(body.size()));
    appendU64(out, quint64(stream.size()));
    out.append(stream);
    const quint64 newEod = quint64(out.size());
    out.append(image.constData() + e, 4);
    out[6] = char(100);
    out[7] = 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 d = id(i), o = off(i), z = sz(i);
        quint64 no = o, nz = z;
        if (d == 1)
            nz = 484;
        else if (o == ~0ull || d == 4 || d == 5 || d == 6 || d == 25 || d == 28 || d == 29 || d == 42)
            ;
        else if (d == 7)
            no = 0, nz = 1172;
        else if (d == 31)
            no = 1172, nz = 104;
        else if (d == 0x13e)
            no = 480, nz = 4;
        else if (d == 40)
            no = newEod;
        else
            no = o - (h + s) + 4;
        putU64(out, 24 + 8 * qint64(count) + 8 * qint64(i), no);
        putU64(out, 24 + 16 * qint64(count) + 8 * qint64(i), nz);
    }
    image = std::move(out);
    context.errorText.clear();
    return true;
}

} // namespace oa
