/*
 * Exercises the artwork library, which keeps custom cover images as PNG files named after a target
 * key in one folder and also keeps a map from key to image in memory. A target is either an album
 * or a track, and its key is a hash. Applied pictures are decoded, scaled down when large, and
 * stored on disk and in memory; removal deletes both. Artwork can also come from a file chosen
 * through an open panel, or from a cover downloaded through the fixture's catalog and test server.
 * Each test gets its own folder, so files left by one test never reach the next.
 */
#include "online/artworklibrary.h"
#include "onlinetestsupport.h"
#include "platform/openpanel.h"
#include "platform/standardfolders.h"
#include "testenvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace lyrio::test {
namespace {

// Album used as the target in most tests. The fake search answers give release titles that are
// matched against its name.
const AlbumID kindOfBlue(QStringLiteral("Miles Davis"), QStringLiteral("Kind of Blue"));

// Open panel that records every request it receives and returns a preset answer. The answer stays
// empty unless a test sets it, so choose can be tested without a dialog.
class FakeOpenPanel final : public OpenPanel {
public:
    QList<QUrl> run(const OpenPanelRequest& request) override
    {
        requests.append(request);
        return answer;
    }

    QList<QUrl> answer;
    QList<OpenPanelRequest> requests;
};

// Creates any missing parent folders, then writes the bytes. A file that cannot be opened is left
// unwritten, and the path is returned either way so that calls can be nested.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Returns empty bytes when the file cannot be opened, so a missing file compares unequal to any
// stored image that is not empty.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Track with a fixed title and a duration of 60 whose artist and album come from the given album
// id. It has no artwork unless one is passed.
Track makeTrack(const QString& path, const AlbumID& album, ArtworkRef art = nullptr)
{
    return Track(QUrl::fromLocalFile(path), QStringLiteral("Song"), album.artist(), album.name(), 60, std::move(art));
}

class ArtworkLibraryTest : public CatalogFixture {
protected:
    void SetUp() override
    {
        // The static counter gives each test a fresh folder, artwork-1, then artwork-2 and so on.
        // The library is rebuilt in place and linked to the fixture's catalog, which cover
        // downloads use.
        folder = home() + QStringLiteral("/artwork-") + QString::number(++counter);
        library.emplace(folder);
        library->setCatalog(&catalog);
    }

    QString picture(const QString& name, QSize size, const char* format = "jpeg")
    {
        // Writes an encoded picture of the given size and format under the pictures folder and
        // returns its path, ready to pass to apply.
        return writeFile(home() + QStringLiteral("/pictures/") + name, encodedImage(size, format));
    }

    // Reads back the stored artwork for a target as PNG and returns its pixel size, or an invalid
    // size when nothing is stored. Tests use this to check scaling.
    QSize storedSize(const ArtworkLibrary::Target& target) const
    {
        const ArtworkRef art = library->custom(target);
        return art ? QImage::fromData(art->bytes(), "png").size() : QSize();
    }

