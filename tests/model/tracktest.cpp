/*
 * Checks the track model: which file extensions count as playable under the standard set and under
 * the set that adds FLAC and Opus, and how a track's format text and Vorbis flag follow its
 * extension. It also checks that relocating a track changes only its location and identity while
 * sharing its artwork, how artwork reports its size and digest, and how album identifiers compare
 * and round-trip through JSON. Each test builds its values directly, so the tests can run in any
 * order.
 */
#include "model/album.h"
#include "model/track.h"

#include <gtest/gtest.h>

using namespace lyrio;

namespace {
// Builds a track at a local path with fixed tag texts, a duration of 3.5 and three bytes of
// artwork, so tracks made here differ only in their location.
Track trackAt(const QString& path)
{
    return Track(QUrl::fromLocalFile(path), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("B"), 3.5,
                 makeArtwork(QByteArray("art")));
}
} // namespace

TEST(Track, SupportAndFormatFollowTheExtension)
{
    // One row per path: whether the default and standard sets accept it, whether the extended set
    // does, the format text expected, and whether the file counts as Vorbis.
    struct Case {
        const char* name;
        bool supported;
        bool withFlacAndOpus; // supported when FLAC and Opus are added
        const char* format;
        bool vorbis;
    };
    // Extension case does not matter (.MP3, .Wave, .FLAC), and the format is the extension in
    // upper case. A dot in a folder name gives no format, and .fla still yields a format text
    // though no set accepts it. Only the .oga and .ogg rows are Vorbis.
    const Case cases[] = {
        {"/m/song.MP3", true, true, "MP3", false},     {"/m/song.Wave", true, true, "WAVE", false},
        {"/m/song.opus", false, true, "OPUS", false},  {"/m/song.flac", false, true, "FLAC", false},
        {"/m/song.FLAC", false, true, "FLAC", false},  {"/m/song.Opus", false, true, "OPUS", false},
        {"/m/song", false, false, "", false},          {"/m/song.oga", true, true, "OGA", true},
        {"/m/song.OGG", true, true, "OGG", true},      {"/m/song.m4a", true, true, "M4A", false},
        {"/m.d/song", false, false, "", false},        {"/m/song.fla", false, false, "FLA", false},
    };
    for (const Case& c : cases) {
        const Track track = trackAt(QString::fromUtf8(c.name));
        // Calling without a set must agree with FormatSet::standard, so the default is the
        // standard set.
        EXPECT_EQ(Track::isSupported(track.path()), c.supported) << c.name;
        EXPECT_EQ(Track::isSupported(track.path(), FormatSet::standard), c.supported) << c.name;
        EXPECT_EQ(Track::isSupported(track.path(), FormatSet::withFlacAndOpus), c.withFlacAndOpus) << c.name;
        EXPECT_EQ(track.format(), QString::fromUtf8(c.format)) << c.name;
        EXPECT_EQ(track.isVorbis(), c.vorbis) << c.name;
    }
    // The standard set holds nine extensions, and the extended set adds exactly flac and opus; set
    // subtraction would show any other difference.
    EXPECT_EQ(Track::extensions().size(), 9);
    EXPECT_EQ(Track::extensions(FormatSet::withFlacAndOpus) - Track::extensions(),
              (QSet<QString>{QStringLiteral("flac"), QStringLiteral("opus")}));
}

TEST(Track, RelocatedKeepsEverythingButTheLocation)
{
    const Track original = trackAt(QStringLiteral("/a/x.mp3"));
    // relocated returns a new track and leaves the const original as it was.
    const Track moved = original.relocated(QUrl::fromLocalFile(QStringLiteral("/b/y.mp3")));
    EXPECT_EQ(moved.path(), QStringLiteral("/b/y.mp3"));
    // The id is not carried over to the relocated track.
    EXPECT_NE(moved.id(), original.id());
    EXPECT_EQ(moved.title(), original.title());
    EXPECT_EQ(moved.artist(), original.artist());
    EXPECT_EQ(moved.album(), original.album());
    EXPECT_EQ(moved.duration(), original.duration());
    // The artwork is shared, not copied.
    EXPECT_EQ(moved.art().get(), original.art().get());
    EXPECT_EQ(moved.art()->bytes(), QByteArray("art"));
}

TEST(Track, ArtworkKnowsItsDigestAndSize)
{
    // Three bytes give a size of 3, and the digest is compared as lowercase hex text.
    const ArtworkRef art = makeArtwork(QByteArray("abc"));
    EXPECT_EQ(art->size(), 3);
    EXPECT_EQ(art->sha256Hex(), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // Empty bytes give no artwork at all, so callers must handle a null ArtworkRef rather than an
    // empty image.
    EXPECT_EQ(makeArtwork(QByteArray()), nullptr);
}

TEST(AlbumID, ComparesExactTextsButCanonically)
{
    const AlbumID lower(QStringLiteral("miles"), QStringLiteral("Blue"));
    const AlbumID upper(QStringLiteral("Miles"), QStringLiteral("Blue"));
    // Comparison is case sensitive, so miles and Miles are different albums.
    EXPECT_FALSE(lower == upper);
    const AlbumID composed(QStringLiteral("Caf\u00e9"), QStringLiteral("X"));
    const AlbumID decomposed(QStringLiteral("Cafe\u0301"), QStringLiteral("X"));
    // A precomposed é and an e followed by a combining acute accent compare equal and hash alike,
    // so the texts are brought to one normal form before both comparing and hashing.
    EXPECT_TRUE(composed == decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
}

TEST(AlbumID, JsonFormRequiresBothTexts)
{
    const AlbumID id(QStringLiteral("A"), QStringLiteral("N"));
    // toJson and fromJson round-trip. fromJson gives a result that tests false when the name is
    // missing, when the artist is not a string, or when the value is not an object.
    EXPECT_TRUE(AlbumID::fromJson(id.toJson()) == id);
    EXPECT_FALSE(AlbumID::fromJson(QJsonObject{{QStringLiteral("artist"), QStringLiteral("A")}}));
    EXPECT_FALSE(AlbumID::fromJson(QJsonObject{{QStringLiteral("artist"), 1}, {QStringLiteral("name"), QStringLiteral("N")}}));
    EXPECT_FALSE(AlbumID::fromJson(QJsonValue(QStringLiteral("A"))));
}
