// Albums as the tags describe them: grouped by album artist, in disc and
// track order; and queries of several words.
#include "librarytestsupport.h"

#include "model/albumorder.h"

#include <random>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Builds a track the way makeTrack does but with album facts attached, so a test can set disc,
// number, album artist or the compilation flag.
Track numbered(const QString& path, const QString& title, const QString& artist, const QString& album,
               AlbumFacts facts)
{
    return Track(QUrl::fromLocalFile(path), title, artist, album, 60, nullptr, std::move(facts));
}

// Either value may be std::nullopt, which lets one album mix numbered and unnumbered tracks; the
// other facts keep their defaults.
AlbumFacts onDisc(std::optional<int> disc, std::optional<int> number)
{
    AlbumFacts facts;
    facts.disc = disc;
    facts.number = number;
    return facts;
}

// Only the album artist is set; disc, number and the compilation flag keep their defaults.
AlbumFacts byAlbumArtist(const QString& albumArtist)
{
    AlbumFacts facts;
    facts.albumArtist = albumArtist;
    return facts;
}

// Reads the tag titles straight from the tracks rather than the displayed names, so the result
// shows the order the album holds them in.
QStringList titlesOf(const QList<Track>& tracks)
{
    QStringList titles;
    for (const Track& track : tracks)
        titles.append(track.title());
    return titles;
}

} // namespace

using AlbumListing = PlayerFixture;

// Twelve tracks, three discs of four, get titles that start with 5 - number, so title order runs
// backwards within each disc: disc 1 track 1 is "4 d1t1" and track 4 is "1 d1t4".
TEST_F(AlbumListing, AThreeDiscAlbumPlaysDiscByDiscWhateverTheFileOrder)
{
    QList<Track> library;
    QStringList expected;
    for (int disc = 1; disc <= 3; ++disc) {
        for (int number = 1; number <= 4; ++number) {
            // For disc 2, track 3 this gives "d2t3" and the full title "2 d2t3".
            const QString title = QStringLiteral("d%1t%2").arg(disc).arg(number);
            // Titles that sort against the album order.
            library.append(numbered(QStringLiteral("/m/%1").arg(title), QStringLiteral("%1 %2").arg(5 - number).arg(title),
                                    QStringLiteral("Ann"), QStringLiteral("Box"), onDisc(disc, number)));
            // expected is filled in the loop order, disc by disc and then track by track, which is
            // the order the album must show.
            expected.append(library.last().title());
        }
    }
    // The fixed seed makes the shuffle the same on every run, so a failure can be repeated, while
    // the input still reaches setLibrary out of album order.
    std::mt19937 random(7);
    std::shuffle(library.begin(), library.end(), random);
    player().setLibrary(library);
    // All twelve tracks share artist Ann and album Box, so they must form a single album.
    ASSERT_EQ(player().albums().size(), 1);
    EXPECT_EQ(titlesOf(player().albums().first().tracks), expected);
    // Discs 1 to 3 appear, so the album counts as having several discs.
    EXPECT_TRUE(hasSeveralDiscs(player().albums().first().tracks));
    // The track list keeps the user's key.
    EXPECT_EQ(titles().first(), QStringLiteral("1 d1t4"));

    // A search keeps the album order among the matches.
    player().setQuery(QStringLiteral("t2"));
    // Only d1t2, d2t2 and d3t2 contain "t2"; each has number 2 and so the prefix 3, and they must
    // come out disc by disc.
    EXPECT_EQ(titlesOf(player().albums().first().tracks),
              (QStringList{QStringLiteral("3 d1t2"), QStringLiteral("3 d2t2"), QStringLiteral("3 d3t2")}));
}