    static inline int counter = 0;
    QString folder;
    // Held in an optional so that SetUp can construct it once the folder for the test is known.
    std::optional<ArtworkLibrary> library;
};

TEST(ArtworkTargetTest, KeysAreHashesOfLengthPrefixedParts)
{
    // The key is the lowercase hex SHA-256 of a text that prefixes each part with its length and a
    // colon. For artist B and name A the parts 5:album, 1:B and 1:A are joined into one text.
    const QString albumKey = ArtworkTarget::album(AlbumID(QStringLiteral("B"), QStringLiteral("A"))).key();
    EXPECT_EQ(
        albumKey, QString::fromLatin1(QCryptographicHash::hash("5:album1:B1:A", QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(albumKey.size(), 64);
    EXPECT_EQ(albumKey, albumKey.toLower());

    const auto key = [](const char* artist, const char* name) {
        return ArtworkTarget::album(AlbumID(QString::fromUtf8(artist), QString::fromUtf8(name))).key();
    };
    // The length prefixes keep ab with c apart from a with bc, which plain concatenation would
    // merge.
    EXPECT_NE(key("ab", "c"), key("a", "bc"));
    EXPECT_NE(key("Artist One", "Greatest Hits"), key("Artist Two", "Greatest Hits"));
    // Track keys use the normalised path, so a path with .. segments that leads to the same file
    // gives the same key.
    EXPECT_EQ(ArtworkTarget::track(QUrl::fromLocalFile(QStringLiteral("/m/x/../a.mp3"))).key(),
        ArtworkTarget::track(QUrl::fromLocalFile(QStringLiteral("/m/a.mp3"))).key());
    // A track key and an album key built from the same text still differ, so the kind of target is
    // part of what is hashed.
    EXPECT_NE(ArtworkTarget::track(QUrl::fromLocalFile(QStringLiteral("/m/a.mp3"))).key(),
        ArtworkTarget::album(AlbumID(QStringLiteral("/m/a.mp3"), QString())).key());
}

TEST_F(ArtworkLibraryTest, LoadsOnlyReadablePngFilesOfTheFolder)
{
    const QByteArray png = encodedImage({ 10, 10 }, "png");
    writeFile(folder + QStringLiteral("/abc.png"), png);
    writeFile(folder + QStringLiteral("/a.b.png"), png);
    writeFile(folder + QStringLiteral("/ABC.PNG"), png);
    writeFile(folder + QStringLiteral("/notes.txt"), "text");
    // A folder whose name ends in .png must be skipped.
    QDir().mkpath(folder + QStringLiteral("/folder.png"));
    const ArtworkLibrary loaded(folder);
    // Only the two lowercase .png files load, keyed by their name without the final .png, so a.b
    // keeps its inner dot. ABC.PNG, notes.txt and the folder are not loaded.
    QStringList keys = loaded.images().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList { QStringLiteral("a.b"), QStringLiteral("abc") }));
    EXPECT_EQ(loaded.images().value(QStringLiteral("abc"))->bytes(), png);

    const ArtworkLibrary missing(home() + QStringLiteral("/no/such/folder"));
    EXPECT_TRUE(missing.images().isEmpty());
    // Loading a missing folder leaves the library empty and does not create the folder.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/no")));
}

TEST_F(ArtworkLibraryTest, TrackArtPrefersTrackThenDisplayedAlbumThenTagAlbumThenEmbedded)
{
    const AlbumID renamed(QStringLiteral("Miles Davis"), QStringLiteral("Renamed"));
    const ArtworkRef embedded = makeArtwork("embedded");
    const Track track = makeTrack(QStringLiteral("/music/one.mp3"), kindOfBlue, embedded);
    // With no track and no custom artwork for the displayed album, the result is null.
    EXPECT_EQ(library->trackArt(std::nullopt, kindOfBlue), nullptr);
    // Without custom artwork, the track's embedded art is used; a track without embedded art gives
    // null.
    EXPECT_EQ(library->trackArt(track, renamed), embedded);
    EXPECT_EQ(library->trackArt(makeTrack(QStringLiteral("/music/two.mp3"), kindOfBlue), renamed), nullptr);

    // Each applied picture has its own width, 11, 12 or 13, so the width of the result shows which
    // source won. First the tag album's art applies, then the displayed album's art replaces it,
    // then the track's own art replaces both.
    waitForTask(library->apply(
        QUrl::fromLocalFile(picture(QStringLiteral("tag.png"), { 11, 11 }, "png")), ArtworkTarget::album(kindOfBlue)));
    EXPECT_EQ(QImage::fromData(library->trackArt(track, renamed)->bytes()).width(), 11);
    waitForTask(library->apply(
        QUrl::fromLocalFile(picture(QStringLiteral("shown.png"), { 12, 12 }, "png")), ArtworkTarget::album(renamed)));
    EXPECT_EQ(QImage::fromData(library->trackArt(track, renamed)->bytes()).width(), 12);
    waitForTask(library->apply(QUrl::fromLocalFile(picture(QStringLiteral("track.png"), { 13, 13 }, "png")),
        ArtworkTarget::track(track.url())));
    EXPECT_EQ(QImage::fromData(library->trackArt(track, renamed)->bytes()).width(), 13);
}

TEST_F(ArtworkLibraryTest, ApplyStoresANormalisedPngInMemoryAndOnDisk)
{
    // Spies on imagesChanged to check that one apply emits it exactly once.
    QSignalSpy changed(&*library, &ArtworkLibrary::imagesChanged);
    const auto target = ArtworkTarget::album(kindOfBlue);
    // A 4000 by 3000 picture is stored as 1200 by 900, keeping the 4:3 ratio with the longer side
    // at 1200.
    waitForTask(library->apply(QUrl::fromLocalFile(picture(QStringLiteral("big.jpg"), { 4000, 3000 })), target));
    EXPECT_EQ(storedSize(target), QSize(1200, 900));
    // The file on disk is named after the key plus .png and holds the same bytes as the copy in
    // memory.
    EXPECT_EQ(
        readFile(folder + QLatin1Char('/') + target.key() + QStringLiteral(".png")), library->custom(target)->bytes());
    EXPECT_EQ(changed.count(), 1);

    // A 300 by 300 picture is not enlarged, and applying again to the same target replaces the
    // file instead of adding a second one.
    waitForTask(library->apply(QUrl::fromLocalFile(picture(QStringLiteral("small.png"), { 300, 300 }, "png")), target));
    EXPECT_EQ(storedSize(target), QSize(300, 300));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    // A new library loaded from the folder sees the same bytes, so the copy on disk is complete.
    EXPECT_EQ(ArtworkLibrary(folder).custom(target)->bytes(), library->custom(target)->bytes());
}

TEST_F(ArtworkLibraryTest, FailedApplyStoresNothing)
{
    const auto target = ArtworkTarget::album(kindOfBlue);
    // Bytes that are not an image fail as a corrupt file.
    const QString text = writeFile(home() + QStringLiteral("/pictures/notes.jpg"), "not a picture");
    EXPECT_EQ(failureOf(library->apply(QUrl::fromLocalFile(text), target)), OnlineError::fileReadCorruptFile);
    // A PNG header that declares 30000 by 30000 pixels is also refused as corrupt.
    const QString huge = writeFile(home() + QStringLiteral("/pictures/huge.png"), pngDeclaring({ 30000, 30000 }));
    EXPECT_EQ(failureOf(library->apply(QUrl::fromLocalFile(huge), target)), OnlineError::fileReadCorruptFile);
    EXPECT_TRUE(library->images().isEmpty());
    // The folder is created only when a write happens, so failed applies leave no folder behind.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The folder's place is taken by a file: the write fails.
    writeFile(folder, "in the way");
    // The write fails with fileWrite, and memory stays empty, so the map is updated only after a
    // successful write.
    EXPECT_EQ(
        failureOf(library->apply(QUrl::fromLocalFile(picture(QStringLiteral("ok.png"), { 5, 5 }, "png")), target)),
        OnlineError::fileWrite);
    EXPECT_TRUE(library->images().isEmpty());
}

TEST_F(ArtworkLibraryTest, RemoveDeletesTheFileAndForgetsTheArtwork)
{
    const auto album = ArtworkTarget::album(kindOfBlue);
    const auto track = ArtworkTarget::track(QUrl::fromLocalFile(QStringLiteral("/music/one.mp3")));
    waitForTask(library->apply(QUrl::fromLocalFile(picture(QStringLiteral("a.png"), { 5, 5 }, "png")), album));
    waitForTask(library->apply(QUrl::fromLocalFile(picture(QStringLiteral("b.png"), { 6, 6 }, "png")), track));
    library->remove(album);
    // Removal forgets the artwork in memory and deletes its file.
    EXPECT_FALSE(library->custom(album));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + album.key() + QStringLiteral(".png")));

