#include "mediatestsupport.h"

#include "media/mediastore.h"
#include "media/trackartwork.h"
#include "model/track.h"
#include "platform/fileerror.h"

#include <QtConcurrent>

using namespace lyrio;
using namespace lyrio::test;

namespace {

class TrackArtwork : public ScratchFolder { };

QByteArray image(char fill, qsizetype size = 1000)
{
    return QByteArray(size, fill);
}

QString cacheFile(const ArtworkRef& art)
{
    return artworkCacheFolder() + QLatin1Char('/') + art->sha256Hex();
}

} // namespace

TEST_F(TrackArtwork, IdenticalImagesAreOneObjectBackedByOneFile)
{
    const ArtworkRef first = trackArtwork(image('a'));
    const ArtworkRef again = trackArtwork(image('a'));
    const ArtworkRef other = trackArtwork(image('b'));
    ASSERT_TRUE(first && other);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_NE(first.get(), other.get());
    EXPECT_EQ(first->bytes(), image('a'));
    EXPECT_EQ(first->size(), 1000);
    EXPECT_EQ(contents(cacheFile(first)), image('a'));
    EXPECT_EQ(trackArtwork(QByteArray()), nullptr);
}

TEST_F(TrackArtwork, SharedAcrossThreads)
{
    const QList<int> readers(64, 0);
    const QList<ArtworkRef> made
        = QtConcurrent::blockingMapped(readers, [](int) { return trackArtwork(image('t', 50000)); });
    for (const ArtworkRef& art : made)
        EXPECT_EQ(art.get(), made.first().get());
}

TEST_F(TrackArtwork, CacheFilesOutliveTheirImages)
{
    QString file;
    {
        const ArtworkRef art = trackArtwork(image('c'));
        file = cacheFile(art);
    }
    EXPECT_EQ(contents(file), image('c'));
    // A cache file cut short (or planted) is written again whole.
    QFile::resize(file, 10);
    const ArtworkRef again = trackArtwork(image('c'));
    EXPECT_EQ(again->bytes(), image('c'));
    EXPECT_EQ(contents(file), image('c'));
    // A file that vanished under a live image gives no bytes, and a copy of
    // its track then fails rather than writing an empty cover sidecar.
    QFile::remove(file);
    EXPECT_TRUE(again->bytes().isEmpty());
    const QString song = place(QStringLiteral("plain.mp3"), QStringLiteral("in/s.mp3"));
    const Track track(QUrl::fromLocalFile(song), QStringLiteral("s"), unknownArtist, unknownAlbum, 1, again);
    EXPECT_THROW(static_cast<void>(MediaStore::copy(track, url(QStringLiteral("Lyrio")), true, std::nullopt)),
        FileError);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Lyrio/Unknown Album/Unknown Artist/s.mp3"))));
}

TEST_F(TrackArtwork, KeepsBytesInMemoryWhenTheCacheCannotBeWritten)
{
    const QString folder = artworkCacheFolder();
    QDir(folder).removeRecursively();
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ArtworkRef art = trackArtwork(image('m'));
    QFile::remove(folder);
    EXPECT_EQ(art->bytes(), image('m'));
}

TEST_F(TrackArtwork, CopiesWriteExactlyTheTrackBytesAsSidecar)
{
    const QString song = place(QStringLiteral("tagged.mp3"), QStringLiteral("in/song.mp3"));
    const std::optional<Track> track = Track::read(QUrl::fromLocalFile(song), true, url(QStringLiteral("Lyrio")));
    ASSERT_TRUE(track && track->art());
    const Track copy = MediaStore::copy(*track, url(QStringLiteral("Lyrio")), true, std::nullopt);
    EXPECT_EQ(contents(MediaStore::sidecar(copy.url()).toLocalFile()), contents(fixture(QStringLiteral("cover.jpg"))));
    EXPECT_EQ(copy.art().get(), track->art().get());
}

TEST_F(TrackArtwork, ImagesOfOneSizeKeepTheirOwnDigests)
{
    // Recently read images are recognised by their bytes; two of one size
    // that differ in their last byte must not be taken for one another.
    QByteArray first = image('d', 4096);
    QByteArray second = first;
    second[4095] = 'e';
    for (int round = 0; round < 3; ++round) {
        for (const QByteArray& bytes : { first, second }) {
            const ArtworkRef art = trackArtwork(bytes);
            EXPECT_EQ(art->sha256(), sha256Of(bytes)) << round;
            EXPECT_EQ(art->bytes(), bytes) << round;
        }
    }
}

TEST_F(TrackArtwork, CoverSidecarsStandOnTheirOwn)
{
    const ArtworkRef art = trackArtwork(image('s'));
    const QString song = place(QStringLiteral("plain.mp3"), QStringLiteral("in/s.mp3"));
    const Track track(QUrl::fromLocalFile(song), QStringLiteral("s"), unknownArtist, unknownAlbum, 1, art);
    // A stale sidecar where the copy's will go is replaced.
    const QString stale = path(QStringLiteral("Lyrio/Unknown Album/Unknown Artist/.s.mp3.lyrio-cover"));
    write(QStringLiteral("Lyrio/Unknown Album/Unknown Artist/.s.mp3.lyrio-cover"), "stale");
    const Track copy = MediaStore::copy(track, url(QStringLiteral("Lyrio")), true, std::nullopt);
    const QString sidecar = MediaStore::sidecar(copy.url()).toLocalFile();
    EXPECT_EQ(sidecar, stale);
    EXPECT_EQ(contents(sidecar), image('s'));
    // Read-only, so that no editor changes it (and the cache) in place.
    EXPECT_FALSE(QFileInfo(sidecar).permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteOther));
    // The cache may be emptied at any time; the sidecar keeps the image.
    QDir(artworkCacheFolder()).removeRecursively();
    EXPECT_EQ(contents(sidecar), image('s'));
    EXPECT_EQ(entries(QStringLiteral("Lyrio/Unknown Album/Unknown Artist")),
        (QStringList { QStringLiteral(".s.mp3.lyrio-cover"), QStringLiteral("s.mp3") }));
}
