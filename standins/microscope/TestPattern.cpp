// Test image: background values stay below 200; the moving square is 255.
#include "TestPattern.h"

#include <QtGui/QImage>

#include <QtCore/QtGlobal>

#include <cstring>

namespace semsim {

namespace {
// Side of the bright square, an eighth of the scan size clamped to at least 1 pixel, so n = 64
// gives 8 and n = 4 gives 1.
int squareSide(int n)
{
    return qBound(1, n / 8, n);
}
// There are n − side + 1 origins at which the square still fits, and the origin advances by `step`
// per frame modulo that count. For n = 64, range is 57, and frame 20 with step 5 gives 100 % 57 =
// 43. The qint64 product keeps large frame numbers from overflowing.
int squareOrigin(int n, int frame, int step)
{
    const int range = n - squareSide(n) + 1;
    return int((qint64(frame) * step) % range);
}
// A left-to-right gradient of 0..199 plus a 16-row stripe of (y % 16) × 7, all taken modulo 200 so
// no background pixel can equal the square's 255. For n = 64, x = 63 and y = 1, this is (199 + 7)
// % 200 = 6.
quint8 background(int n, int x, int y)
{
    return quint8((x * 199 / qMax(n - 1, 1) + (y % 16) * 7) % 200);
}
} // namespace

// Computes the same value as TestPattern::frame, one pixel at a time; the square moves 5 pixels
// per frame in x and 3 in y.
quint8 patternPixel(int n, int frame, int x, int y)
{
    const int side = squareSide(n);
    const int fx = squareOrigin(n, frame, 5), fy = squareOrigin(n, frame, 3);
    if (x >= fx && x < fx + side && y >= fy && y < fy + side)
        return 255;
    return background(n, x, y);
}

// A size below 1 is raised to 1, so the background buffer is never empty.
TestPattern::TestPattern(int n) : n(qMax(1, n)), background(qsizetype(this->n) * this->n, '\0')
{
    auto *p = reinterpret_cast<quint8 *>(background.data());
    for (int y = 0; y < this->n; ++y) {
        for (int x = 0; x < this->n; ++x)
            *p++ = semsim::background(this->n, x, y);
    }
}

QByteArray TestPattern::frame(int frame) const
{
    QByteArray out = background;
    char *bytes = out.data(); // detaches: the background stays as it is
    const int side = squareSide(n);
    const int fx = squareOrigin(n, frame, 5), fy = squareOrigin(n, frame, 3);
    // The square never runs past a row end or the last row, because squareOrigin keeps fx and fy
    // below n − side + 1.
    for (int y = fy; y < fy + side; ++y)
        memset(bytes + qsizetype(y) * n + fx, 255, size_t(side));
    return out;
}

QByteArray patternFrame(int n, int frame)
{
    return TestPattern(n).frame(frame);
}

} // namespace semsim

namespace semsim {

// Reports only the first differing pixel in row order, comparing against opaque grey, so a pixel
// whose alpha differs also counts as a mismatch. A 0 × 0 image passes, since neither loop runs.
QString frameMismatch(const QImage &image, int frame)
{
    const int n = image.width();
    if (image.height() != n)
        return QStringLiteral("image is %1 x %2").arg(image.width()).arg(image.height());
    const QByteArray expected = patternFrame(n, frame);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int g = quint8(expected.at(qsizetype(y) * n + x));
            if (image.pixel(x, y) != qRgb(g, g, g)) {
                return QStringLiteral("pixel (%1, %2) is %3, frame %4 has grey %5")
                    .arg(x)
                    .arg(y)
                    .arg(image.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(frame)
                    .arg(g);
            }
        }
    }
    return QString();
}

} // namespace semsim
