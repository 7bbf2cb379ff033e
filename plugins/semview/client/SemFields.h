// Decoders of message bodies: the integer and text fields of answers and the image data messages.
// Every read stays inside the body; a field that runs past it makes the whole answer malformed.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>

namespace sem {

// A cursor over one body. A text field is a length L (u32 LE) and L bytes holding the text up to its
// first zero byte; the next field starts L + 4 bytes after the length field.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView body) : body(body) {}

    std::optional<quint32> integer();
    std::optional<QByteArray> text();
    // The text that starts 4 bytes further on, read up to its first zero byte or the body's end, its
    // own length field not consulted (how the tilt of a stage position is read).
    std::optional<QByteArray> textSkippingLength();

    qsizetype offset() const { return position; }

private:
    QByteArrayView body;
    qsizetype position = 0;
};

// The number in a text field; a text that is no finite number reads as 0.
double numberFromText(const QByteArray &text);

struct StagePosition
{
    double x = 0, y = 0, z = 0, rotation = 0, tilt = 0;
};

// Answer decoders; nothing when a field runs past the body.
std::optional<QByteArray> decodeText(QByteArrayView body);                         // first text field
std::optional<StagePosition> decodeStagePosition(QByteArrayView body);             // x, y, z, rotation, tilt
std::optional<std::pair<QByteArray, QByteArray>> decodeTextPair(QByteArrayView body); // two text fields

// An image data message's first-pixel index and its pixels (one grey byte each).
struct ImageChunk
{
    quint32 firstPixel = 0;
    QByteArrayView pixels;
};
// Nothing when the body is too short to hold the index.
std::optional<ImageChunk> decodeImageChunk(QByteArrayView body);

} // namespace sem
