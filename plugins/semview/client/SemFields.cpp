// Bounded readers of answer fields and image data.
#include "SemFields.h"

#include "SemProtocol.h"

#include <QtCore/QtEndian>

#include <cmath>
#include <cstring>

namespace sem {

namespace {
// The bytes of `field` up to its first zero byte.
QByteArray textUpToZero(QByteArrayView field)
{
    // A field with no zero byte is returned whole.
    const void *zero = memchr(field.data(), 0, size_t(field.size()));
    return zero ? QByteArray(field.data(), static_cast<const char *>(zero) - field.data()) : field.toByteArray();
}
} // namespace

// Reads a 4-byte little-endian value. When fewer than 4 bytes remain it returns nothing and leaves
// position unchanged.
std::optional<quint32> FieldReader::integer()
{
    if (body.size() - position < 4)
        return std::nullopt;
    const quint32 value = qFromLittleEndian<quint32>(body.data() + position);
    position += 4;
    return value;
}

// Reads a length-prefixed text. On any failure position goes back to before the length, so a
// failed read consumes nothing. For example, a length of 5 with only 3 bytes left fails.
std::optional<QByteArray> FieldReader::text()
{
    const qsizetype start = position;
    const std::optional<quint32> length = integer();
    // Compare against what is left before adding, so a huge length cannot wrap.
    if (!length || *length > quint64(body.size() - position)) {
        position = start;
        return std::nullopt;
    }
    // The text stops at its first zero byte, but position still advances by the full length, which
    // skips padding after the zero.
    const QByteArray result = textUpToZero(body.sliced(position, *length));
    position += *length;
    return result;
}

// Skips the 4 length bytes without checking them, takes the rest of the body up to its first zero,
// and moves to the end.
std::optional<QByteArray> FieldReader::textSkippingLength()
{
    if (body.size() - position < 4)
        return std::nullopt;
    position += 4;
    const QByteArray result = textUpToZero(body.sliced(position));
    position = body.size();
    return result;
}

double numberFromText(const QByteArray &text)
{
    // NaN or infinity would poison every placement computed from the stage; they count as no number.
    bool ok = false;
    // Unparsable text and non-finite values both give 0.
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<QByteArray> decodeText(QByteArrayView body)
{
    return FieldReader(body).text();
}

std::optional<StagePosition> decodeStagePosition(QByteArrayView body)
{
    FieldReader reader(body);
    // Init-declarators run in order, so x, y, z and rotation are read one after another from the
    // same reader.
    const std::optional<QByteArray> x = reader.text(), y = reader.text(), z = reader.text(),
                                    rotation = reader.text();
    if (!x || !y || !z || !rotation)
        return std::nullopt;
    // Tilt is the last field, so its length is ignored and the rest of the body is taken.
    const std::optional<QByteArray> tilt = reader.textSkippingLength();
    if (!tilt)
        return std::nullopt;
    return StagePosition{numberFromText(*x), numberFromText(*y), numberFromText(*z), numberFromText(*rotation),
                         numberFromText(*tilt)};
}

std::optional<std::pair<QByteArray, QByteArray>> decodeTextPair(QByteArrayView body)
{
    FieldReader reader(body);
    std::optional<QByteArray> first = reader.text();
    // The second text is read only when the first succeeded.
    std::optional<QByteArray> second = first ? reader.text() : std::nullopt;
    if (!second)
        return std::nullopt;
    return std::make_pair(std::move(*first), std::move(*second));
}

std::optional<ImageChunk> decodeImageChunk(QByteArrayView body)
{
    // A body shorter than the pixel offset gives nothing. Otherwise the index is read
    // little-endian and the pixels are a view into the body from the pixel offset on.
    if (body.size() < ImagePixelsOffset)
        return std::nullopt;
    return ImageChunk{qFromLittleEndian<quint32>(body.data() + ImageIndexOffset), body.sliced(ImagePixelsOffset)};
}

} // namespace sem
