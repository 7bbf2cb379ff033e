// The live image of a scan and the cursor where the next grey byte goes.
#pragma once

#include <QtGui/QImage>

namespace sem {

class ScanImage
{
public:
    // An n × n image (n in 1..MaxImageSize; anything else gives 512), all opaque grey 100.
    explicit ScanImage(int size);

    // Replaces the image by a new grey one of n × n pixels.
    void reset(int size);

    // Writes grey bytes from pixel index `firstPixel` on, in row order; bytes that run past the last row
    // continue at row 0. Returns false, writing nothing, when the index lies at or beyond n × n.
    bool write(quint32 firstPixel, const uchar *grey, qsizetype count);

    const QImage &image() const { return live; }
    int size() const { return n; }
    int cursorX() const { return x; }
    int cursorY() const { return y; }

    static bool validSize(int size);
    static constexpr int DefaultSize = 512;
    static constexpr QRgb BlankGrey = 0xff646464; // red, green and blue 100

private:
    QImage live;
    int n = 0;
    int x = 0, y = 0;
};

} // namespace sem
