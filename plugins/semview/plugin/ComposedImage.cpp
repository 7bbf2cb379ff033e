// Composition of the box, cross and empty pictures.
#include "ComposedImage.h"

#include <QtGui/QColor>

namespace semview {

namespace {

QImage filled(int size, int alpha)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(QColor(100, 100, 100, alpha));
    return image;
}

// A cross through the centre, each bar four pixels wide (two white, two black), white and black swapped
// between the two halves of each bar.
void drawCross(QImage &image)
{
    const int s = image.width();
    const int h = s / 2;
    const QRgb white = qRgba(255, 255, 255, 255);
    const QRgb black = qRgba(0, 0, 0, 255);
    auto set = [&](int column, int row, QRgb colour) {
        if (column >= 0 && column < s && row >= 0 && row < s)
            image.setPixel(column, row, colour);
    };
    for (int i = 0; i < h; ++i) {
        set(h - 1, i, white);
        set(h - 2, i, white);
        set(i, h - 1, white);
        set(i, h - 2, white);
        set(h, i, black);
        set(h + 1, i, black);
        set(i, h, black);
        set(i, h + 1, black);
    }
    for (int j = h; j < s; ++j) {
        set(h - 1, j, black);
        if (j > h) {
            set(h - 2, j, black);
            set(j, h - 2, black);
            set(h + 1, j, white);
            set(j, h + 1, white);
        }
        set(h, j, white);
        set(j, h - 1, black);
        set(j, h, white);
    }
}

} // namespace

QImage composeImage(int mode, bool placed, int size, const QImage &live)
{
    if (!placed)
        return filled(size, 0);
    switch (mode) {
    case DisplayLive:
        return live.copy();
    case DisplayBox:
        return filled(size, 128);
    case DisplayCross: {
        QImage image = filled(size, 50);
        drawCross(image);
        return image;
    }
    default:
        return filled(size, 0);
    }
}

} // namespace semview
