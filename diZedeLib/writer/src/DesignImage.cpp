// The growing image of one design file: file header, TOC slots patched at the end, padding.
#include "DesignImage.h"

#include <diZedeLib/writer/ColumnForms.h>
#include <diZedeLib/Vocabulary.h>
#include <diZedeLib/writer/WriterUtils.h>

namespace oa {

namespace {

constexpr quint32 kByteOrderWord = 0x01234567u;

// Overwrites 8 bytes little-endian in place; the bytes at `at` must already exist, as the TOC
// slots do once the constructor has zero-filled them.
void putU64(QByteArray &b, qsizetype at, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// The header is 24 bytes: the byte-order word, dbType, 100 or 99 for compress, 8 zero bytes, the
// TOC capacity and the id count. The zeroed TOC of 24 bytes per slot plus 4 follows at m_tocPos,
// so the first section starts at 28 + 24 * capacity. For 10 ids the capacity is 129, the TOC takes
// 3100 bytes and the first section lands at offset 3124.
DesignImage::DesignImage(const QList<quint64> &ids, bool compress, quint16 dbType)
    : m_ids(ids), m_offsets(ids.size(), 0), m_sizes(ids.size(), 0)
{
    const quint32 n = quint32(ids.size());
    const quint32 capacity = qMax<quint32>(n, 129);
    m_image.reserve(28 + 24 * qsizetype(capacity) + 8192);
    appendU32(m_image, kByteOrderWord);
    appendU16(m_image, dbType);
    appendU16(m_image, compress ? 100 : 99);
    m_image.append(8, '\0');
    appendU32(m_image, capacity);
    appendU32(m_image, n);
    m_tocPos = m_image.size();
    m_image.append(qsizetype(24) * capacity + 4, '\0');
}

void DesignImage::padTo8() { padToMultiple(m_image, 8); }

// Ids not given to the constructor are dropped without error. If an id repeats, only its first
// slot is ever filled.
void DesignImage::set(quint64 id, quint64 offset, quint64 size)
{
    const qsizetype i = m_ids.indexOf(id);
    if (i < 0)
        return;
    m_offsets[i] = offset;
    m_sizes[i] = size;
}

// The section's offset is the image size before the bytes go in. The padding after it is not
// counted in its size.
void DesignImage::append(quint64 id, const QByteArray &bytes, bool pad)
{
    set(id, quint64(m_image.size()), quint64(bytes.size()));
    // A large table is copied in once, not after regrowing the image around it.
    if (m_image.capacity() - m_image.size() < bytes.size() + 8)
        m_image.reserve(m_image.size() + bytes.size() + bytes.size() / 4 + 8192);
    m_image.append(bytes);
    if (pad)
        padTo8();
}

void DesignImage::write(quint64 id, const ColumnEmitter &write, bool pad)
{
    const qsizetype start = m_image.size();
    // The image is moved into the writer, not copied, and taken back afterwards. Until take()
    // returns, m_image is empty and must not be read.
    ByteWriter w(std::move(m_image));
    write(w);
    m_image = w.take();
    set(id, quint64(start), quint64(m_image.size() - start));
    if (pad)
        padTo8();
}

void DesignImage::appendHeader(const QByteArray &header)
{
    // The header is not padded, and the sub-section offsets below count from the start of the
    // header section, not from the start of the file.
    append(id(SectionId::Header), header, false);
    // Where the sub-sections lie inside the header section (IPADValid is written empty).
    const struct {
        quint64 id, offset, size;
    } subs[] = {{id(SectionId::ZFlags), 0, 4},
                {id(SectionId::DataModelRev), 4, 28},
                {id(SectionId::SoftwareBuildInfo), 32, 72},
                {id(SectionId::Flags), 104, 4},
                {id(SectionId::TimeStamp), 108, 4},
                {id(SectionId::CreateTime), 112, 12},
                {id(SectionId::LastSavedTime), 124, 8},
                {id(SectionId::IPADValid), ~0ull, 0},
                {id(SectionId::DataTblMap), 132, 1172},
                {id(SectionId::DataTblMapDM4FixedTbls), 1304, 108},
                {kHeaderTrailerTable, 1412, 4}};
    for (const auto &s : subs)
        set(s.id, s.offset, s.size);
}

// The end marker is a second copy of the byte-order word. Its 4 bytes are the EODMarker section.
// It must be set before the loop so that its entry reaches the TOC.
QByteArray DesignImage::finish()
{
    set(id(SectionId::EODMarker), quint64(m_image.size()), 4);
    appendU32(m_image, kByteOrderWord);
    const qsizetype n = m_ids.size();
    // The three arrays are packed by the id count, not by the capacity. With 3 ids, offsets start
    // at m_tocPos + 24 and sizes at m_tocPos + 48; the slots past them stay zero. After the move
    // below, the image is empty and the object cannot be finished again.
    for (qsizetype i = 0; i < n; ++i) {
        putU64(m_image, m_tocPos + 8 * i, m_ids.at(i));
        putU64(m_image, m_tocPos + 8 * (n + i), m_offsets.at(i));
        putU64(m_image, m_tocPos + 8 * (2 * n + i), m_sizes.at(i));
    }
    return std::move(m_image);
}

} // namespace oa
