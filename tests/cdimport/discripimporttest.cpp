/*
 * Rips disc images through DiscImport from start to finish. openDisc reads a cue or nrg fixture as
 * a disc, and its disc identity fetches names from the local server. submit then rips and encodes
 * the tracks into the player's library while AccurateRip blocks from the same server verify each
 * track. The fixture points the AccurateRip address at the local server and turns off the cover
 * download unless a test turns it on. The tests check verdicts, the rip log, tags and embedded
 * covers, the fall back to a search by name, and that cancelling or closing the dialog leaves no
 * files behind.
 */
#include "discanswers.h"
#include "disctestsupport.h"
#include "localcatalog.h"
#include "tagproperties.h"
#include "testenvironment.h"
#include "waitfor.h"

#include "cdimport/discimport.h"
#include "cdimport/discsettings.h"
#include "library/player.h"
#include "online/artworklibrary.h"
#include "platform/blockingwait.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

using test::dbarBlock;
using test::discAnswer;
using test::HttpResponse;
using test::pinnedV1;

class DiscRipImportTest : public ::testing::Test, protected test::LocalCatalog {
protected:
    DiscRipImportTest()
    {
        dialog->setCatalog(&catalog);
        dialog->setFetchCover(false);
        // Makes AccurateRip requests go to the local server, so dbarPath routes answer them.
        dialogSettings.setText(DiscSettings::accurateRipKey(), server.baseAddress());
    }

    void open(const QString& image = QStringLiteral("disc.cue"))
    {
        // Waits for the image to be read and looked up. The disc must be set afterwards.
        waitForTask(dialog->openDisc(test::fixture(image)));
        ASSERT_TRUE(dialog->disc());
    }

    // The route for this disc's AccurateRip file is the relative accurateRipPath with a leading
    // slash.
    [[nodiscard]] QByteArray dbarPath() const { return '/' + dialog->disc()->ids.accurateRipPath().toLatin1(); }

    // Imports the opened disc and waits for the end.
    void import()
    {
        dialog->submit();
        // Submits and then polls, for up to 60000 ms, until the rip stops.
        ASSERT_TRUE(test::waitFor([&] { return !dialog->rip().running(); }, 60000));
    }

    [[nodiscard]] QStringList verdicts() const
    {
        QStringList texts;
        for (const DiscTrackProgress& track : dialog->rip().progress())
            texts.append(track.verdictText());
        return texts;
    }

