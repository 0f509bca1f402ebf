/*
 * Checks the alphabet scrub strip, the Cover tile and the ThumbnailCache behind it. The index test
 * drives real mouse events on a shown widget and compares the letters its jump callback received.
 * The cover and cache tests build PNG bytes in memory with pngBytes and hand them over as artwork.
 * They then wait for the cache's background decode before checking thumbnail sizes, cached byte
 * totals or the priority of the decoding thread.
 */
#include "ui/browsing/alphabetindex.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/thumbnailcache.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QThread>

#include <atomic>

namespace lyrio::test {
namespace {

TEST(AlphabetIndexTest, ScrubJumpsOncePerNewlyReachedAvailableLetter)
{
    // Records every letter the index jumps to, in order, so the scrub can be checked as a sequence
    // rather than by its last letter.
    QStringList jumps;
    AlphabetIndex index({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                        [&](const QString& letter) { jumps.append(letter); });
    // C is left out, so the scrub must pass over it without a jump.
    index.setAvailable({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")});
    index.setRowHeight(20);
    // With rows of 20, the 80-pixel height gives A 0–19, B 20–39, C 40–59 and D 60–79; x 12 is the
    // middle of the 24-wide strip.
    index.resize(24, 80);
    index.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&index));
    auto at = [](int y) { return QPoint(12, y); };
    QTest::mousePress(&index, Qt::LeftButton, {}, at(5));
    EXPECT_EQ(index.activeLetter(), QStringLiteral("A"));
    // The moves land in A once, B twice, C twice and D three times. Only the first point inside
    // each newly reached available letter may jump, so the expected list is A, B, D.
    for (int y : {12, 25, 30, 45, 50, 65, 70, 75})
        QTest::mouseMove(&index, at(y));
    EXPECT_TRUE(index.isScrubbing());
    EXPECT_EQ(index.activeLetter(), QStringLiteral("D"));
    QTest::mouseRelease(&index, Qt::LeftButton, {}, at(75));
    EXPECT_EQ(jumps, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_FALSE(index.isScrubbing());
    // Release ends the scrub and clears the highlighted letter.
    EXPECT_FALSE(index.activeLetter().has_value());

    // A click on the unavailable letter does nothing; below the strip is
    // the last letter.
    jumps.clear();
    QTest::mouseClick(&index, Qt::LeftButton, {}, at(50));
    EXPECT_TRUE(jumps.isEmpty());
    QTest::mouseClick(&index, Qt::LeftButton, {}, at(79));
    EXPECT_EQ(jumps, QStringList{QStringLiteral("D")});
}

// Encodes a solid red image of the given size as PNG, giving real image bytes for the decoder.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(CoverTest, BytesThatAreNotAnImageKeepThePlaceholder)
{
    ThumbnailCache cache;
    Cover cover(48, nullptr, &cache);
    cover.setArt(makeArtwork(QByteArrayLiteral("not an image at all")));
    // Right after setArt the thumbnail is still null, because decoding happens in the background.
    EXPECT_TRUE(cover.thumbnail().isNull());
    cache.waitForDone();
    EXPECT_TRUE(cover.thumbnail().isNull());
    // A failed decode leaves nothing counted in the cache.
    EXPECT_EQ(cache.cachedBytes(), 0);
}

TEST(CoverTest, ThumbnailIsMadeInTheBackgroundAtTheTileSize)
{
    ThumbnailCache cache;
    Cover cover(48, nullptr, &cache);
    cover.setArt(makeArtwork(pngBytes(400, 200)));
    EXPECT_TRUE(cover.thumbnail().isNull());
    ASSERT_TRUE(waitFor([&] { return !cover.thumbnail().isNull(); }));
    // Tile 48 asks for 120-pixel thumbnails, and the 400×200 image is scaled to fit while keeping
    // its 2:1 shape.
    EXPECT_EQ(cover.thumbnail().size(), QSize(120, 60));
    // A changed image shows the placeholder until its own thumbnail is made.
    cover.setArt(makeArtwork(pngBytes(100, 100)));
    EXPECT_TRUE(cover.thumbnail().isNull());
    ASSERT_TRUE(waitFor([&] { return !cover.thumbnail().isNull(); }));
    // A 100×100 image is already smaller than 120 and comes back at its own size, not enlarged.
    EXPECT_EQ(cover.thumbnail().size(), QSize(100, 100));
}

// Artwork whose bytes are read on the decoder's thread, noting that
// thread's scheduling priority.
class PriorityProbe final : public Artwork {
public:
    explicit PriorityProbe(QByteArray bytes)
        : Artwork(sha256Of(bytes), bytes.size())
        , m_bytes(std::move(bytes))
    {
    }
    QByteArray bytes() const override
    {
        // Runs on whatever thread the cache reads bytes on; the atomic lets the test thread read
        // the value afterwards without a race.
        readAt.store(QThread::currentThread()->priority());
        return m_bytes;
    }
    // Starts at InheritPriority, so a read that never happened cannot pass as LowPriority.
    mutable std::atomic<QThread::Priority> readAt { QThread::InheritPriority };

private:
    QByteArray m_bytes;
};

TEST(ThumbnailCacheTest, DecodesAtLowPriority)
{
    ThumbnailCache cache;
    auto probe = std::make_shared<PriorityProbe>(pngBytes(40, 40));
    (void)cache.thumbnail(probe, 20);
    cache.waitForDone();
    // The second call finds the decoded thumbnail in the cache, which shows the read above has
    // finished.
    EXPECT_FALSE(cache.thumbnail(probe, 20).isNull());
    EXPECT_EQ(probe->readAt.load(), QThread::LowPriority);
}

TEST(ThumbnailCacheTest, StaysWithinItsByteBound)
{
    ThumbnailCache cache(200 * 1024);
    QList<ArtworkRef> arts;
    for (int i = 0; i < 8; ++i) {
        QImage image(300, 300, QImage::Format_RGB32);
        // Each pass uses a different red, so the eight artworks are eight distinct images.
        image.fill(QColor(i * 30, 0, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        arts.append(makeArtwork(bytes));
        (void)cache.thumbnail(arts.last(), 200);
    }
    cache.waitForDone();
    EXPECT_GT(cache.cachedBytes(), 0);
    // At least one thumbnail is kept, yet the total stays within the 200 KiB bound given to the
    // constructor.
    EXPECT_LE(cache.cachedBytes(), 200 * 1024);
}

} // namespace
} // namespace lyrio::test
