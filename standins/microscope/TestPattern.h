// The simulator's deterministic test image: a grey gradient with stripes and a bright square that moves
// from frame to frame, so a received frame can be checked pixel by pixel.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QImage;

namespace semsim {

// The frames of one scan size; the background is computed once.
class TestPattern
{
public:
    explicit TestPattern(int n);
    int size() const { return n; }
    // Frame `frame`, one byte per pixel in row order.
    QByteArray frame(int frame) const;

private:
    int n;
    QByteArray background;
};

// Grey value of pixel (x, y) in frame `frame` of an n × n scan (background below 200, the square 255).
quint8 patternPixel(int n, int frame, int x, int y);
// The whole frame at once.
QByteArray patternFrame(int n, int frame);
// Where a received n × n image differs from frame `frame` ("" when every pixel is the frame's grey).
QString frameMismatch(const QImage &image, int frame);

} // namespace semsim