TEST_F(AlbumListing, UnnumberedTracksFollowInTrackOrder)
{
    const QString artist = QStringLiteral("Ann");
    const QString album = QStringLiteral("Mixed");
    // /m/1 and /m/5 get empty facts, /m/2 a number without a disc, /m/3 a disc without a number,
    // and /m/4 both.
    player().setLibrary({
        numbered(QStringLiteral("/m/1"), QStringLiteral("Zebra"), artist, album, {}),
        numbered(QStringLiteral("/m/2"), QStringLiteral("Two"), artist, album, onDisc(std::nullopt, 2)),
        numbered(QStringLiteral("/m/3"), QStringLiteral("Apple"), artist, album, onDisc(1, std::nullopt)),
        numbered(QStringLiteral("/m/4"), QStringLiteral("One"), artist, album, onDisc(1, 1)),
        numbered(QStringLiteral("/m/5"), QStringLiteral("Mango"), artist, album, {}),
    });
    ASSERT_EQ(player().albums().size(), 1);
    // Numbered tracks by number (no disc counts as disc 1); the rest by title.
    EXPECT_EQ(titlesOf(player().albums().first().tracks),
              (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Apple"),
                           QStringLiteral("Mango"), QStringLiteral("Zebra")}));
    // Only disc 1 or no disc appears here, so the album does not count as having several discs.
    EXPECT_FALSE(hasSeveralDiscs(player().albums().first().tracks));
}

TEST_F(AlbumListing, CompilationsAreOneAlbumPerAlbumArtist)
{
    QList<Track> library;
    // Fourteen tracks, each by its own artist, share the album Hits and the album artist Radio
    // One, so they must form one album rather than fourteen.
    for (int i = 0; i < 14; ++i)
        library.append(numbered(QStringLiteral("/m/hits/%1").arg(i), QStringLiteral("Song %1").arg(i),
                                QStringLiteral("Artist %1").arg(i), QStringLiteral("Hits"),
                                byAlbumArtist(QStringLiteral("Radio One"))));
    // The same album name by another album artist, and a compilation flag
    // without an album artist.
    library.append(numbered(QStringLiteral("/m/other"), QStringLiteral("Other"), QStringLiteral("Bea"),
                            QStringLiteral("Hits"), byAlbumArtist(QStringLiteral("Bea"))));
    // The compilation flag is set with no album artist; the two Summer tracks are expected under
    // Various Artists.
    AlbumFacts flagged;
    flagged.compilation = true;
    library.append(numbered(QStringLiteral("/m/va1"), QStringLiteral("V1"), QStringLiteral("Cy"),
                            QStringLiteral("Summer"), flagged));
    library.append(numbered(QStringLiteral("/m/va2"), QStringLiteral("V2"), QStringLiteral("Di"),
                            QStringLiteral("Summer"), flagged));
    player().setLibrary(library);

    // Builds "artist / name / count" in the default album order, which is by name and then by
    // artist, so Bea's Hits comes before Radio One's Hits and Summer comes last.
    QStringList albums;
    for (const Album& album : player().albums())
        albums.append(album.id.artist() + QStringLiteral(" / ") + album.id.name() + QStringLiteral(" / ")
                      + QString::number(album.tracks.size()));
    EXPECT_EQ(albums, (QStringList{QStringLiteral("Bea / Hits / 1"), QStringLiteral("Radio One / Hits / 14"),
                                   QStringLiteral("Various Artists / Summer / 2")}));
    // Rows keep each track's own artist.
    EXPECT_EQ(player().name(NameField::artist, library.at(3)), QStringLiteral("Artist 3"));

    // Sorting albums by artist uses the album artist.
    player().setAlbumSort(AlbumSort::artist);
    // With artist sort, Bea comes first and Various Artists last of the three albums.
    EXPECT_EQ(player().albums().at(0).id.artist(), QStringLiteral("Bea"));
    EXPECT_EQ(player().albums().at(2).id.artist(), QStringLiteral("Various Artists"));

    // The user's artist wins: one renamed track leaves, the rest stay.
    player().rename(NameField::artist, library.at(5), QStringLiteral("Zed"));
    QStringList after;
    for (const Album& album : player().albums())
        after.append(album.id.artist() + QStringLiteral(" / ") + QString::number(album.tracks.size()));
    EXPECT_EQ(after, (QStringList{QStringLiteral("Bea / 1"), QStringLiteral("Radio One / 13"),
                                  QStringLiteral("Various Artists / 2"), QStringLiteral("Zed / 1")}));
}

