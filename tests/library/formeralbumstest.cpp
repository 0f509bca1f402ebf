/*
 * Checks the functions that relate a track's identity under its own artist to its identity under
 * the album artist, and that carry album names given by the user across to the new identity.
 * onCompilation builds each track with either an album artist or, when none is given, the
 * compilation flag, so it lands under variousArtists. formerTagAlbums lists one move per distinct
 * old identity; namesWithFormerAlbums copies names along those moves; formerDisplayedAlbums gives
 * the moves as displayed, after names are applied.
 */
#include "librarytestsupport.h"

#include "library/formeralbums.h"

using namespace lyrio;

namespace {

// A missing album artist turns on the compilation flag, so such a track groups under
// variousArtists.
Track onCompilation(const QString& path, const QString& artist, const QString& album,
                    std::optional<QString> albumArtist)
{
    AlbumFacts facts;
    facts.albumArtist = std::move(albumArtist);
    facts.compilation = !facts.albumArtist;
    return Track(QUrl::fromLocalFile(path), QStringLiteral("T"), artist, album, 60, nullptr, std::move(facts));
}

const QString hits = QStringLiteral("Hits");
const QString radio = QStringLiteral("Radio One");

} // namespace

// Ann appears twice on Hits but yields one move. /m/5's album artist equals its own artist, so its
// identity does not change and it yields none.
TEST(FormerAlbums, OneMovePerFormerIdentityOfTracksWhoseAlbumArtistDiffers)
{
    const QList<Track> library{
        onCompilation(QStringLiteral("/m/1"), QStringLiteral("Ann"), hits, radio),
        onCompilation(QStringLiteral("/m/2"), QStringLiteral("Bob"), hits, radio),
        onCompilation(QStringLiteral("/m/3"), QStringLiteral("Ann"), hits, radio),
        onCompilation(QStringLiteral("/m/4"), QStringLiteral("Cy"), QStringLiteral("Summer"), std::nullopt),
        onCompilation(QStringLiteral("/m/5"), QStringLiteral("Di"), QStringLiteral("Solo"), QStringLiteral("Di")),
    };
    EXPECT_EQ(formerTagAlbums(library),
              (QList<AlbumMove>{{AlbumID(QStringLiteral("Ann"), hits), AlbumID(radio, hits)},
                                {AlbumID(QStringLiteral("Bob"), hits), AlbumID(radio, hits)},
                                {AlbumID(QStringLiteral("Cy"), QStringLiteral("Summer")),
                                 AlbumID(variousArtists, QStringLiteral("Summer"))}}));
}

TEST(FormerAlbums, AlbumNamesAreCopiedNeverReplacedOrRemoved)
{
    const QList<Track> library{
        onCompilation(QStringLiteral("/m/1"), QStringLiteral("Ann"), hits, radio),
        onCompilation(QStringLiteral("/m/2"), QStringLiteral("Bob"), hits, radio),
        onCompilation(QStringLiteral("/m/3"), QStringLiteral("Cy"), QStringLiteral("Summer"), std::nullopt),
    };
    // Bob's Hits and Cy's Summer have names under their old identities; Various Artists' Summer
    // already has one under the new identity.
    Names names;
    names.albums.insert(AlbumID(QStringLiteral("Bob"), hits), QStringLiteral("Greatest Hits"));
    names.albums.insert(AlbumID(QStringLiteral("Cy"), QStringLiteral("Summer")), QStringLiteral("Summer '99"));
    names.albums.insert(AlbumID(variousArtists, QStringLiteral("Summer")), QStringLiteral("Already named"));
    // Bob's name is copied to Radio One's Hits, giving four entries. Cy's name is not carried,
    // because the new identity's own name is kept, and no old entry is removed.
    const std::optional<Names> carried = namesWithFormerAlbums(names, library);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->albums.size(), 4);
    EXPECT_EQ(carried->albums.value(AlbumID(radio, hits)), QStringLiteral("Greatest Hits"));
    EXPECT_EQ(carried->albums.value(AlbumID(QStringLiteral("Bob"), hits)), QStringLiteral("Greatest Hits"));
    EXPECT_EQ(carried->albums.value(AlbumID(variousArtists, QStringLiteral("Summer"))), QStringLiteral("Already named"));
    // Every track of the album now shows the name.
    for (const Track& track : library.mid(0, 2))
        EXPECT_EQ(displayName(*carried, NameField::album, track), QStringLiteral("Greatest Hits"));
    // Once carried, nothing more changes.
    EXPECT_FALSE(namesWithFormerAlbums(*carried, library));

    // The displayed identities move from the shown artist to the album's.
    EXPECT_EQ(formerDisplayedAlbums(*carried, library).first(),
              (AlbumMove{AlbumID(QStringLiteral("Ann"), hits), AlbumID(radio, QStringLiteral("Greatest Hits"))}));
}

// The user's artist name, keyed by path, keeps the track's displayed album where it was, so no
// displayed move is reported.
TEST(FormerAlbums, ATrackWhoseArtistTheUserRenamedKeepsItsAlbum)
{
    const Track track = onCompilation(QStringLiteral("/m/1"), QStringLiteral("Ann"), hits, radio);
    Names names;
    names.artists.insert(track.path(), QStringLiteral("Annie"));
    EXPECT_TRUE(formerDisplayedAlbums(names, {track}).isEmpty());
}
