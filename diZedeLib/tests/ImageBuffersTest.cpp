// Whole-file buffers kept between reads: reused when they fit, never while anything shares them.
#include "ImageBuilder.h"

#include <diZedeLib/ImageBuffers.h>
#include <diZedeLib/OaDbReader.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace oa;
using namespace oatest;

namespace {

// Sizes no other test reads, so that the buffer a take finds is the one the test kept (a take gets
// the smallest kept buffer that fits).
constexpr qsizetype kOddSize = 123457;

} // namespace

TEST(ImageBuffers, AKeptBufferIsTakenAgainWhenItFits)
{
    QByteArray first = takeImageBuffer(kOddSize);
    ASSERT_EQ(first.size(), kOddSize);
    const char *memory = first.constData();
    keepImageBuffer(std::move(first));
    // Memory freed would be handed to the next allocation of its size: this one.
    const QByteArray decoy(kOddSize, Qt::Uninitialized);
    EXPECT_NE(decoy.constData(), memory);

    // The kept buffer is too small for a larger take.
    const QByteArray larger = takeImageBuffer(2 * kOddSize);
    EXPECT_EQ(larger.size(), 2 * kOddSize);
    EXPECT_NE(larger.constData(), memory);
    // Nor is a buffer handed out for a take of a fraction of its size.
    const QByteArray fraction = takeImageBuffer(kOddSize / 8);
    EXPECT_NE(fraction.constData(), memory);
    const QByteArray smaller = takeImageBuffer(kOddSize - 7);
    EXPECT_EQ(smaller.constData(), memory);
    EXPECT_EQ(smaller.size(), kOddSize - 7);
}

// A reader gives its image back when it is done with it, and only when nothing else holds it: a
// caller's image, or one a reader shares, is never handed to the next read.
TEST(ImageBuffers, AReaderGivesBackOnlyAnImageItAloneHolds)
{
    QByteArray image = ImageBuilder().build();
    const qsizetype built = image.size();
    image.append(QByteArray(kOddSize + 1000 - built, '\0')); // bytes past the sections are not read
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.oa"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(image);
    }

    const char *given = nullptr;
    {
        OaDbReader first;
        ASSERT_TRUE(first.open(path)) << first.lastError().toStdString();
        given = first.impl().fileImage.constData();
    }
    const QByteArray decoy(image.size() + 1, Qt::Uninitialized);
    EXPECT_NE(decoy.constData(), given);
    OaDbReader second;
    ASSERT_TRUE(second.open(path));
    EXPECT_EQ(second.impl().fileImage.constData(), given);
    EXPECT_EQ(second.impl().fileImage, image);
    EXPECT_EQ(second.impl().strings.entries().size(), 3);

    // Reopened, the reader gives back its image, unless a copy of it is still held.
    ASSERT_TRUE(second.openImage(ImageBuilder().build()));
    const QByteArray decoy2(image.size() + 1, Qt::Uninitialized);
    OaDbReader third;
    ASSERT_TRUE(third.open(path));
    EXPECT_EQ(third.impl().fileImage.constData(), given);
    const QByteArray held = third.impl().fileImage;
    ASSERT_TRUE(third.openImage(ImageBuilder().build()));
    OaDbReader fourth;
    ASSERT_TRUE(fourth.open(path));
    EXPECT_NE(fourth.impl().fileImage.constData(), held.constData());
    EXPECT_EQ(held, image);

    {
        OaDbReader fromMemory;
        ASSERT_TRUE(fromMemory.openImage(image));
    }
    const QByteArray next = takeImageBuffer(image.size());
    EXPECT_NE(next.constData(), image.constData());
    EXPECT_EQ(image.left(built), ImageBuilder().build());
}
