// The placement convention shared with the host, and the pictures shown in place of the live image.
#include "ComposedImage.h"
#include "Placement.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <cmath>

using semview::Placement;

// The centre pixel (size / 2, size / 2) is rotated, sheared and scaled, then added to (x, y) with
// y subtracted, because the host's y axis points up.
TEST(Placement, ImageCentreFollowsTheHostsTransform)
{
    Placement p;
    p.x = 100;
    p.y = 200;
    p.scaleX = 2;
    p.scaleY = 3;
    // Pixel (5, 5) of a 10-pixel image: x = 100 + 2 × 5, y = 200 - 3 × 5 (the host's y points up).
    EXPECT_EQ(semview::imageCentre(p, 10), QPointF(110, 185));
    // The half size is an integer division.
    EXPECT_EQ(semview::imageCentre(p, 11), QPointF(110, 185));
    // 1 / 2 is 0: the centre is the translation itself.
    EXPECT_EQ(semview::imageCentre(p, 1), QPointF(100, 200));

    p.rotation = 90; // (5, 5) turns to (-5, 5) before the scale
    const QPointF turned = semview::imageCentre(p, 10);
    EXPECT_NEAR(turned.x(), 100 - 10, 1e-9);
    // (-5, 5) scaled gives x = 100 + 2 × -5 = 90 and y = 200 - 3 × 5 = 185.
    EXPECT_NEAR(turned.y(), 200 - 15, 1e-9);

    Placement sheared;
    // A default placement puts the origin at (0, 0) with scale 1, as the expected values show, so
    // only the shear acts.
    sheared.shearX = 0.5; // (5, 5) becomes (7.5, 5)
    const QPointF c = semview::imageCentre(sheared, 10);
    EXPECT_NEAR(c.x(), 7.5, 1e-9);
    // x = 0 + 7.5, y = 0 - 5.
    EXPECT_NEAR(c.y(), -5, 1e-9);
}

// moveCentreTo solves for the translation that puts the centre pixel on the target; the large
// target, shear and rotation check the result to 1e-6.
TEST(Placement, MovingTheCentreChangesOnlyTheTranslation)
{
    Placement p;
    p.x = -3;
    p.y = 7;
    p.scaleX = 976.5625;
    p.scaleY = 976.5625;
    p.shearX = 0.01;
    p.rotation = 33;
    const Placement before = p;
    semview::moveCentreTo(p, QPointF(123456, -654321), 512);
    const QPointF centre = semview::imageCentre(p, 512);
    EXPECT_NEAR(centre.x(), 123456, 1e-6);
    EXPECT_NEAR(centre.y(), -654321, 1e-6);
    EXPECT_EQ(p.scaleX, before.scaleX);
    EXPECT_EQ(p.scaleY, before.scaleY);
    EXPECT_EQ(p.shearX, before.shearX);
    EXPECT_EQ(p.rotation, before.rotation);
}

namespace {

// One character per pixel: W opaque white, B opaque black, . the background.
QStringList picture(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Any other colour, the translucent grey background included, shows as '.'.
            row += p == qRgba(255, 255, 255, 255) ? u'W' : p == qRgba(0, 0, 0, 255) ? u'B' : u'.';
        }
        rows << row;
    }
    return rows;
}

} // namespace

// At 8 pixels the vertical bar covers columns 2 to 5 and the horizontal bar rows 2 to 5. In the
// top half the left half of the vertical bar is white and the right half black, and across the
// centre the colours swap.
TEST(ComposedImage, CrossBarsAreFourPixelsWideWithColoursSwappedAtTheCentre)
{
    const QImage cross = semview::composeImage(semview::DisplayCross, true, 8, QImage());
    ASSERT_EQ(cross.format(), QImage::Format_ARGB32);
    const QStringList expected{
        "..WWBB..", //
        "..WWBB..", //
        "WWWWBBBB", //
        "WWWWBBBB", //
        "BBBBWWWW", //
        "BBBBWWWW", //
        "..BBWW..", //
        "..BBWW..",
    };
    EXPECT_EQ(picture(cross), expected);
    // The background is grey with alpha 50.
    EXPECT_EQ(cross.pixel(0, 0), qRgba(100, 100, 100, 50));
}

TEST(ComposedImage, CrossOnTinyAndOddSizesStaysInside)
{
    // One pixel holds only the white top-left quarter.
    EXPECT_EQ(picture(semview::composeImage(semview::DisplayCross, true, 1, QImage())), QStringList{"W"});
    EXPECT_EQ(picture(semview::composeImage(semview::DisplayCross, true, 2, QImage())), (QStringList{"WB", "BW"}));
    const QStringList five = picture(semview::composeImage(semview::DisplayCross, true, 5, QImage()));
    // Five pixels: the bars clip at the edges, and the bottom-right corner is background.
    EXPECT_EQ(five, (QStringList{"WWBBB", "WWBBB", "BBWWW", "BBWWW", "BBWW."}));
}

// Box gives the grey at alpha 128; none, an unplaced image and unknown mode 7 give it fully
// transparent.
TEST(ComposedImage, BoxNoneAndUnplacedPictures)
{
    const struct
    {
        int mode;
        bool placed;
        QRgb pixel;
    } cases[] = {
        {semview::DisplayBox, true, qRgba(100, 100, 100, 128)},
        {semview::DisplayNone, true, qRgba(100, 100, 100, 0)},
        {semview::DisplayCross, false, qRgba(100, 100, 100, 0)},
        {semview::DisplayBox, false, qRgba(100, 100, 100, 0)},
        {7, true, qRgba(100, 100, 100, 0)},
    };
    for (const auto &c : cases) {
        const QImage image = semview::composeImage(c.mode, c.placed, 6, QImage());
        ASSERT_EQ(image.size(), QSize(6, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(image.pixel(x, y), c.pixel) << c.mode << " " << c.placed;
    }
    QImage live(4, 4, QImage::Format_RGB32);
    live.fill(qRgb(7, 8, 9));
    // Live mode returns the live image unchanged, whatever size is passed.
    const QImage copy = semview::composeImage(semview::DisplayLive, true, 99, live);
    EXPECT_EQ(copy, live);
    // Different pixel storage: the result is a separate copy.
    EXPECT_NE(copy.constBits(), live.constBits());
}