    // The file went away behind our back: removing still clears the entry.
    QFile::remove(folder + QLatin1Char('/') + track.key() + QStringLiteral(".png"));
    // The in-memory entry is cleared even though the file is already gone.
    library->remove(track);
    EXPECT_TRUE(library->images().isEmpty());
}

TEST_F(ArtworkLibraryTest, ChooseAsksForOneImageAndAppliesIt)
{
    FakeOpenPanel panel;
    library->setOpenPanel(&panel);
    const auto target = ArtworkTarget::album(kindOfBlue);
    // With the default empty answer, choose still sends exactly one request but applies nothing.
    waitForTask(library->choose(target));
    ASSERT_EQ(panel.requests.size(), 1);
    const OpenPanelRequest& request = panel.requests.first();
    EXPECT_EQ(request.title, QStringLiteral("Choose Artwork"));
    EXPECT_EQ(request.prompt, QStringLiteral("Apply"));
    // The request asks for one file only and allows no folders.
    EXPECT_TRUE(request.files && !request.folders && !request.multiple);
    EXPECT_TRUE(request.mimeTypes.contains(QStringLiteral("image/png")));
    EXPECT_TRUE(request.mimeTypes.contains(QStringLiteral("image/jpeg")));
    EXPECT_EQ(request.filterName, QStringLiteral("Images"));
    // The panel starts in the platform's pictures folder.
    EXPECT_EQ(request.startFolder, folders::pictures());
    EXPECT_TRUE(library->images().isEmpty());

    // Once the panel answers with a file, choose applies it. The 64 by 48 picture is small enough
    // to stay unscaled.
    panel.answer = { QUrl::fromLocalFile(picture(QStringLiteral("chosen.jpg"), { 64, 48 })) };
    waitForTask(library->choose(target));
    EXPECT_EQ(storedSize(target), QSize(64, 48));
}

