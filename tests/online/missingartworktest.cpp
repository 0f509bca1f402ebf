/*
 * Tests the missing-artwork feature against a local HTTP server that answers the release search
 * and cover requests. It covers which albums count as missing artwork and in what order, the exact
 * summary and progress texts, a full batch with its counts, a refused connection, cancelling, and
 * the per-album action. The fixture's release route answers each search from the covers list and
 * adds the matching cover route as it goes, so a test only names the albums that should be found.
 */
#include "online/missingartwork.h"
#include "library/player.h"
#include "model/textorder.h"
#include "online/artworklibrary.h"
#include "online/missingartworkplan.h"
#include "onlinetestsupport.h"
#include "testenvironment.h"
#include "waitfor.h"

#include <QSignalSpy>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace lyrio::test {
namespace {

// Each track's title is its file name; passing art gives the track its own picture.
Track makeTrack(const QString& file, const QString& artist, const QString& album, ArtworkRef art = nullptr)
{
    return Track(QUrl::fromLocalFile(QStringLiteral("/music/") + file), file, artist, album, 60, std::move(art));
}

// The album name a search asks for.
QString searchedAlbum(const HttpRequest& request)
{
    const QString query
        = QUrlQuery(QString::fromLatin1(request.query())).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    // Takes the text between the first double quote and the next quote followed by AND; for
    // x:"Blue" AND y:"z" that is Blue. With no quote, indexOf gives -1, so start is 0.
    const qsizetype start = query.indexOf(QLatin1Char('"')) + 1;
    return query.mid(start, query.indexOf(QStringLiteral("\" AND"), start) - start);
}

QByteArray releaseJson(const QString& id, const QString& title)
{
    // Values are pasted in without JSON escaping, so the titles used here contain no quotes or
    // backslashes.
    return R"({"id":")" + id.toUtf8() + R"(","title":")" + title.toUtf8() + R"("})";
}

class MissingArtworkTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        SettingsStore::setStandard(&standard);
        player.emplace(QUrl::fromLocalFile(QStringLiteral("/managed")), defaults);
        // The counter gives each test its own artwork folder, so covers saved by one test are not
        // seen by the next.
        artwork.emplace(home() + QStringLiteral("/missing-artwork-") + QString::number(++counter));
        artwork->setCatalog(&catalog);
        downloads.emplace(*player, *artwork);
        // Albums named in `covers` have one release with a cover; others none.
        server.route("/ws/2/release", [this](const HttpRequest& request) {
            const QString album = searchedAlbum(request);
            const qsizetype index = covers.indexOf(album);
            if (index < 0)
                return HttpResponse::json(R"({"releases":[]})");
            // The release id ends in the album's position in covers, padded to two digits: index 2
            // gives an id ending in 02, so each album gets its own cover path.
            const QString id
                = QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(index, 2, 10, QLatin1Char('0'));
            // Each found album gets a 40x40 PNG cover at its release's cover path.
            server.route(coverPath(id), HttpResponse::withStatus(200, encodedImage({ 40, 40 }, "png")));
            return HttpResponse::json("{\"releases\":[" + releaseJson(id, album) + "]}");
        });
    }

    void TearDown() override
    {
        // The downloader was built from the player and the artwork library, so it goes before the
        // player.
        downloads.reset();
        player.reset();
        SettingsStore::setStandard(nullptr);
    }

    QString runBatch()
    {
        // Clearing the alert first means the returned text can only come from this batch; an empty
        // string means the batch set none.
        player->setAlert(std::nullopt);
        downloads->downloadMissingArtwork();
        EXPECT_TRUE(waitFor([&] { return !downloads->running(); }));
        return player->alert().value_or(QString());
    }

    static inline int counter = 0;
    MemorySettingsStore standard;
    MemorySettingsStore defaults;
    std::optional<Player> player;
    std::optional<ArtworkLibrary> artwork;
    std::optional<MissingArtwork> downloads;
    QStringList covers;
};