    [[nodiscard]] QStringList managedFiles() const
    {
        QStringList files;
        // Lists every file under the library root, hidden and nested ones too, so leftover partial
        // files are counted.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    test::StandardStore standard;
    MemorySettingsStore libraryDefaults;
    MemorySettingsStore dialogSettings;
    QTemporaryDir artworkFolder { test::home() + QStringLiteral("/artwork-XXXXXX") };
    QTemporaryDir rootFolder { test::home() + QStringLiteral("/Lyrio-XXXXXX") };
    // Declared after rootFolder, so that folder exists when its path is read here.
    QString root = rootFolder.path();
    Player player { QUrl::fromLocalFile(root), libraryDefaults };
    ArtworkLibrary artwork { artworkFolder.path() };
    test::FakeChooser chooser;
    std::unique_ptr<DiscImport> dialog = std::make_unique<DiscImport>(player, artwork, chooser, dialogSettings);
};

TEST_F(DiscRipImportTest, AnImageIsNamedByItsDiscIdImportedAndVerified)
{
    // The disc-identity lookup answers with a three-track release.
    server.route(test::discIdPath, HttpResponse::json(discAnswer(3)));
    open();
    EXPECT_EQ(dialog->rows().size(), 3);
    EXPECT_EQ(dialog->rows()[1].title, QStringLiteral("Song 2"));
    EXPECT_EQ(dialog->album(), QStringLiteral("Generated Disc")) << "from CD-Text";
    EXPECT_EQ(dialog->artist(), QStringLiteral("Fixture Ensemble"));
    EXPECT_EQ(dialog->releaseID(), test::answeredRelease);

    const DiscIds ids = dialog->disc()->ids;
    // Track 3's checksum in the first block does not match. The second block adds a second entry
    // for track 1 with confidence 2, yet the verdict stays 7, so confidences from separate blocks
    // are not added together.
    server.route(dbarPath(),
        HttpResponse::withStatus(200,
            dbarBlock(ids, { { 7, pinnedV1[0] }, { 9, pinnedV1[1] }, { 4, 0x1234 } })
                + dbarBlock(ids, { { 2, pinnedV1[0] }, { 0, 0 }, { 0, 0 } })));
    // The offset is the drive's: an image is read without it.
    dialogSettings.setNumber(DiscSettings::readOffsetKey(), 30);
    import();
    EXPECT_EQ(verdicts(),
        (QStringList { QStringLiteral("Accurately ripped (confidence 7)"),
            QStringLiteral("Accurately ripped (confidence 9)"), QStringLiteral("Mismatch") }));
    ASSERT_EQ(player.library().size(), 3);
    EXPECT_EQ(player.library()[1].title(), QStringLiteral("Song 2"));
    EXPECT_EQ(player.alert(), QStringLiteral("Imported 3 of 3 CD tracks."));
    const QString log = dialog->rip().ripLogPath();
    // The log is written in an album folder and then an artist folder under the library.
    EXPECT_TRUE(log.endsWith(QStringLiteral("/Generated Disc/Fixture Ensemble/Rip log.txt"))) << qPrintable(log);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each line is expected somewhere in the log text, in any order.
    for (const char* expected : { "Copy CRC32:  386c0522 (agrees)", "accurately ripped (confidence 9)",
             "CTDB CRC: cd79afb8", "MusicBrainz disc ID: .z7ly52DledthaBd5IXfl1U5jx4-" })
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(DiscRipImportTest, ADatabaseThatCannotAnswerNeverBlocksTheImport)
{
    open();
    const DiscIds ids = dialog->disc()->ids;
    DiscIds other = ids;
    // Changing only the CDDB value makes the block header disagree with the disc, while the
    // checksums stay the same.
    other.cddb += 1;
    const QByteArray good = dbarBlock(ids, { { 7, pinnedV1[0] }, { 9, pinnedV1[1] }, { 4, pinnedV1[2] } });
    const struct {
        const char* name;
        HttpResponse answer;
        const char* verdict;
    } cases[] = {
        { "not found", HttpResponse::withStatus(404), "Not in database" },
        { "truncated", HttpResponse::withStatus(200, good.chopped(5)), "Not verified" },
        { "wrong header", HttpResponse::withStatus(200, dbarBlock(other, { { 7, pinnedV1[0] }, { 9, 1 }, { 4, 1 } })),
            "Not verified" },
        { "server error", HttpResponse::withStatus(500), "Not verified" },
    };
    int imported = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route(dbarPath(), c.answer);
        import();
        // Each case imports the same disc again, so the library grows by three each time.
        imported += 3;
        EXPECT_EQ(verdicts(), QStringList(3, QString::fromLatin1(c.verdict)));
        EXPECT_EQ(player.library().size(), imported);
    }
}

TEST_F(DiscRipImportTest, AFlacRipCarriesItsNamesAndTheAlbumsCoverInItsOwnTags)
{
    server.route(test::discIdPath, HttpResponse::json(discAnswer(3)));
    open();
    server.route(dbarPath(), HttpResponse::withStatus(404));
    // The cover is keyed by the album and artist the dialog will import under.
    const auto album = ArtworkLibrary::Target::album(AlbumID(dialog->artist(), dialog->effectiveAlbum()));
    waitForTask(artwork.apply(QUrl::fromLocalFile(test::fixture(QStringLiteral("cover.png"))), album));
    ASSERT_TRUE(artwork.custom(album));
    // FLAC must be allowed by the player before setEncoding accepts it.
    player.setAddFlacAndOpus(true);
    dialog->setEncoding(CDEncoding::flac);
    import();
    ASSERT_EQ(player.library().size(), 3);
    const Track& second = player.library()[1];
    // The file name takes the two-digit track number and the title.
    EXPECT_TRUE(second.path().endsWith(QStringLiteral("/02 Song 2.flac"))) << qPrintable(second.path());
    const QMap<QString, QString> expected{{QStringLiteral("TITLE"), QStringLiteral("Song 2")},
                                          {QStringLiteral("ALBUM"), QStringLiteral("Generated Disc")},
                                          {QStringLiteral("TRACKNUMBER"), QStringLiteral("2/3")}};
    EXPECT_EQ(test::tagProperties(second.path(), expected.keys()), expected);
    TagLib::FLAC::File file(QFile::encodeName(second.path()).constData());
    ASSERT_EQ(file.pictureList().size(), 1U);
    const TagLib::ByteVector picture = file.pictureList().front()->data();
    // The embedded picture holds exactly the album's custom artwork bytes, marked as the front
    // cover.
    EXPECT_EQ(QByteArray(picture.data(), qsizetype(picture.size())), artwork.custom(album)->bytes());
    EXPECT_EQ(file.pictureList().front()->type(), TagLib::FLAC::Picture::FrontCover);
}

TEST_F(DiscRipImportTest, AnUnknownDiscFallsBackToTheSearchByName)
{
    // No disc-identity route is set here, so the disc is unknown, and the search by name finds no
    // release.
    server.route("/ws/2/release", HttpResponse::json(QByteArrayLiteral("{\"releases\":[]}")));
    open();
    EXPECT_EQ(server.requestCount("/ws/2/discid/"), 1);
    // One failed disc-identity request is followed by one search, using the names read from
    // CD-Text.
    EXPECT_EQ(server.requestCount("/ws/2/release"), 1) << "CD-Text gave the album and artist to search by";
    EXPECT_EQ(dialog->rows()[0].title, QStringLiteral("Tone 1")) << "CD-Text names stay";
    EXPECT_EQ(
        dialog->status(), QStringLiteral("No release with this track count was found. You can edit the names here."));
}

TEST_F(DiscRipImportTest, AnImageChosenInTheChooserIsReadAsADisc)
{
    // An image file chosen in the panel is opened as a disc, not listed as a track.
    chooser.answer = { QUrl::fromLocalFile(test::fixture(QStringLiteral("disc.nrg"))) };
    dialog->chooseDisc();
    // Reading the image happens asynchronously, so the test polls until the disc is set and the
    // lookup is over.
    ASSERT_TRUE(test::waitFor([&] { return dialog->disc() && !dialog->lookingUp(); }));
    EXPECT_EQ(dialog->disc()->ids.musicBrainz, QStringLiteral(".z7ly52DledthaBd5IXfl1U5jx4-"));
    EXPECT_EQ(dialog->rows().size(), 3);
    EXPECT_EQ(dialog->rows()[2].title, QStringLiteral("Tone 3"));
}

// A PNG of one colour, as a user's or a downloaded cover.
QByteArray coverImage(Qt::GlobalColor colour)
{
    // A 64×64 image of one colour, encoded as PNG into memory.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(DiscRipImportTest, EveryCopyCarriesTheAlbumsCoverInItsTags)
{
    // The album the disc-identity answer names, under which the cover is kept.
    const AlbumID album(QStringLiteral("Fixture Ensemble"), QStringLiteral("Generated Disc"));
    const QString own = test::home() + QStringLiteral("/own-cover.png");
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(coverImage(Qt::red));
    file.close();
    server.route(test::discIdPath, HttpResponse::json(discAnswer(3)));
    server.route("/release/" + test::answeredRelease.toLatin1() + "/front-500",
        HttpResponse::withStatus(200, coverImage(Qt::blue)));
    artwork.setCatalog(&catalog);
    const struct {
        const char* name;
        bool download;
    } cases[] = { { "downloaded with the import", true }, { "the album's own", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.download)
            waitForTask(artwork.apply(QUrl::fromLocalFile(own), ArtworkLibrary::Target::album(album)));
        dialog->setFetchCover(c.download);
        open();
        const qsizetype before = player.library().size();
        import();
        const ArtworkRef cover = artwork.custom(ArtworkLibrary::Target::album(album));
        ASSERT_TRUE(cover) << "the album shows it";
        ASSERT_EQ(player.library().size(), before + 3);
        // Only the tracks added by this case are read back. Each one's embedded art must hash the
        // same as the album's cover.
        for (const Track& track : player.library().mid(before)) {
            const auto read = Track::read(track.url(), false, QUrl());
            ASSERT_TRUE(read && read->art()) << qPrintable(track.path());
            EXPECT_EQ(read->art()->sha256(), cover->sha256()) << qPrintable(track.path());
        }
        if (c.download)
            artwork.remove(ArtworkLibrary::Target::album(album));
    }
}

TEST_F(DiscRipImportTest, GoingAwayAfterTheCopiesAreMadeTakesThemAlong)
{
    open();
    // The database answers late: the copies are all made and wait for it.
    HttpResponse late = HttpResponse::withStatus(404);
    // The AccurateRip answer is held back by three seconds, so every copy finishes before
    // verification can end.
    late.delay = std::chrono::milliseconds(3000);
    server.route(dbarPath(), late);
    dialog->submit();
    ASSERT_TRUE(test::waitFor([&] {
        const auto& tracks = dialog->rip().progress();
        return std::all_of(
            tracks.begin(), tracks.end(), [](const DiscTrackProgress& t) { return t.step == DiscTrackStep::done; });
    }));
    // Counts AIFF files whose names do not start with a dot: the three finished copies, not hidden
    // partial files.
    EXPECT_EQ(managedFiles().filter(QRegularExpression(QStringLiteral("/[^.][^/]*\\.aiff$"))).size(), 3);
    // Destroying the dialog while it waits deletes the copies, and nothing is added to the
    // library.
    dialog.reset();
    EXPECT_TRUE(managedFiles().isEmpty()) << qPrintable(managedFiles().join(u' '));
    EXPECT_TRUE(player.library().isEmpty());
}

TEST_F(DiscRipImportTest, CancellingLeavesNoCopyBehind)
{
    open();
    dialog->submit();
    // Cancelling straight after submitting must still leave no files, no library entries and no
    // disc progress.
    dialog->rip().cancel();
    ASSERT_TRUE(test::waitFor([&] { return !dialog->rip().running(); }, 60000));
    EXPECT_TRUE(player.library().isEmpty());
    EXPECT_TRUE(managedFiles().isEmpty()) << qPrintable(managedFiles().join(u' '));
    EXPECT_FALSE(player.discProgress());
}

} // namespace
} // namespace lyrio
