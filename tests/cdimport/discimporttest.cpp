/*
 * Exercises the CD import sheet, DiscImport, against a fake folder chooser, a Player and the local
 * catalog server supplied by test::LocalCatalog. chooseDisc writes empty AIFF files into a
 * temporary disc folder and answers the chooser with it. serveReleases routes both the release
 * search and each per-release lookup on that server, and lookUp types the names and blocks until
 * the lookup task ends. The tests cover choosing, the derived values, how lookups pick and apply a
 * release, dropped lookups, submitting rows to the player as an ImportJob, the cover download, and
 * the stored encoding setting.
 */
#include "disctestsupport.h"
#include "localcatalog.h"
#include "testenvironment.h"
#include "waitfor.h"

#include "cdimport/discimport.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "platform/blockingwait.h"
#include "platform/removablemedia.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lyrio {
namespace {

using test::FakeChooser;
using test::HttpRequest;
using test::HttpResponse;
using test::StandardStore;

// The names lookUp types by default. The album is also the title of every release serveReleases
// answers with.
const QString album = QStringLiteral("Blue Train");
const QString artist = QStringLiteral("John Coltrane");

// Pads n to twelve digits in the last group, so releaseId(1) ends in 000000000001 and each n gives
// a distinct id.
QString releaseId(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

// The title carries the medium's length, as in "Song 1 of 12", so a test can tell which medium
// supplied the names.
QString songTitle(int position, int count) { return QStringLiteral("Song %1 of %2").arg(position).arg(count); }

// A release record with one medium per entry of `media`, each of that many tracks.
QJsonObject releaseJson(const QString& id, const QList<int>& media)
{
    // Builds one medium per entry of `media`. For example {10, 12} gives a release whose first
    // medium has ten tracks and whose second has twelve.
    QJsonArray mediaArray;
    for (int count : media) {
        QJsonArray tracks;
        for (int i = 1; i <= count; ++i)
            tracks.append(QJsonObject{{QStringLiteral("title"), songTitle(i, count)}});
        mediaArray.append(QJsonObject{{QStringLiteral("tracks"), tracks}});
    }
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), album}, {QStringLiteral("media"), mediaArray}};
}

// Path of the lookup for one release. The trailing slash in "/ws/2/release/" sets lookups apart
// from the search route "/ws/2/release" when requests are counted.
QByteArray lookupPath(const QString& id) { return "/ws/2/release/" + id.toLatin1(); }

class DiscImportTest : public ::testing::Test, protected test::LocalCatalog {
protected:
    // The artwork library and the dialog are both pointed at the test catalog.
    DiscImportTest()
    {
        artwork.setCatalog(&catalog);
        dialog->setCatalog(&catalog);
    }

    // A disc folder of `count` empty "N Audio Track.aiff" files, chosen.
    void chooseDisc(int count, const QString& name = QStringLiteral("Audio CD"))
    {
        // Each disc gets its own folder under the temporary `discs` directory, so a later choice
        // with another name starts from an empty folder.
        const QString folder = discs.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        for (int i = 1; i <= count; ++i) {
            QFile file(folder + QStringLiteral("/%1 Audio Track.aiff").arg(i));
            // Opening a file for writing creates it empty. A failed ASSERT here only returns from
            // this helper.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The fake chooser returns `answer` when asked, so it must be set before chooseDisc runs.
        chooser.answer = {QUrl::fromLocalFile(folder)};
        dialog->chooseDisc();
    }

    // Answers the search with these releases and each lookup with its media.
    void serveReleases(const QList<std::pair<QString, QList<int>>>& releases)
    {
        QJsonArray found;
        // Every release gets its own lookup route, while the search answers with all ids at once,
        // in the order given.
        for (const auto& [id, media] : releases) {
            found.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), album}});
            server.route(lookupPath(id),
                         HttpResponse::json(QJsonDocument(releaseJson(id, media)).toJson(QJsonDocument::Compact)));
        }
        server.route("/ws/2/release", HttpResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("releases"), found}})
                                                             .toJson(QJsonDocument::Compact)));
    }

    void lookUp(const QString& typedAlbum = album, const QString& typedArtist = artist)
    {
        dialog->setAlbum(typedAlbum);
        dialog->setArtist(typedArtist);
        // waitForTask blocks until the lookup, including any per-release lookups it starts, has
        // finished.
        waitForTask(dialog->lookup());
    }

    [[nodiscard]] QStringList titles() const
    {
        QStringList result;
        for (const DiscRow& row : dialog->rows())
            result.append(row.title);
        return result;
    }

    // The dialog is declared last. It is built after the player, artwork, chooser and settings it
    // is given, and destroyed before them.
    StandardStore standard;
    MemorySettingsStore libraryDefaults;
    MemorySettingsStore dialogSettings;
    // Both temporary folders live under the test home and are deleted with the fixture.
    QTemporaryDir discs{test::home() + QStringLiteral("/discs-XXXXXX")};
    QTemporaryDir artworkFolder{test::home() + QStringLiteral("/artwork-XXXXXX")};
    Player player{QUrl::fromLocalFile(test::musicFolder() + QStringLiteral("/Lyrio")), libraryDefaults};
    ArtworkLibrary artwork{artworkFolder.path()};
    FakeChooser chooser;
    std::unique_ptr<DiscImport> dialog = std::make_unique<DiscImport>(player, artwork, chooser, dialogSettings);
};