TEST_F(MissingArtworkTest, TakesKnownAlbumsWithoutAnyArtworkInNameOrder)
{
    const Track renamed = makeTrack(QStringLiteral("r.mp3"), QStringLiteral("D"), QStringLiteral("Old"));
    player->setLibrary({
        makeTrack(QStringLiteral("10a.mp3"), QStringLiteral("A"), QStringLiteral("Album 10")),
        makeTrack(QStringLiteral("2a.mp3"), QStringLiteral("A"), QStringLiteral("album 2")),
        makeTrack(QStringLiteral("2b.mp3"), QStringLiteral("A"), QStringLiteral("album 2")),
        makeTrack(QStringLiteral("u1.mp3"), QStringLiteral("B"), unknownAlbum),
        makeTrack(QStringLiteral("u2.mp3"), unknownArtist, QStringLiteral("Songs")),
        makeTrack(QStringLiteral("u3.mp3"), QStringLiteral("B"), QString()),
        makeTrack(QStringLiteral("m1.mp3"), QStringLiteral("C"), QStringLiteral("Mixed")),
        makeTrack(QStringLiteral("m2.mp3"), QStringLiteral("C"), QStringLiteral("Mixed"), makeArtwork("embedded")),
        makeTrack(QStringLiteral("c.mp3"), QStringLiteral("C"), QStringLiteral("Custom")),
        renamed,
        makeTrack(QStringLiteral("b.mp3"), QStringLiteral("E"), QStringLiteral("Bravo")),
    });
    player->rename(NameField::album, renamed, QStringLiteral("New"));
    waitForTask(artwork->apply(QUrl::fromLocalFile(fixture(QStringLiteral("cover.png"))),
        ArtworkTarget::album(AlbumID(QStringLiteral("C"), QStringLiteral("Custom")))));
    waitForTask(artwork->apply(QUrl::fromLocalFile(fixture(QStringLiteral("cover.png"))),
        ArtworkTarget::album(AlbumID(QStringLiteral("D"), QStringLiteral("Old")))));

    const QList<AlbumID> albums = albumsMissingArtwork(player->library(), player->names(), *artwork,
        standardCollator(QLocale(QLocale::English, QLocale::UnitedStates)));
    QStringList names;
    for (const AlbumID& id : albums)
        names.append(id.artist() + QLatin1Char('/') + id.name());
    // Left out are the albums where either name is unknown or empty, C/Mixed because one track has
    // embedded art, and C/Custom and D/Old for their applied covers. The two album 2 tracks give
    // one entry, and the collator puts album 2 before Album 10.
    EXPECT_EQ(
        names, (QStringList { QStringLiteral("A/album 2"), QStringLiteral("A/Album 10"), QStringLiteral("E/Bravo") }));
}

TEST(MissingArtworkTexts, SummaryIsWrittenExactly)
{
    const struct {
        bool cancelled;
        ArtworkDownloadCounts counts;
        const char* text;
    } cases[] = {
        { false, { 3, 0, 0 }, "Downloaded artwork for 3 albums." },
        { false, { 1, 0, 0 }, "Downloaded artwork for 1 albums." },
        { false, { 0, 0, 1 }, "Downloaded artwork for 0 albums. Lookup failed for 1." },
        { true, { 0, 0, 0 }, "Download cancelled. Downloaded artwork for 0 albums." },
        { true, { 2, 1, 0 }, "Download cancelled. Downloaded artwork for 2 albums. No cover found for 1." },
        { false, { 1, 2, 3 }, "Downloaded artwork for 1 albums. No cover found for 2. Lookup failed for 3." },
    };
    // A count of 1 still reads albums; the no-cover and failed parts appear only when above zero,
    // and cancelling adds a leading sentence.
    for (const auto& c : cases)
        EXPECT_EQ(artworkDownloadSummary(c.cancelled, c.counts), QString::fromUtf8(c.text));
    EXPECT_EQ(preparingArtworkCheckText(10), QStringLiteral("Preparing to check 10 albums…"));
    EXPECT_EQ(checkingAlbumText(4, 10, QStringLiteral("Blue")), QStringLiteral("Checking 4 of 10: Blue"));
}

