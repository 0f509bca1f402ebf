/*
 * Tests of the Player's track and album listings over makeTrack tracks, which carry no album
 * facts. They cover title and artist ordering with their tie-breaks, matching queries against
 * display names, narrowing and widening searches, grouping by displayed album, and how an
 * album-sort change or a rename refreshes the lists. Every test runs through PlayerFixture, so
 * ordering follows en_US collation.
 */
#include "librarytestsupport.h"

using namespace lyrio;
using namespace lyrio::test;

using Listing = PlayerFixture;

// A query set with no library loaded must still leave both lists empty.
TEST_F(Listing, EmptyLibraryListsNothing)
{
    player().setQuery(QStringLiteral("x"));
    EXPECT_TRUE(player().tracks().isEmpty());
    EXPECT_TRUE(player().albums().isEmpty());
}

// Numeric order puts "Track 2" before "Track 10", and case is ignored, so "Apple" (/m/3) and
// "apple" (/m/5) tie and are ordered by path.
TEST_F(Listing, TitleOrderIsNumericAndIgnoresCase)
{
    player().setLibrary({makeTrack(QStringLiteral("/m/1"), QStringLiteral("Track 10")),
                         makeTrack(QStringLiteral("/m/2"), QStringLiteral("banana")),
                         makeTrack(QStringLiteral("/m/3"), QStringLiteral("Apple")),
                         makeTrack(QStringLiteral("/m/4"), QStringLiteral("Track 2")),
                         makeTrack(QStringLiteral("/m/5"), QStringLiteral("apple"))});
    // Equal titles fall back to the path.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Apple"), QStringLiteral("apple"), QStringLiteral("banana"),
                                     QStringLiteral("Track 2"), QStringLiteral("Track 10")}));
}

// Under Ann, the three "Same" tracks lead by title; the two with album B are split by path (/m/2
// before /m/3), and album Z follows. Zed comes after them, and Bob's track comes last.
TEST_F(Listing, ArtistOrderBreaksTiesByTitleThenAlbumThenPath)
{
    const QString a = QStringLiteral("Ann");
    player().setLibrary({makeTrack(QStringLiteral("/m/4"), QStringLiteral("Same"), a, QStringLiteral("Z")),
                         makeTrack(QStringLiteral("/m/3"), QStringLiteral("Same"), a, QStringLiteral("B")),
                         makeTrack(QStringLiteral("/m/1"), QStringLiteral("Zed"), a, QStringLiteral("A")),
                         makeTrack(QStringLiteral("/m/2"), QStringLiteral("Same"), a, QStringLiteral("B")),
                         makeTrack(QStringLiteral("/m/0"), QStringLiteral("Any"), QStringLiteral("Bob"))});
    player().setSort(TrackSort::artist);
    QStringList paths;
    for (const Track& track : player().tracks())
        paths.append(track.path());
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/m/2"), QStringLiteral("/m/3"), QStringLiteral("/m/4"),
                                  QStringLiteral("/m/1"), QStringLiteral("/m/0")}));
}

// "blue " finds nothing because "Kind of Blue" and "Blue" both end at the word. The empty query
// lists every track in title order.
TEST_F(Listing, QueryMatchesAnyDisplayNameWhole)
{
    player().setLibrary({makeTrack(QStringLiteral("/m/1"), QStringLiteral("So What"), QStringLiteral("Miles"),
                                   QStringLiteral("Kind of Blue")),
                         makeTrack(QStringLiteral("/m/2"), QStringLiteral("Pour que tu m'aimes"),
                                   QStringLiteral("Céline Dion")),
                         makeTrack(QStringLiteral("/m/3"), QStringLiteral("Blue"))});
    const struct {
        const char* query;
        QStringList titles;
    } cases[] = {
        {"BLUE", {QStringLiteral("Blue"), QStringLiteral("So What")}},
        {"celine", {QStringLiteral("Pour que tu m'aimes")}},
        {"blue ", {}},
        // Several words are matched one by one, across the fields.
        {"kind blue", {QStringLiteral("So What")}},
        {"", {QStringLiteral("Blue"), QStringLiteral("Pour que tu m'aimes"), QStringLiteral("So What")}},
    };
    for (const auto& c : cases) {
        player().setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(titles(), c.titles) << c.query;
    }
}

