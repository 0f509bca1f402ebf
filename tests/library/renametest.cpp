/*
 * Tests Player::rename for titles, artists and albums. It checks that input is trimmed and blank
 * names are ignored, and that album renames are stored per track in trackAlbums for a whole
 * displayed album. It also checks that overrides go when a name returns to its tag value, and that
 * albums regroup after an artist rename. The Rename fixture builds albums of tracks at
 * /m/<album>/<n>.mp3 and reads back what the standard store holds under "customNames".
 */
#include "librarytestsupport.h"

#include <QSignalSpy>

using namespace lyrio;
using namespace lyrio::test;

namespace {

class Rename : public PlayerFixture {
protected:
    QList<Track> album(const QString& name, const QString& artist, int count)
    {
        QList<Track> tracks;
        for (int i = 0; i < count; ++i) {
            tracks.append(makeTrack(QStringLiteral("/m/%1/%2.mp3").arg(name).arg(i),
                                    QStringLiteral("Track %1").arg(i), artist, name));
        }
        return tracks;
    }

    // Both optionals are dereferenced, so call this only after names have been stored and decode.
    Names stored() { return *Names::fromJson(*standard.data(QStringLiteral("customNames"))); }
};

} // namespace

TEST_F(Rename, TitleIsTrimmedAndBlankNamesAreIgnored)
{
    const Track track = makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("Tag"));
    player().setLibrary({track});
    QSignalSpy spy(&player(), &Player::namesChanged);
    // A name of only whitespace is dropped before anything happens: no namesChanged and nothing
    // written.
    player().rename(NameField::title, track, QStringLiteral(" \n "));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(standard.data(QStringLiteral("customNames")));

    player().rename(NameField::title, track, QStringLiteral("  New name \t"));
    EXPECT_EQ(player().name(NameField::title, track), QStringLiteral("New name"));
    EXPECT_EQ(spy.count(), 1);

    // Renaming back to the tag's value removes the stored override rather than storing "Tag".
    player().rename(NameField::title, track, QStringLiteral("Tag"));
    EXPECT_FALSE(stored().titles.contains(track.path()));
    EXPECT_EQ(player().name(NameField::title, track), QStringLiteral("Tag"));
}

TEST_F(Rename, AlbumRenameCoversTheWholeDisplayedAlbumUnlessIndividual)
{
    const QList<Track> tracks = album(QStringLiteral("Blue"), QStringLiteral("Miles"), 10);
    player().setLibrary(tracks + album(QStringLiteral("Other"), QStringLiteral("Miles"), 2));

    // One track stands for its displayed album, so all 10 tracks of "Blue" get an entry; the
    // "Other" album by the same artist is left alone.
    player().rename(NameField::album, tracks.first(), QStringLiteral("Kind of Blue"));
    EXPECT_EQ(stored().trackAlbums->size(), 10);

    // With the last argument true, only the given track changes and its album mates keep "Kind of
    // Blue".
    player().rename(NameField::album, {tracks.first()}, QStringLiteral("Single"), true);
    EXPECT_EQ(stored().trackAlbums->value(tracks.first().path()), QStringLiteral("Single"));
    EXPECT_EQ(stored().trackAlbums->value(tracks.last().path()), QStringLiteral("Kind of Blue"));
}

TEST_F(Rename, RenamingBackToOneTagAlbumKeepsTheOthersOverrides)
{
    // Two tag albums shown as one after the first is renamed to the second's name.
    const QList<Track> first = album(QStringLiteral("A"), QStringLiteral("X"), 2);
    const QList<Track> second = album(QStringLiteral("B"), QStringLiteral("X"), 2);
    player().setLibrary(first + second);
    // After this, both tag albums show as "B" by X, one displayed album of four tracks.
    player().rename(NameField::album, first.first(), QStringLiteral("B"));
    ASSERT_EQ(player().albums().size(), 1);

    // The rename covers all four tracks. The first album's tracks now match their tag "A", so
    // their overrides are removed, while the second album's tracks store "A".
    player().rename(NameField::album, second.first(), QStringLiteral("A"));
    const auto trackAlbums = *stored().trackAlbums;
    EXPECT_FALSE(trackAlbums.contains(first.at(0).path()));
    EXPECT_FALSE(trackAlbums.contains(first.at(1).path()));
    EXPECT_EQ(trackAlbums.value(second.at(0).path()), QStringLiteral("A"));
    EXPECT_EQ(trackAlbums.value(second.at(1).path()), QStringLiteral("A"));
}

TEST_F(Rename, ArtistRenameMovesOneTrackToItsOwnAlbum)
{
    const QList<Track> tracks = album(QStringLiteral("Blue"), QStringLiteral("Miles"), 3);
    player().setLibrary(tracks);
    // Only tracks.at(1) changes artist. Albums group by artist and name, so it splits off and the
    // two albums are "Blue" by Miles with two tracks and "Blue" by Coltrane with one.
    player().rename(NameField::artist, tracks.at(1), QStringLiteral("Coltrane"));
    EXPECT_EQ(player().name(NameField::artist, tracks.at(0)), QStringLiteral("Miles"));
    EXPECT_EQ(player().albums().size(), 2);
}

TEST_F(Rename, FirstAlbumRenameStoresTrackAlbumsEvenWhenEmpty)
{
    const Track track = makeTrack(QStringLiteral("/m/a.mp3"), QStringLiteral("T"), QStringLiteral("X"),
                                  QStringLiteral("Same"));
    player().setLibrary({track});
    // The new name equals the tag, so no per-track entry is kept, yet the trackAlbums table is
    // still created and stored empty.
    player().rename(NameField::album, track, QStringLiteral("Same"));
    ASSERT_TRUE(stored().trackAlbums);
    EXPECT_TRUE(stored().trackAlbums->isEmpty());
}
