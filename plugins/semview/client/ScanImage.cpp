// Writing grey scan data into the live image: one pass per row run, no allocation per pixel.
#include "ScanImage.h"

#include "SemProtocol.h"

namespace sem {

ScanImage::ScanImage(int size)
{
    reset(size);
}

bool ScanImage::validSize(int size)
{
    return size >= 1 && size <= MaxImageSize;
}

void ScanImage::reset(int size)
{
    n = validSize(size) ? size : DefaultSize;
    live = QImage(n, n, QImage::Format_RGB32);
    live.fill(BlankGrey);
    x = y = 0;
}

bool ScanImage::write(quint32 firstPixel, const uchar *grey, qsizetype count)
{
    const quint64 size = quint64(n);
    if (firstPixel >= size * size)
        return false;
    x = int(firstPixel % size);
    y = int(firstPixel / size);
    if (count <= 0)
        return true;
    // bits() detaches once if a copy of the image is held elsewhere; the loop below then works in place.
    uchar *bits = live.bits();
    const qsizetype stride = live.bytesPerLine();
    while (count > 0) {
        const qsizetype run = qMin(count, qsizetype(n - x));
        QRgb *out = reinterpret_cast<QRgb *>(bits + y * stride) + x;
        for (qsizetype i = 0; i < run; ++i)
            out[i] = 0xff000000u | (quint32(grey[i]) * 0x010101u);
        grey += run;
        count -= run;
        x += int(run);
        if (x == n) {
            x = 0;
            if (++y == n)
                y = 0;
        }
    }
    return true;
}

} // namespace sem
