/*
 * Tests how album facts read from tag texts decide a track's album and its place in it. Numbers,
 * years and flags are parsed from text. The album artist, and with it the AlbumID, is taken from
 * the facts, or is variousArtists for an unnamed compilation, or else is the track's artist.
 * putInAlbumOrder sorts by disc and number, and trackNumberText shows the disc only when asked.
 */
#include "model/albumorder.h"

#include <gtest/gtest.h>

using namespace lyrio;

namespace {

// Builds a track on the album 'Album' whose path and title share the given name, so an order can
// be read from the titles.
Track withFacts(const QString& title, AlbumFacts facts, const QString& artist = QStringLiteral("Ann"))
{
    return Track(QUrl::fromLocalFile(QStringLiteral("/m/") + title), title, artist, QStringLiteral("Album"), 1,
                 nullptr, std::move(facts));
}

// Facts with only the disc and the track number set.
AlbumFacts numbers(std::optional<int> disc, std::optional<int> number)
{
    return AlbumFacts{std::nullopt, disc, number, std::nullopt, false};
}

} // namespace

TEST(AlbumFacts, NumbersYearsAndFlagsAreReadFromTheirTexts)
{
    // Each row is a text with its expected number, year and flag. The number is the leading digits
    // after trimming, so '07/12' gives 7; zero, a minus sign, a non-digit start and a value too
    // large for int give none. '59' is a number but not a year. The flag is set for each positive
    // number here and for 'TRUE'.
    const struct {
        const char* text;
        std::optional<int> number;
        std::optional<int> year;
        bool flag;
    } cases[] = {
        {"07/12", 7, std::nullopt, true},  {"2/3", 2, std::nullopt, true},  {" 5 ", 5, std::nullopt, true},
        {"0", std::nullopt, std::nullopt, false}, {"0/12", std::nullopt, std::nullopt, false},
        {"A7", std::nullopt, std::nullopt, false}, {"", std::nullopt, std::nullopt, false},
        {"1959", 1959, 1959, true}, {"1959-08-17", 1959, 1959, true}, {"59", 59, std::nullopt, true},
        {"TRUE", std::nullopt, std::nullopt, true}, {"99999999999", std::nullopt, std::nullopt, false},
        {"-3", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(leadingNumber(text), c.number) << c.text;
        EXPECT_EQ(leadingYear(text), c.year) << c.text;
        EXPECT_EQ(flagIsSet(text), c.flag) << c.text;
    }
}

TEST(AlbumFacts, TheAlbumArtistNamesTheAlbum)
{
    const Track plain = withFacts(QStringLiteral("a"), {});
    // Without album facts, the album artist is the track's own artist.
    EXPECT_EQ(plain.albumArtist(), QStringLiteral("Ann"));
    EXPECT_EQ(plain.albumID(), AlbumID(QStringLiteral("Ann"), QStringLiteral("Album")));
    AlbumFacts compilation;
    compilation.compilation = true;
    // A compilation without a named album artist goes under variousArtists.
    EXPECT_EQ(withFacts(QStringLiteral("b"), compilation).albumArtist(), variousArtists);
    // A named album artist takes precedence and forms the AlbumID.
    compilation.albumArtist = QStringLiteral("Radio One");
    const Track named = withFacts(QStringLiteral("c"), compilation);
    EXPECT_EQ(named.albumID(), AlbumID(QStringLiteral("Radio One"), QStringLiteral("Album")));
    // A copy elsewhere keeps its facts.
    EXPECT_EQ(named.relocated(QUrl::fromLocalFile(QStringLiteral("/x/c"))).facts(), named.facts());
}

TEST(AlbumOrder, DiscThenNumberThenTheUnnumberedAsTheyCame)
{
    QList<Track> tracks{
        withFacts(QStringLiteral("u1"), {}),
        withFacts(QStringLiteral("d2t1"), numbers(2, 1)),
        withFacts(QStringLiteral("u2"), numbers(3, std::nullopt)),
        withFacts(QStringLiteral("t2"), numbers(std::nullopt, 2)),
        withFacts(QStringLiteral("d1t1"), numbers(1, 1)),
        withFacts(QStringLiteral("d1t10"), numbers(1, 10)),
    };
    // Numbers compare as numbers, so 10 follows 2. t2, which has no disc, lands between 1/1 and
    // 1/10 as if on disc 1. Tracks without a number go last in the order given, even one with a
    // disc set.
    putInAlbumOrder(tracks);
    QStringList titles;
    for (const Track& track : tracks)
        titles.append(track.title());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("d1t1"), QStringLiteral("t2"), QStringLiteral("d1t10"),
                                   QStringLiteral("d2t1"), QStringLiteral("u1"), QStringLiteral("u2")}));
}

TEST(AlbumOrder, NumbersShowTheDiscOnlyOnAlbumsOfSeveral)
{
    const Track third = withFacts(QStringLiteral("a"), numbers(1, 3));
    const Track second = withFacts(QStringLiteral("b"), numbers(2, 3));
    const Track noDisc = withFacts(QStringLiteral("c"), numbers(std::nullopt, 4));
    const Track none = withFacts(QStringLiteral("d"), numbers(2, std::nullopt));
    // A lone disc 2 already counts as several discs; disc 1 with a track that has no disc does
    // not.
    EXPECT_FALSE(hasSeveralDiscs({third, noDisc}));
    EXPECT_TRUE(hasSeveralDiscs({third, second}));
    EXPECT_TRUE(hasSeveralDiscs({second}));
    // The disc prefix appears only when the caller passes true and the track has a disc. The
    // compact style joins disc and number with '·', and a missing number gives an empty text.
    EXPECT_EQ(trackNumberText(third, false), QStringLiteral("3"));
    EXPECT_EQ(trackNumberText(second, true), QStringLiteral("disc 2 · 3"));
    EXPECT_EQ(trackNumberText(second, true, NumberStyle::compact), QStringLiteral("2·3"));
    EXPECT_EQ(trackNumberText(second, false, NumberStyle::compact), QStringLiteral("3"));
    EXPECT_EQ(trackNumberText(noDisc, true), QStringLiteral("4"));
    EXPECT_EQ(trackNumberText(none, true), QString());
}