// makeTrack attaches no facts, so both the displayed album and the track's own albumID are built
// from the track artist and the album.
TEST_F(AlbumListing, TracksWithoutFactsGroupByTheirArtistAsBefore)
{
    const Track plain = makeTrack(QStringLiteral("/m/1"), QStringLiteral("One"), QStringLiteral("Ann"),
                                  QStringLiteral("Blue"));
    player().setLibrary({plain});
    EXPECT_EQ(player().displayAlbumID(plain), AlbumID(QStringLiteral("Ann"), QStringLiteral("Blue")));
    EXPECT_EQ(plain.albumID(), AlbumID(QStringLiteral("Ann"), QStringLiteral("Blue")));
}

TEST_F(AlbumListing, QueriesMatchWordsInAnyOrderAcrossFields)
{
    // The fourth track matches "sextet" only through its album artist, which shows that the album
    // artist is one of the searched fields.
    player().setLibrary({
        makeTrack(QStringLiteral("/m/1"), QStringLiteral("So What"), QStringLiteral("Miles Davis"),
                  QStringLiteral("Kind of Blue")),
        makeTrack(QStringLiteral("/m/2"), QStringLiteral("Blue Train"), QStringLiteral("John Coltrane"),
                  QStringLiteral("Blue Train")),
        makeTrack(QStringLiteral("/m/3"), QStringLiteral("Éclair de lune"), QStringLiteral("Zoë Ménard"),
                  QStringLiteral("Nocturnes")),
        numbered(QStringLiteral("/m/4"), QStringLiteral("Milestones"), QStringLiteral("Red Garland"),
                 QStringLiteral("Live"), byAlbumArtist(QStringLiteral("The Sextet"))),
    });
    // Expected titles are in the default title order, so "miles" lists Milestones (title) before
    // So What (artist Miles Davis). "zoe eclair" and "ménard LUNE" show that accents and case are
    // ignored in either direction.
    const struct {
        const char* query;
        QStringList titles;
    } cases[] = {
        {"miles", {QStringLiteral("Milestones"), QStringLiteral("So What")}},
        {"miles blue", {QStringLiteral("So What")}},
        {"blue miles", {QStringLiteral("So What")}},
        {"  BLUE\tmiles  ", {QStringLiteral("So What")}},
        {"blue train", {QStringLiteral("Blue Train")}},
        {"train coltrane", {QStringLiteral("Blue Train")}},
        {"zoe eclair", {QStringLiteral("Éclair de lune")}},
        {"ménard LUNE", {QStringLiteral("Éclair de lune")}},
        {"sextet live", {QStringLiteral("Milestones")}},
        {"sextet", {QStringLiteral("Milestones")}},
        // Every word must be found, within one field each.
        {"miles train", {}},
        {"blue x", {}},
        {"davis kind", {QStringLiteral("So What")}},
        {"daviskind", {}},
        // One word keeps its white space.
        {"blue ", {QStringLiteral("Blue Train")}},
    };
    // Each case sets its own query on the same library; streaming c.query labels a failing case.
    for (const auto& c : cases) {
        player().setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(titles(), c.titles) << c.query;
    }
}

TEST_F(AlbumListing, TypingOnStartsFromTheLastMatchesOnlyWhereThatIsRight)
{
    // The second track has no album given, so it takes the default unknownAlbum.
    player().setLibrary({
        makeTrack(QStringLiteral("/m/1"), QStringLiteral("Blue"), QStringLiteral("Ann"), QStringLiteral("Night")),
        makeTrack(QStringLiteral("/m/2"), QStringLiteral("Blue Night"), QStringLiteral("Bo")),
    });
    // "blue " needs the space after the word; "blue n" does not.
    const char* typed[] = {"b", "blue", "blue ", "blue n", "blue ni", "blue night", "blue nights"};
    // "blue " matches only the title "Blue Night", since no field of the first track contains
    // "blue ". "blue n" is two words, and the first track matches them through its title and its
    // album "Night", so the count rises back to 2. A search that only narrowed the last matches
    // would miss this.
    const qsizetype counts[] = {2, 2, 1, 2, 2, 2, 0};
    // Each step feeds the next typed prefix, as when a user types, and streaming typed[i] labels a
    // failing step.
    for (size_t i = 0; i < std::size(typed); ++i) {
        player().setQuery(QString::fromUtf8(typed[i]));
        EXPECT_EQ(player().tracks().size(), counts[i]) << typed[i];
    }
}
