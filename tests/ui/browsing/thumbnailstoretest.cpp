/*
 * Checks ThumbnailStore, the folder of thumbnail files kept between runs, and how ThumbnailCache
 * uses it. Each test works in a fresh temporary folder, makes distinct PNG images with
 * pictureBytes, and decodes reference thumbnails with ThumbnailCache::decode. Files are spoilt by
 * rewriting their bytes and aged by setting their modification time with setUsed. They are
 * measured with folderBytes to check the size bound and which files were removed.
 */
#include "ui/browsing/thumbnailstore.h"
#include "ui/browsing/thumbnailcache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

namespace lyrio::test {
namespace {

// A picture whose every pixel tells where it lies, as PNG bytes.
QByteArray pictureBytes(int width, int height, int seed)
{
    // A different seed changes the red and blue of every pixel, so different seeds give different
    // images; alpha runs from 128 to 255, so the picture is partly translucent.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba((x * 7 + seed) % 256, (y * 5) % 256, seed % 256, 128 + (x + y) % 128));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

qint64 folderBytes(const QString& folder)
{
    qint64 total = 0;
    // Only plain files are counted; directories are skipped.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

void setUsed(const QString& file, const QDateTime& when)
{
    QFile handle(file);
    ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
    // The store ranks use by this time, so the test backdates files to fix the order in which they
    // count as used.
    ASSERT_TRUE(handle.setFileTime(when, QFileDevice::FileModificationTime));
}

TEST(ThumbnailStoreTest, GivesBackWhatItKeptForThatArtworkAndSizeOnly)
{
    QTemporaryDir folder;
    ThumbnailStore store(folder.path());
    const ArtworkRef art = makeArtwork(pictureBytes(60, 40, 1));
    const QImage thumbnail = ThumbnailCache::decode(art->bytes(), 50);
    // Nothing has been saved yet, so the first load finds no file.
    EXPECT_TRUE(store.load(*art, 50).isNull());
    ASSERT_TRUE(store.save(*art, 50, thumbnail));

    const QImage loaded = store.load(*art, 50);
    EXPECT_EQ(loaded, thumbnail);
    // The stored thumbnail comes back as the same image in premultiplied ARGB.
    EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
    // Another size is another thumbnail; another image has none.
    EXPECT_TRUE(store.load(*art, 49).isNull());
    EXPECT_TRUE(store.load(*makeArtwork(pictureBytes(60, 40, 2)), 50).isNull());
    // A second store over the folder (the next run) finds it too.
    EXPECT_EQ(ThumbnailStore(folder.path()).load(*art, 50), thumbnail);
}

TEST(ThumbnailStoreTest, AFileThatIsNotAWholeThumbnailOfTheArtworkReadsAsNone)
{
    const ArtworkRef art = makeArtwork(pictureBytes(30, 30, 3));
    const ArtworkRef other = makeArtwork(pictureBytes(30, 30, 4));
    const QImage thumbnail = ThumbnailCache::decode(art->bytes(), 30);
    // Each case names one way of damaging a saved file, and `spoil` applies it to the file's bytes
    // in memory.
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> spoil;
    };
    const QList<Case> cases {
        { "cut short", [](QByteArray& bytes) { bytes.chop(4); } },
        { "one byte more", [](QByteArray& bytes) { bytes.append('\0'); } },
        { "header only", [](QByteArray& bytes) { bytes.truncate(64); } },
        { "empty", [](QByteArray& bytes) { bytes.clear(); } },
        { "another layout", [](QByteArray& bytes) { bytes[7] = '0'; } },
        { "another digest", [](QByteArray& bytes) { bytes[40] = char(bytes[40] ^ 1); } },
        { "another artwork size", [](QByteArray& bytes) { bytes[24] = char(bytes[24] + 1); } },
        { "larger than asked", [](QByteArray& bytes) { bytes[12] = 31; } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh folder for each case, so one spoilt file cannot carry into the next.
        QTemporaryDir folder;
        ThumbnailStore store(folder.path());
        ASSERT_TRUE(store.save(*art, 30, thumbnail));
        QFile file(store.fileOf(*art, 30));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        test.spoil(bytes);
        // Emptying the file before writing leaves exactly the spoilt bytes, even when they are
        // shorter than before or empty.
        file.resize(0);
        file.seek(0);
        file.write(bytes);
        file.close();
        EXPECT_TRUE(store.load(*art, 30).isNull());
    }
    // The thumbnail of one image under the name of another: its artwork
    // changed.
    QTemporaryDir folder;
    ThumbnailStore store(folder.path());
    ASSERT_TRUE(store.save(*art, 30, thumbnail));
    // The copy sits under the other artwork's name but holds `art`'s thumbnail, and load must
    // refuse it.
    ASSERT_TRUE(QFile::copy(store.fileOf(*art, 30), store.fileOf(*other, 30)));
    EXPECT_TRUE(store.load(*other, 30).isNull());
}

TEST(ThumbnailStoreTest, ThumbnailsUsedLeastRecentlyGoPastTheBound)
{
    QTemporaryDir folder;
    // The file size the test expects: 64 bytes of header plus four bytes for each of the 20 × 20
    // pixels; the bound holds four such files.
    const qint64 each = 64 + 20 * 20 * 4;
    ThumbnailStore store(folder.path(), 4 * each);
    QList<ArtworkRef> arts;
    for (int i = 0; i < 5; ++i)
        arts.append(makeArtwork(pictureBytes(20, 20, 10 + i)));
    const auto thumbnailOf = [&](int i) { return ThumbnailCache::decode(arts.at(i)->bytes(), 20); };
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(store.save(*arts.at(i), 20, thumbnailOf(i)));
        // Files 0, 1 and 2 are marked as used 10, 9 and 8 seconds ago, so 0 is the oldest.
        setUsed(store.fileOf(*arts.at(i), 20), now.addSecs(i - 10));
    }
    // The oldest is shown again.
    EXPECT_FALSE(store.load(*arts.at(0), 20).isNull());
    ASSERT_TRUE(store.save(*arts.at(3), 20, thumbnailOf(3)));
    // Four files exactly meet the bound, so nothing is removed yet.
    EXPECT_EQ(folderBytes(folder.path()), 4 * each);
    // One past the bound: down to three quarters of it.
    ASSERT_TRUE(store.save(*arts.at(4), 20, thumbnailOf(4)));
    // The fifth file makes 5 × each, over the bound of 4 × each. The least recently used files go
    // until the folder is down to three quarters, 3 × each, which removes 1 and 2.
    EXPECT_EQ(folderBytes(folder.path()), 3 * each);
    for (const int kept : { 0, 3, 4 })
        EXPECT_FALSE(store.load(*arts.at(kept), 20).isNull()) << kept;
    for (const int gone : { 1, 2 })
        EXPECT_TRUE(store.load(*arts.at(gone), 20).isNull()) << gone;
}

TEST(ThumbnailStoreTest, TheCacheReadsTheStoreAtOnceAndDecodesWhatItLacks)
{
    QTemporaryDir folder;
    const ArtworkRef art = makeArtwork(pictureBytes(80, 80, 5));
    const QImage decoded = ThumbnailCache::decode(art->bytes(), 40);
    {
        ThumbnailCache first(ThumbnailCache::defaultBytes, folder.path());
        // First sight of this artwork: null now, then decoded in the background and saved to the
        // folder.
        EXPECT_TRUE(first.thumbnail(art, 40).isNull());
        first.waitForDone();
        EXPECT_EQ(first.thumbnail(art, 40), decoded);
    }
    // The next run: painted in the first frame, nothing to decode.
    ThumbnailCache next(ThumbnailCache::defaultBytes, folder.path());
    EXPECT_EQ(next.thumbnail(art, 40), decoded);
    // The stored thumbnail is read at once, and no background work is started.
    EXPECT_FALSE(next.busy());

    // A spoilt file: decoded from the original again, and kept anew.
    QFile::resize(ThumbnailStore(folder.path()).fileOf(*art, 40), 100);
    ThumbnailCache afterDamage(ThumbnailCache::defaultBytes, folder.path());
    EXPECT_TRUE(afterDamage.thumbnail(art, 40).isNull());
    afterDamage.waitForDone();
    EXPECT_EQ(afterDamage.thumbnail(art, 40), decoded);
    // The fresh decode was written back to the store.
    EXPECT_EQ(ThumbnailStore(folder.path()).load(*art, 40), decoded);

    // Another image (the artwork changed): its own thumbnail, not the old.
    const ArtworkRef changed = makeArtwork(pictureBytes(80, 80, 6));
    EXPECT_TRUE(afterDamage.thumbnail(changed, 40).isNull());
    afterDamage.waitForDone();
    EXPECT_EQ(afterDamage.thumbnail(changed, 40), ThumbnailCache::decode(changed->bytes(), 40));
}

} // namespace
} // namespace lyrio::test
