// Bounds-checked read cursor over a database file image, byte-swapping opposite-endian files.
#pragma once

#include <diZedeLib/ByteView.h>

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace oa {

// A value type: copying it shares the image (QByteArray is implicitly shared).
// A cursor on the byte view of the image: every read checks "pos and size within the view" first
// (ByteView::contains, the one bounds check) and throws OaError otherwise.
struct ByteReader {
    QByteArray image;
    qint64 pos = 0;
    bool swapped = false;

    ByteReader() = default;
    explicit ByteReader(const QByteArray &img, bool swap = false) : image(img), swapped(swap) {}

    qint64 size() const { return image.size(); }
    // The whole image in the file's byte order; the reads below decode through it.
    ByteView view() const { return ByteView(image, swapped); }
    // Bytes left from pos to the end of the image (0 when pos lies outside).
    qint64 remaining() const { return pos < 0 || pos > size() ? 0 : size() - pos; }

    // Throws "read past end of file (need n at pos of size)" unless [pos, pos + n) lies in the image.
    void require(qint64 n) const;
    // A pointer to n checked bytes at pos; advances pos. The pointer lives as long as the image.
    const char *readBytes(qint64 n);

    quint16 readU16();
    quint32 readU32();
    // Reads at pos as it stands (no alignment).
    quint64 readU64();
    // Rounds pos up to a multiple of 8 first.
    quint64 readU64Aligned();
    // A NUL-terminated UTF-8 string; the next field starts at start + ((length + 8) & ~7).
    QString readCString();

    // Checks that count elements of width bytes fit in what is left, without overflow.
    void requireArray(quint64 count, qint64 width) const;

private:
    // pos before advancing it by n checked bytes.
    qint64 take(qint64 n);
};

} // namespace oa