// Cover downloads ------------------------------------------------------------

QByteArray searchAnswerWith(int releases, const QString& title)
{
    // Builds a search answer with the given number of releases. Their ids end in 1, 2 and so on,
    // and all of them share one title.
    QByteArray json = R"({"count":)" + QByteArray::number(releases) + R"(,"releases":[)";
    for (int i = 1; i <= releases; ++i) {
        if (i > 1)
            json += ',';
        json += R"({"id":"00000000-0000-0000-0000-00000000000)" + QByteArray::number(i) + R"(","title":")"
            + title.toUtf8() + R"("})";
    }
    return json + "]}";
}

QByteArray coverPathOf(int release)
{
    // Path of the front cover for release number n among the ids made by searchAnswerWith.
    return "/release/00000000-0000-0000-0000-00000000000" + QByteArray::number(release) + "/front-500";
}

TEST_F(ArtworkLibraryTest, DownloadSkipsMissingCoversAndAnswersThatAreNoImages)
{
    // Three releases: release 1 answers with an HTML page, release 2 has no route, and release 3
    // redirects to a real 1500 by 1500 JPEG.
    server.route("/ws/2/release", HttpResponse::json(searchAnswerWith(3, QStringLiteral("kind of blue"))));
    server.route(coverPathOf(1), HttpResponse::withStatus(200, "<html>a web page</html>"));
    server.route(coverPathOf(3), HttpResponse::redirect("/img/3.jpg"));
    server.route("/img/3.jpg", HttpResponse::withStatus(200, encodedImage({ 1500, 1500 }, "jpeg")));
    // The download skips the unusable answers and stores the JPEG scaled to 1200 by 1200, after
    // asking all three cover paths.
    EXPECT_TRUE(await(library->downloadCover(kindOfBlue, std::nullopt, std::nullopt)));
    EXPECT_EQ(storedSize(ArtworkTarget::album(kindOfBlue)), QSize(1200, 1200));
    EXPECT_EQ(server.requestCount("/release/"), 3);
    const QUrlQuery query(QString::fromLatin1(server.requests().first().query()));
    // With no track given, the search query has no recording clause.
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("query")).contains(QStringLiteral("recording:")));

    // It has artwork now: no second look.
    EXPECT_FALSE(await(library->downloadCover(kindOfBlue, std::nullopt, std::nullopt)));
    EXPECT_EQ(server.requests().size(), 5);
}