TEST_F(DiscImportTest, ChoosingOpensTheDiscChooserInTheMediaFolderForTracksAndImages)
{
    chooseDisc(3);
    ASSERT_EQ(chooser.requests.size(), 1);
    const OpenPanelRequest& request = chooser.requests.first();
    EXPECT_EQ(request.title, QStringLiteral("Choose a Mounted Audio CD"));
    EXPECT_EQ(request.prompt, QStringLiteral("Choose"));
    EXPECT_EQ(request.startFolder, removableMediaStartFolder());
    // The panel must accept files and folders, more than one at a time.
    EXPECT_TRUE(request.files && request.folders && request.multiple);
    const QMimeDatabase types;
    // Every MIME type offered has to be one the system's MIME database knows.
    for (const QString& name : request.mimeTypes)
        ASSERT_TRUE(types.mimeTypeForName(name).isValid()) << qPrintable(name);
    // One filter for every kind of track and the disc images.
    const QStringList patterns = request.patterns();
    // Each track extension and image format appears exactly once among the patterns.
    for (const char* pattern : { "*.aif", "*.aiff", "*.aifc", "*.wav", "*.cue", "*.toc", "*.nrg" })
        EXPECT_EQ(patterns.count(QString::fromLatin1(pattern)), 1) << pattern;
    EXPECT_EQ(request.nameFilter(),
        QStringLiteral("Audio CD Tracks and Disc Images (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));

    // Choosing reads the three files as rows, names the disc after its folder, and sets no status.
    EXPECT_EQ(dialog->rows().size(), 3);
    EXPECT_EQ(dialog->discName(), QStringLiteral("Audio CD"));
    EXPECT_EQ(dialog->status(), QString());
}

TEST_F(DiscImportTest, AChoiceWithoutTracksSaysSoAndACancelledOneChangesNothing)
{
    chooseDisc(2);
    dialog->setAlbum(QStringLiteral("Typed"));
    // An empty answer stands for a cancelled panel, and it leaves the rows and the disc as they
    // were.
    chooser.answer = {};
    dialog->chooseDisc();
    EXPECT_EQ(dialog->rows().size(), 2);

    // A folder with no tracks clears the rows and sets the disc name and the status, but keeps the
    // album typed earlier.
    chooseDisc(0, QStringLiteral("Empty"));
    EXPECT_TRUE(dialog->rows().isEmpty());
    EXPECT_EQ(dialog->discName(), QStringLiteral("Empty"));
    EXPECT_EQ(dialog->status(),
              QStringLiteral("No AIFF tracks were found. Select the audio CD as it appears in the file manager."));
    EXPECT_EQ(dialog->album(), QStringLiteral("Typed"));
}

TEST_F(DiscImportTest, DerivedValuesFollowTheTypedNamesAndTheSelection)
{
    // With no rows, a lookup is impossible whatever the names are.
    EXPECT_FALSE(dialog->canLookup()); // no rows
    chooseDisc(12, QStringLiteral(" Disc "));
    const struct {
        const char* album;
        const char* artist;
        bool canLookup;
        const char* effectiveAlbum;
    } cases[] = {
        {"", "Nina", true, " Disc "},
        {"  Live \n", "Nina", true, "Live"},
        {"Live", "", false, "Live"},
        {"Live", " \t\n", false, "Live"},
    };
    for (const auto& c : cases) {
        dialog->setAlbum(QString::fromUtf8(c.album));
        dialog->setArtist(QString::fromUtf8(c.artist));
        EXPECT_EQ(dialog->canLookup(), c.canLookup) << c.album << "/" << c.artist;
        EXPECT_EQ(dialog->effectiveAlbum(), QString::fromUtf8(c.effectiveAlbum)) << c.album;
    }

    // All twelve rows start included. The title counts the selection and uses the singular for
    // one.
    EXPECT_EQ(dialog->submitTitle(), QStringLiteral("Import 12 Tracks"));
    dialog->selectNone();
    EXPECT_EQ(dialog->submitTitle(), QStringLiteral("Import"));
    EXPECT_FALSE(dialog->canSubmit());
    // setRowIncluded takes a row index, so index 4 is the fifth track.
    dialog->setRowIncluded(4, true);
    EXPECT_EQ(dialog->selectionCount(), 1);
    EXPECT_EQ(dialog->submitTitle(), QStringLiteral("Import 1 Track"));
    EXPECT_TRUE(dialog->canSubmit());
}

TEST_F(DiscImportTest, SeveralMatchesAreOfferedFromAtMostFourFetchedReleases)
{
    chooseDisc(12);
    // Six releases are answered, but only the first four are fetched. Of those, release 2 has no
    // twelve-track medium, leaving 1, 3 and 4. Releases 5 and 6 would match but are never looked
    // up.
    serveReleases({{releaseId(1), {10, 12}}, {releaseId(2), {9}}, {releaseId(3), {12}}, {releaseId(4), {12, 12}},
                   {releaseId(5), {12}}, {releaseId(6), {12}}});
    lookUp();

    EXPECT_EQ(server.requestCount("/ws/2/release/"), 4);
    ASSERT_EQ(dialog->mediumChoices().size(), 3);
    EXPECT_EQ(dialog->mediumChoices().at(0).id, releaseId(1));
    EXPECT_EQ(dialog->mediumChoices().at(1).id, releaseId(3));
    EXPECT_EQ(dialog->mediumChoices().at(2).id, releaseId(4));
    EXPECT_EQ(dialog->status(), QStringLiteral("Choose a matching release to fill in track names."));
    // With several matches, nothing is applied: the rows keep their file names and no release is
    // recorded.
    EXPECT_EQ(titles().first(), QStringLiteral("1 Audio Track"));
    EXPECT_FALSE(dialog->releaseID());
    EXPECT_FALSE(dialog->lookingUp());

    // Release 1 supplies its twelve-track second medium, not its ten-track first one.
    dialog->apply(dialog->mediumChoices().first());
    EXPECT_EQ(titles().first(), songTitle(1, 12));
    EXPECT_EQ(titles().last(), songTitle(12, 12));
    EXPECT_EQ(dialog->rows().last().number, 12);
    EXPECT_EQ(dialog->releaseID(), releaseId(1));
    EXPECT_EQ(dialog->status(), QStringLiteral("Track names loaded from MusicBrainz."));

    // Choosing another disc forgets the release and the choices but keeps the typed album.
    chooseDisc(12, QStringLiteral("Another"));
    EXPECT_FALSE(dialog->releaseID());
    EXPECT_TRUE(dialog->mediumChoices().isEmpty());
    EXPECT_EQ(dialog->album(), album);
}

TEST_F(DiscImportTest, OneMatchIsAppliedAndNoneOrAFailureKeepsTheNames)
{
    chooseDisc(3);
    // Only release 2 has a medium of three tracks. A single match is applied at once, without
    // asking.
    serveReleases({{releaseId(1), {2}}, {releaseId(2), {3}}});
    lookUp();
    EXPECT_EQ(titles(), (QStringList{songTitle(1, 3), songTitle(2, 3), songTitle(3, 3)}));
    EXPECT_EQ(dialog->releaseID(), releaseId(2));
    EXPECT_EQ(dialog->status(), QStringLiteral("Track names loaded from MusicBrainz."));

    // Neither served release has four tracks, so the names from the files stay.
    chooseDisc(4, QStringLiteral("Four"));
    lookUp();
    EXPECT_EQ(dialog->status(), QStringLiteral("No release with this track count was found. You can edit the names here."));
    EXPECT_EQ(titles().first(), QStringLiteral("1 Audio Track"));

    // A failed lookup and a failed search both give the same status and leave the names.
    server.route(lookupPath(releaseId(2)), HttpResponse::withStatus(404));
    lookUp();
    EXPECT_EQ(dialog->status(), QStringLiteral("Lookup failed. You can still import with the names shown."));
    server.route("/ws/2/release", HttpResponse::withStatus(500));
    lookUp();
    EXPECT_EQ(dialog->status(), QStringLiteral("Lookup failed. You can still import with the names shown."));
    EXPECT_EQ(titles().first(), QStringLiteral("1 Audio Track"));
    EXPECT_FALSE(dialog->lookingUp());
}

TEST_F(DiscImportTest, ALookupWhoseAlbumWasEditedMeanwhileIsDropped)
{
    chooseDisc(3);
    serveReleases({{releaseId(1), {3}}});
    // The same single-release search answer that the handler below returns after editing the
    // album.
    const QByteArray answer = QJsonDocument(QJsonObject{{QStringLiteral("releases"),
                                                         QJsonArray{QJsonObject{{QStringLiteral("id"), releaseId(1)},
                                                                                {QStringLiteral("title"), album}}}}})
                                  .toJson();
    bool sawSearching = false;
    // The handler runs while the lookup waits for the search. It checks the in-progress state,
    // then changes the album so that the answer belongs to an outdated query.
    server.route("/ws/2/release", [&](const HttpRequest&) {
        sawSearching = dialog->lookingUp() && dialog->status() == QStringLiteral("Searching MusicBrainz…");
        dialog->setAlbum(album + QStringLiteral(" (Remastered)"));
        return HttpResponse::json(answer);
    });
    lookUp();
    EXPECT_TRUE(sawSearching);
    // The stale answer is dropped entirely: the status is cleared, no names change and no choices
    // are offered.
    EXPECT_EQ(dialog->status(), QString());
    EXPECT_EQ(titles().first(), QStringLiteral("1 Audio Track"));
    EXPECT_TRUE(dialog->mediumChoices().isEmpty());
    EXPECT_FALSE(dialog->lookingUp());
}

TEST_F(DiscImportTest, ClosingTheSheetDuringALookupDropsItsResult)
{
    chooseDisc(3);
    serveReleases({{releaseId(1), {3}}});
    server.route("/ws/2/release", [&](const HttpRequest&) {
        // The dialog is destroyed while its search is still in flight.
        dialog.reset();
        return HttpResponse::json(
            QJsonDocument(QJsonObject{{QStringLiteral("releases"),
                                       QJsonArray{QJsonObject{{QStringLiteral("id"), releaseId(1)},
                                                              {QStringLiteral("title"), album}}}}})
                .toJson());
    });
    dialog->setAlbum(album);
    dialog->setArtist(artist);
    // The task was obtained before the reset and still completes. No release lookup follows it.
    waitForTask(dialog->lookup());
    EXPECT_FALSE(dialog);
    EXPECT_EQ(server.requestCount("/ws/2/release/"), 0);
}

TEST_F(DiscImportTest, SubmitHandsTheIncludedRowsWithTheirNamesToTheImport)
{
    chooseDisc(3);
    dialog->setEncoding(CDEncoding::mp3);
    dialog->setArtist(QStringLiteral(" Nina "));
    // Row index 1 is excluded, and row index 2 gets a blank title.
    dialog->setRowIncluded(1, false);
    dialog->setRowTitle(2, QStringLiteral("  "));
    dialog->setFetchCover(false);
    dialog->submit();

    ASSERT_EQ(player.pending.size(), 1);
    const ImportJob& job = player.pending.first();
    const QUrl first = dialog->rows().at(0).id;
    const QUrl third = dialog->rows().at(2).id;
    // Only the included rows are imported, in disc order.
    EXPECT_EQ(job.urls, (QList<QUrl>{first, third}));
    EXPECT_FALSE(job.restoring || job.recovering);
    EXPECT_EQ(job.encoding, CDEncoding::mp3);
    EXPECT_EQ(job.disc.value(first),
              (CDTrackMetadata{1, QStringLiteral("1 Audio Track"), QStringLiteral("Nina"), QStringLiteral("Audio CD")}));
    // A blank title becomes a placeholder made from the track number.
    EXPECT_EQ(job.disc.value(third).title, QStringLiteral("Track 3"));
    EXPECT_TRUE(player.importing());
}

TEST_F(DiscImportTest, SubmitDownloadsTheAppliedReleasesCoverOnlyWhenWanted)
{
    QFile cover(test::fixture(QStringLiteral("cover.png")));
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    const QByteArray png = cover.readAll();
    // Serves the release's front cover from the fixture PNG.
    server.route("/release/" + releaseId(1).toLatin1() + "/front-500", HttpResponse{200, {}, png});
    chooseDisc(3);
    serveReleases({{releaseId(1), {3}}});
    lookUp();
    ASSERT_EQ(dialog->releaseID(), releaseId(1));

    // A blank artist downloads nothing; neither does an album with artwork.
    dialog->setArtist(QStringLiteral(" "));
    // The first of three submits. Each one queues an import, which is why three jobs are pending
    // at the end.
    dialog->submit();
    dialog->setArtist(artist);
    const AlbumID covered(artist, QStringLiteral("Covered"));
    waitForTask(artwork.apply(QUrl::fromLocalFile(test::fixture(QStringLiteral("cover.jpg"))),
                              ArtworkLibrary::Target::album(covered)));
    dialog->setAlbum(covered.name());
    // This album already has artwork, so no cover is fetched for it.
    dialog->submit();

    dialog->setAlbum(album);
    dialog->submit();
    // Destroying the dialog does not stop the download started by the last submit.
    dialog.reset(); // the download outlives the sheet
    const auto target = ArtworkLibrary::Target::album(AlbumID(artist, album));
    ASSERT_TRUE(test::waitFor([&] { return artwork.custom(target) != nullptr; }));
    // Only the third submit requested a cover.
    EXPECT_EQ(server.requestCount("/release/"), 1);
    EXPECT_EQ(player.pending.size(), 3);
}

TEST_F(DiscImportTest, TheEncodingSettingIsReadAndSaved)
{
    const struct {
        const char* stored;
        CDEncoding encoding;
    } cases[] = {
        {"MP3 (192 kbps)", CDEncoding::mp3},
        {"M4A (AAC)", CDEncoding::m4a},
        {"mp3", CDEncoding::aiff},
        {nullptr, CDEncoding::aiff},
    };
    for (const auto& c : cases) {
        MemorySettingsStore store;
        if (c.stored)
            store.setText(QStringLiteral("cdEncoding"), QString::fromUtf8(c.stored));
        EXPECT_EQ(DiscImport(player, artwork, chooser, store).encoding(), c.encoding) << c.stored;
    }
    QSignalSpy changed(dialog.get(), &DiscImport::encodingChanged);
    dialog->setEncoding(CDEncoding::wav);
    // Choosing an encoding stores its label at once and emits encodingChanged exactly once.
    EXPECT_EQ(dialogSettings.text(QStringLiteral("cdEncoding")), QStringLiteral("WAV (lossless)"));
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(DiscImportTest, FlacIsOfferedWhileFlacFilesAreAdded)
{
    MemorySettingsStore store;
    store.setText(QStringLiteral("cdEncoding"), QStringLiteral("FLAC (lossless)"));
    {
        DiscImport off(player, artwork, chooser, store);
        // Without FLAC and Opus added by the player, only the standard set of encodings is
        // offered.
        EXPECT_EQ(off.offeredEncodings(), cdEncodings(FormatSet::standard));
        // A FLAC choice kept from before reads as AIFF, and cannot be made.
        EXPECT_EQ(off.encoding(), CDEncoding::aiff);
        off.setEncoding(CDEncoding::flac);
        EXPECT_EQ(off.encoding(), CDEncoding::aiff);
        // The refused choice leaves the stored text untouched, so the FLAC choice comes back once
        // FLAC is allowed.
        EXPECT_EQ(store.text(QStringLiteral("cdEncoding")), QStringLiteral("FLAC (lossless)"));
    }
    player.setAddFlacAndOpus(true);
    // The setting is read when the dialog is constructed, so a new dialog sees the player's new
    // format set.
    DiscImport on(player, artwork, chooser, store);
    EXPECT_EQ(on.offeredEncodings(), allCDEncodings());
    EXPECT_EQ(on.encoding(), CDEncoding::flac);
}

} // namespace
} // namespace lyrio