// "bc" is not an extension of "abc", so the search must look at the whole library again to bring
// back xbc.
TEST_F(Listing, NarrowingAndWideningQueriesStayCorrect)
{
    player().setLibrary({makeTrack(QStringLiteral("/m/1"), QStringLiteral("abc")),
                         makeTrack(QStringLiteral("/m/2"), QStringLiteral("abd")),
                         makeTrack(QStringLiteral("/m/3"), QStringLiteral("xbc"))});
    player().setQuery(QStringLiteral("ab"));
    EXPECT_EQ(titles().size(), 2);
    player().setQuery(QStringLiteral("abc"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("abc")});
    player().setQuery(QStringLiteral("bc"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("abc"), QStringLiteral("xbc")}));
}

// Albums sort by name first, so Apex leads. Adam's Blue holds Two and Three in title order, Three
// first.
TEST_F(Listing, AlbumsGroupMatchingTracksByDisplayedAlbum)
{
    const QString blue = QStringLiteral("Blue");
    player().setLibrary({makeTrack(QStringLiteral("/m/1"), QStringLiteral("One"), QStringLiteral("Zoe"), blue),
                         makeTrack(QStringLiteral("/m/2"), QStringLiteral("Two"), QStringLiteral("Adam"), blue),
                         makeTrack(QStringLiteral("/m/3"), QStringLiteral("Three"), QStringLiteral("Adam"), blue),
                         makeTrack(QStringLiteral("/m/4"), QStringLiteral("Four"), QStringLiteral("Adam"),
                                   QStringLiteral("Apex"))});
    const QList<Album>& albums = player().albums();
    ASSERT_EQ(albums.size(), 3);
    EXPECT_EQ(albums.at(0).id.name(), QStringLiteral("Apex"));
    // Same name, different artists: two albums, ordered by artist.
    EXPECT_EQ(albums.at(1).id.artist(), QStringLiteral("Adam"));
    EXPECT_EQ(albums.at(2).id.artist(), QStringLiteral("Zoe"));
    ASSERT_EQ(albums.at(1).tracks.size(), 2);
    EXPECT_EQ(albums.at(1).tracks.at(0).title(), QStringLiteral("Three"));

    // Only "Two" matches, leaving a single album with one track.
    player().setQuery(QStringLiteral("two"));
    ASSERT_EQ(player().albums().size(), 1);
    EXPECT_EQ(player().albums().first().tracks.size(), 1);
}

TEST_F(Listing, AlbumSortChangeKeepsTheTrackList)
{
    player().setLibrary({makeTrack(QStringLiteral("/m/1"), QStringLiteral("x"), QStringLiteral("B"),
                                   QStringLiteral("A")),
                         makeTrack(QStringLiteral("/m/2"), QStringLiteral("y"), QStringLiteral("A"),
                                   QStringLiteral("B"))});
    // The address of the track list is kept, so the test can show that an album-sort change leaves
    // the same list object in place.
    const TrackList* before = &player().tracks();
    const auto firstTrack = before->first().path();
    EXPECT_EQ(player().albums().first().id.name(), QStringLiteral("A"));
    player().setAlbumSort(AlbumSort::artist);
    // Under artist sort, artist A's album B moves ahead of artist B's album A.
    EXPECT_EQ(player().albums().first().id.name(), QStringLiteral("B"));
    EXPECT_EQ(&player().tracks(), before);
    EXPECT_EQ(player().tracks().first().path(), firstTrack);
}

TEST_F(Listing, RenameRegroupsAndResortsAtOnce)
{
    const Track a = makeTrack(QStringLiteral("/m/1"), QStringLiteral("Zulu"), QStringLiteral("X"), QStringLiteral("P"));
    const Track b = makeTrack(QStringLiteral("/m/2"), QStringLiteral("Mike"), QStringLiteral("X"), QStringLiteral("Q"));
    player().setLibrary({a, b});
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Mike"), QStringLiteral("Zulu")}));
    EXPECT_EQ(player().albums().size(), 2);
    // Renaming the title moves Zulu, now Alpha, ahead of Mike straight away. Renaming b's album to
    // P joins it with a under artist X.
    player().rename(NameField::title, a, QStringLiteral("Alpha"));
    player().rename(NameField::album, {b}, QStringLiteral("P"), true);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Mike")}));
    ASSERT_EQ(player().albums().size(), 1);
    EXPECT_EQ(player().albums().first().tracks.size(), 2);
}