TEST_F(ArtworkLibraryTest, DownloadTriesAtMostFiveCandidates)
{
    server.route("/ws/2/release", HttpResponse::json(searchAnswerWith(8, QStringLiteral("Kind of Blue"))));
    // Eight matching releases without covers: only the first five are tried, and the result is
    // fileDoesNotExist.
    EXPECT_EQ(failureOf(library->downloadCover(kindOfBlue, QStringLiteral("So What"), std::nullopt)),
        OnlineError::fileDoesNotExist);
    EXPECT_EQ(server.requestCount("/release/"), 5);
    const QUrlQuery query(QString::fromLatin1(server.requests().first().query()));
    // A given track adds a recording clause at the end of the query.
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded)
                    .endsWith(QStringLiteral(" AND recording:\"So What\"")));
}

TEST_F(ArtworkLibraryTest, DownloadFailures)
{
    // A given release without a cover: one request, nothing found.
    EXPECT_EQ(failureOf(library->downloadCover(kindOfBlue, std::nullopt, releaseA)), OnlineError::fileDoesNotExist);
    EXPECT_EQ(server.requests().size(), 1);
    // No release found (titles that differ are filtered out).
    server.route("/ws/2/release", HttpResponse::json(searchAnswerWith(2, QStringLiteral("Kind of Blue (Live)"))));
    EXPECT_EQ(failureOf(library->downloadCover(kindOfBlue, std::nullopt, std::nullopt)), OnlineError::fileDoesNotExist);
    // A cover that claims to be enormous ends the download.
    server.route(coverPathOf(1), HttpResponse::withStatus(200, pngDeclaring({ 30000, 30000 })));
    EXPECT_EQ(failureOf(library->downloadCover(
                  kindOfBlue, std::nullopt, QStringLiteral("00000000-0000-0000-0000-000000000001"))),
        OnlineError::fileReadCorruptFile);
    // Other errors come through unchanged.
    server.route(coverPathOf(2), HttpResponse::withStatus(500));
    EXPECT_EQ(failureOf(library->downloadCover(
                  kindOfBlue, std::nullopt, QStringLiteral("00000000-0000-0000-0000-000000000002"))),
        OnlineError::badServerResponse);
    server.route("/ws/2/release", HttpResponse::withStatus(503));
    EXPECT_EQ(
        failureOf(library->downloadCover(kindOfBlue, std::nullopt, std::nullopt)), OnlineError::badServerResponse);
    // None of these failures stored anything.
    EXPECT_TRUE(library->images().isEmpty());
}

TEST_F(ArtworkLibraryTest, ArtworkSetWhileDownloadingWins)
{
    // The cover takes 500 ms to arrive. After 50 ms, a dropped picture is applied to the same
    // target.
    HttpResponse slowCover = HttpResponse::withStatus(200, encodedImage({ 100, 100 }, "jpeg"));
    slowCover.delay = 500ms;
    server.route(coverPath(releaseA), slowCover);
    const auto target = ArtworkTarget::album(kindOfBlue);
    const QUrl dropped = QUrl::fromLocalFile(picture(QStringLiteral("dropped.png"), { 7, 7 }, "png"));
    std::optional<QCoro::Task<>> applying;
    QTimer::singleShot(50ms, [&] { applying.emplace(library->apply(dropped, target)); });
    // downloadCover returns false and the 7 by 7 picture stays, so a download does not overwrite
    // artwork that was set while it ran.
    EXPECT_FALSE(await(library->downloadCover(kindOfBlue, std::nullopt, releaseA)));
    EXPECT_EQ(storedSize(target), QSize(7, 7));
}

TEST_F(ArtworkLibraryTest, CancelledDownloadStoresNothing)
{
    HttpResponse slowCover = HttpResponse::withStatus(200, encodedImage({ 100, 100 }, "jpeg"));
    slowCover.delay = 2s;
    server.route(coverPath(releaseA), slowCover);
    CancellationToken cancel;
    // The token is cancelled after 50 ms, long before the 2 s cover delay ends.
    QTimer::singleShot(50ms, [cancel] { cancel.cancel(); });
    EXPECT_EQ(failureOf(library->downloadCover(kindOfBlue, std::nullopt, releaseA, cancel)), OnlineError::cancelled);
    EXPECT_TRUE(library->images().isEmpty());
}

} // namespace
} // namespace lyrio::test