TEST_F(MissingArtworkTest, BatchStoresCoversAndReportsProgress)
{
    player->setLibrary({ makeTrack(QStringLiteral("1.mp3"), QStringLiteral("A"), QStringLiteral("One")),
        makeTrack(QStringLiteral("2.mp3"), QStringLiteral("A"), QStringLiteral("Two")),
        makeTrack(QStringLiteral("3.mp3"), QStringLiteral("B"), QStringLiteral("Three")) });
    covers = QStringList { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") };
    QStringList progress;
    // Collects every progress text in the order sent, so the whole sequence is checked and not
    // just the last one.
    QObject::connect(&*downloads, &MissingArtwork::progressChanged, [&] { progress.append(downloads->progress()); });
    QSignalSpy running(&*downloads, &MissingArtwork::runningChanged);

    EXPECT_EQ(runBatch(), QStringLiteral("Downloaded artwork for 3 albums."));
    // After one preparing text the albums are checked in name order, One, Three, Two, not in
    // library order.
    EXPECT_EQ(progress,
        (QStringList { QStringLiteral("Preparing to check 3 albums…"), QStringLiteral("Checking 1 of 3: One"),
            QStringLiteral("Checking 2 of 3: Three"), QStringLiteral("Checking 3 of 3: Two") }));
    // Two changes: running turns on, then off.
    EXPECT_EQ(running.count(), 2);
    EXPECT_EQ(artwork->images().size(), 3);

    // Nothing is missing any more.
    EXPECT_EQ(runBatch(), QStringLiteral("No albums with known artist and album names are missing artwork."));
    // With nothing to check, the batch reports at once without changing running, so the count
    // stays at 2.
    EXPECT_EQ(running.count(), 2);
}

TEST_F(MissingArtworkTest, BatchCountsMissingCoversAndFailedLookups)
{
    player->setLibrary({ makeTrack(QStringLiteral("1.mp3"), QStringLiteral("A"), QStringLiteral("Found")),
        makeTrack(QStringLiteral("2.mp3"), QStringLiteral("A"), QStringLiteral("Missing")),
        makeTrack(QStringLiteral("3.mp3"), QStringLiteral("A"), QStringLiteral("Broken")) });
    // This route replaces the fixture's one and gives three outcomes: a release with a cover, no
    // releases, and a server error that counts as a failed lookup.
    server.route("/ws/2/release", [](const HttpRequest& request) {
        const QString album = searchedAlbum(request);
        if (album == QLatin1String("Found"))
            return HttpResponse::json("{\"releases\":[" + releaseJson(releaseA, album) + "]}");
        if (album == QLatin1String("Broken"))
            return HttpResponse::withStatus(500);
        return HttpResponse::json(R"({"releases":[]})");
    });
    server.route(coverPath(releaseA), HttpResponse::withStatus(200, encodedImage({ 40, 40 }, "png")));
    EXPECT_EQ(
        runBatch(), QStringLiteral("Downloaded artwork for 1 albums. No cover found for 1. Lookup failed for 1."));
}

TEST_F(MissingArtworkTest, BatchWithTheNetworkDown)
{
    // Pointing the search at an address where no server listens makes the connection fail, which
    // counts as a failed lookup, not as no cover found.
    settings.setText(CatalogSettings::musicBrainzKey(), QStringLiteral("http://127.0.0.1:1"));
    player->setLibrary({ makeTrack(QStringLiteral("1.mp3"), QStringLiteral("A"), QStringLiteral("One")) });
    EXPECT_EQ(runBatch(), QStringLiteral("Downloaded artwork for 0 albums. Lookup failed for 1."));
}

TEST_F(MissingArtworkTest, CancellingDuringTheFirstAlbum)
{
    player->setLibrary({ makeTrack(QStringLiteral("1.mp3"), QStringLiteral("A"), QStringLiteral("One")),
        makeTrack(QStringLiteral("2.mp3"), QStringLiteral("A"), QStringLiteral("Two")) });
    HttpResponse slow = HttpResponse::json(R"({"releases":[]})");
    // The 3 second delay keeps the first search pending while cancel is called; the 2000 limit
    // below is shorter, so the run has to end without waiting for the reply.
    slow.delay = 3s;
    server.route("/ws/2/release", slow);
    player->setAlert(std::nullopt);
    downloads->downloadMissingArtwork();
    ASSERT_TRUE(downloads->running());
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    downloads->cancel();
    ASSERT_TRUE(waitFor([&] { return !downloads->running(); }, 2000));
    EXPECT_EQ(player->alert(), QStringLiteral("Download cancelled. Downloaded artwork for 0 albums."));
    // Still one request, so the second album was never searched after cancelling.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(MissingArtworkTest, PerAlbumActionIsOfferedOnlyForKnownAlbumsWithoutArtwork)
{
    const Track plain = makeTrack(QStringLiteral("1.mp3"), QStringLiteral("A"), QStringLiteral("One"));
    player->setLibrary({ plain });
    // Offered only when both names are known and the track has no artwork; the tracks after this
    // one are not in the library.
    EXPECT_TRUE(downloads->offersDownload(plain));
    EXPECT_FALSE(downloads->offersDownload(makeTrack(QStringLiteral("2.mp3"), QStringLiteral("A"), unknownAlbum)));
    EXPECT_FALSE(downloads->offersDownload(makeTrack(QStringLiteral("3.mp3"), unknownArtist, QStringLiteral("One"))));
    EXPECT_FALSE(downloads->offersDownload(
        makeTrack(QStringLiteral("4.mp3"), QStringLiteral("A"), QStringLiteral("One"), makeArtwork("art"))));
}

TEST_F(MissingArtworkTest, PerAlbumActionSearchesWithTheDisplayedTitleAndReportsFailure)
{
    const Track track = makeTrack(QStringLiteral("1.mp3"), QStringLiteral("A"), QStringLiteral("One"));
    player->setLibrary({ track });
    // Only the title is renamed; the search has to use the shown title, while the album name One
    // still matches covers.
    player->rename(NameField::title, track, QStringLiteral("Shown Title"));
    covers = QStringList { QStringLiteral("One") };
    waitForTask(downloads->downloadArtwork(track));
    EXPECT_FALSE(player->alert());
    EXPECT_TRUE(artwork->custom(ArtworkTarget::album(player->displayAlbumID(track))));
    const QString query = QUrlQuery(QString::fromLatin1(server.requests().first().query()))
                              .queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    EXPECT_TRUE(query.endsWith(QStringLiteral(" AND recording:\"Shown Title\""))) << query.toStdString();

    const Track other = makeTrack(QStringLiteral("2.mp3"), QStringLiteral("B"), QStringLiteral("Nowhere"));
    // A track outside the library whose album is not in covers finds no release, and the failure
    // is reported through the player's alert.
    waitForTask(downloads->downloadArtwork(other));
    EXPECT_EQ(
        player->alert(), QStringLiteral("Couldn’t find artwork for Nowhere in MusicBrainz and the Cover Art Archive."));
}

} // namespace
} // namespace lyrio::test
