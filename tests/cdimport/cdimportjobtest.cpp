/*
 * Runs CD imports end to end. A folder of AIFF copies stands in for a disc, and the DiscImport
 * dialog submits its rows to the Player. The tests then check the written files, their names,
 * sidecar metadata, progress, alerts and embedded covers. Covers come from a local catalogue
 * server. Every test waits until the Player stops importing before it checks anything.
 */
#include "disctestsupport.h"
#include "localcatalog.h"
#include "testenvironment.h"
#include "waitfor.h"

#include "cdimport/cdtrackimporter.h"
#include "cdimport/discimport.h"
#include "import/importer.h"
#include "library/player.h"
#include "media/mediastore.h"
#include "online/artworklibrary.h"
#include "platform/blockingwait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>

#include <gtest/gtest.h>

#include <optional>

namespace lyrio {
namespace {

using test::fixture;
using test::HttpResponse;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, so a later comparison fails instead of the test
    // aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray bytesOf(const TagLib::ByteVector& bytes)
{
    return QByteArray(bytes.data(), int(bytes.size()));
}

QByteArray pictureOf(TagLib::ID3v2::Tag* tag)
{
    // A missing tag and a tag without APIC frames both give an empty picture. With several frames,
    // the first is used.
    const TagLib::ID3v2::FrameList frames = tag ? tag->frameList("APIC") : TagLib::ID3v2::FrameList();
    return frames.isEmpty() ? QByteArray()
                            : bytesOf(static_cast<TagLib::ID3v2::AttachedPictureFrame*>(frames.front())->picture());
}

// The picture a copy carries in its own tags: the ID3v2 APIC frame of an MP3
// or AIFF file, the "covr" atom of an M4A file; empty without one.
QByteArray embeddedCover(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // The format is chosen by extension; anything other than .mp3 or .aiff is read as MPEG-4.
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        return pictureOf(file.ID3v2Tag());
    }
    if (path.endsWith(QLatin1String(".aiff"))) {
        TagLib::RIFF::AIFF::File file(name.constData());
        return pictureOf(file.tag());
    }
    TagLib::MP4::File file(name.constData());
    const TagLib::MP4::CoverArtList covers
        = file.tag() ? file.tag()->item("covr").toCoverArtList() : TagLib::MP4::CoverArtList();
    return covers.isEmpty() ? QByteArray() : bytesOf(covers.front().data());
}

// A CD import as the application wires it: the dialog hands its rows to the
// Player, whose Importer encodes them through the CD track importer into a
// managed folder under the test home. Covers come from a local server.
class CDImportJobTest : public ::testing::Test, protected test::LocalCatalog {
protected:
    CDImportJobTest()
    {
        artwork.setCatalog(&catalog);
        // Cover fetching stays off unless a test turns it on.
        dialog.setFetchCover(false);
        // Collects every progress value, including the final nullopt, in the order emitted.
        QObject::connect(&player, &Player::discProgressChanged,
                         [this] { progress.append(player.discProgress()); });
    }
    // The destructor runs before the members are destroyed, so no import is still running while
    // the objects it uses go away.
    ~CDImportJobTest() override { EXPECT_TRUE(test::waitFor([this] { return !player.importing(); }, 60000)); }

    // Puts copies of the fixtures on a "disc" named `name`, as
    // "1 Audio Track.aiff", "2 Audio Track.aiff", …, and chooses it.
    void chooseDisc(const QStringList& sources, const QString& name = QStringLiteral("Audio CD"))
    {
        const QString folder = discs.path() + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        for (qsizetype i = 0; i < sources.size(); ++i) {
            // Numbered from 1, so the first copy is "1 Audio Track.aiff".
            const QString target = folder + QStringLiteral("/%1 Audio Track.aiff").arg(i + 1);
            ASSERT_TRUE(QFile::copy(fixture(sources.at(i)), target));
        }
        // The fake chooser answers the folder prompt with this disc folder.
        chooser.answer = {QUrl::fromLocalFile(folder)};
        dialog.chooseDisc();
        ASSERT_EQ(dialog.rows().size(), sources.size());
    }

    void submitAndWait()
    {
        dialog.submit();
        // Checked before waiting, so a submit that never starts an import cannot pass as a
        // finished one.
        ASSERT_TRUE(player.importing());
        ASSERT_TRUE(test::waitFor([this] { return !player.importing(); }, 60000));
    }

    [[nodiscard]] QString managed(const QString& relative) const { return root.path() + QLatin1Char('/') + relative; }

    test::StandardStore standard;
    MemorySettingsStore defaults;
    MemorySettingsStore dialogSettings;
    // QTemporaryDir fills in the XXXXXX, giving each test fresh folders under the test home that
    // are removed afterwards.
    QTemporaryDir discs{test::home() + QStringLiteral("/discs-XXXXXX")};
    QTemporaryDir root{test::home() + QStringLiteral("/Lyrio-XXXXXX")};
    QTemporaryDir artworkFolder{test::home() + QStringLiteral("/artwork-XXXXXX")};
    // Members are built in declaration order. The Player must therefore come before the importer
    // and the dialog that take it.
    Player player{QUrl::fromLocalFile(root.path()), defaults};
    ArtworkLibrary artwork{artworkFolder.path()};
    CDTrackImporter reader{artwork};
    Importer importer{player, &reader};
    test::FakeChooser chooser;
    DiscImport dialog{player, artwork, chooser, dialogSettings};
    QList<std::optional<DiscProgress>> progress;
};

TEST_F(CDImportJobTest, ATrackAtATimeIsEncodedAndCopiedWithItsNames)
{
    chooseDisc({QStringLiteral("cd-stereo.aiff"), QStringLiteral("cd-mono-48k.wav"), QStringLiteral("cd-stereo.aiff")});
    dialog.setAlbum(QStringLiteral("Kind of Blue"));
    dialog.setArtist(QStringLiteral("Miles Davis"));
    dialog.setRowTitle(0, QStringLiteral("So What"));
    dialog.setRowTitle(1, QStringLiteral("Freddie Freeloader"));
    dialog.setRowTitle(2, QStringLiteral("Blue in Green"));
    dialog.setEncoding(CDEncoding::mp3);
    submitAndWait();

    // One value per track in disc order, then nullopt once the import ends.
    EXPECT_EQ(progress, (QList<std::optional<DiscProgress>>{DiscProgress{0, 3}, DiscProgress{1, 3},
                                                             DiscProgress{2, 3}, std::nullopt}));
    EXPECT_EQ(player.alert(), QStringLiteral("Imported 3 of 3 CD tracks."));
    EXPECT_EQ(player.importRevision(), 1);

    const QStringList titles{QStringLiteral("So What"), QStringLiteral("Freddie Freeloader"),
                             QStringLiteral("Blue in Green")};
    ASSERT_EQ(player.library().size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Track& track = player.library().at(i);
        // The number is padded to two digits, so track 1, "So What", becomes "01 So What.mp3".
        const QString name = QStringLiteral("%1 %2.mp3").arg(i + 1, 2, 10, QLatin1Char('0')).arg(titles.at(i));
        EXPECT_EQ(track.path(), managed(QStringLiteral("Kind of Blue/Miles Davis/") + name));
        EXPECT_TRUE(QFile::exists(track.path()));
        EXPECT_EQ(track.title(), titles.at(i));
        EXPECT_NEAR(track.duration(), 1.0, 0.06);
        // The sidecar next to each copy holds its track number, title, artist and album as JSON.
        EXPECT_EQ(CDTrackMetadata::fromJson(fileBytes(MediaStore::metadataSidecar(track.url()).toLocalFile())),
                  (CDTrackMetadata{i + 1, titles.at(i), QStringLiteral("Miles Davis"), QStringLiteral("Kind of Blue")}));
        EXPECT_TRUE(player.savedPaths().contains(track.path()));
    }
}

TEST_F(CDImportJobTest, AFailingTrackIsReportedInsteadOfTheImportedMessage)
{
    // The middle fixture fails to decode; the tracks on either side still import.
    chooseDisc({QStringLiteral("cd-stereo.aiff"), QStringLiteral("cd-3ch.aiff"), QStringLiteral("cd-stereo.aiff")});
    dialog.setEncoding(CDEncoding::mp3);
    submitAndWait();

    EXPECT_EQ(player.alert(), QStringLiteral("Could not read 1 files:\n2 Audio Track.aiff: The audio could not be decoded."));
    EXPECT_EQ(progress.last(), std::nullopt);
    ASSERT_EQ(player.library().size(), 2);
    // With no names set, the third copy goes under "Audio CD/Unknown Artist" and keeps its number,
    // 03.
    EXPECT_EQ(player.library().at(1).path(), managed(QStringLiteral("Audio CD/Unknown Artist/03 3 Audio Track.mp3")));

    // A track the disc map does not name fails the same way.
    const QUrl named = dialog.rows().at(0).id;
    const QUrl unnamed = dialog.rows().at(2).id;
    // The metadata map names only the first URL. The unnamed one fails with the decode message,
    // and the named one imports as WAV.
    player.add({named, unnamed}, false, false,
               {{named, CDTrackMetadata{1, QStringLiteral("One"), QStringLiteral("A"), QStringLiteral("B")}}},
               CDEncoding::wav);
    ASSERT_TRUE(test::waitFor([this] { return !player.importing(); }, 60000));
    EXPECT_EQ(player.alert(), QStringLiteral("Could not read 1 files:\n3 Audio Track.aiff: The audio could not be decoded."));
    // The named track is filed under album B and artist A, taken from its metadata.
    EXPECT_TRUE(QFile::exists(managed(QStringLiteral("B/A/01 One.wav"))));
}

TEST_F(CDImportJobTest, EveryCopyCarriesTheAlbumsOwnCoverInItsTags)
{
    const struct {
        CDEncoding encoding;
        const char* album;
    } cases[] = {{CDEncoding::mp3, "Giant Steps"}, {CDEncoding::m4a, "Ballads"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.album);
        const auto target
            = ArtworkLibrary::Target::album(AlbumID(QStringLiteral("John Coltrane"), QString::fromLatin1(c.album)));
        // The album's cover is stored before import. Every copy must embed exactly those bytes.
        waitForTask(artwork.apply(QUrl::fromLocalFile(fixture(QStringLiteral("cover.jpg"))), target));
        const ArtworkRef cover = artwork.custom(target);
        ASSERT_TRUE(cover);
        chooseDisc({QStringLiteral("cd-stereo.aiff"), QStringLiteral("cd-mono-48k.wav")}, QString::fromLatin1(c.album));
        dialog.setAlbum(QString::fromLatin1(c.album));
        dialog.setArtist(QStringLiteral("John Coltrane"));
        dialog.setEncoding(c.encoding);
        // The library keeps tracks from earlier cases, so only the ones added after this point are
        // checked.
        const qsizetype before = player.library().size();
        submitAndWait();
        ASSERT_EQ(player.library().size(), before + 2);
        for (const Track& track : player.library().mid(before))
            EXPECT_EQ(embeddedCover(track.path()), cover->bytes()) << qPrintable(track.path());
    }
}

TEST_F(CDImportJobTest, ACoverDownloadedWithTheImportIsInEveryCopyAndAFailedOneLeavesThemWithout)
{
    const QString releaseID = QStringLiteral("00000000-0000-4000-8000-000000000007");
    const QList<CatalogRecording> songs{{QStringLiteral("One")}, {QStringLiteral("Two")}, {QStringLiteral("Three")}};
    QFile png(fixture(QStringLiteral("cover.png")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    HttpResponse served = HttpResponse::withStatus(200, png.readAll());
    // Later than the tracks take to encode: the copies wait for it.
    served.delay = std::chrono::milliseconds(500);
    const struct {
        const char* album;
        HttpResponse answer;
        bool covered;
    } cases[] = {{"Served", served, true}, {"Missing", HttpResponse::withStatus(404), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.album);
        const QString album = QString::fromLatin1(c.album);
        // The front cover is asked for by release ID. The second case answers 404.
        server.route("/release/" + releaseID.toLatin1() + "/front-500", c.answer);
        chooseDisc({QStringLiteral("cd-stereo.aiff"), QStringLiteral("cd-mono-48k.wav"), QStringLiteral("cd-stereo.aiff")},
                   album);
        dialog.setAlbum(album);
        dialog.setArtist(QStringLiteral("Sonny Rollins"));
        // Applying the release sets the release ID that the cover request uses.
        dialog.apply(CatalogRelease{releaseID, album, QList<CatalogMedium>{CatalogMedium{songs}}});
        ASSERT_EQ(dialog.releaseID(), releaseID);
        dialog.setFetchCover(true);
        const qsizetype before = player.library().size();
        submitAndWait();
        ASSERT_EQ(player.library().size(), before + 3);
        EXPECT_EQ(player.alert(), QStringLiteral("Imported 3 of 3 CD tracks."));
        // A downloaded cover becomes the album's custom artwork. Its presence decides what each
        // copy should embed.
        const ArtworkRef cover = artwork.custom(ArtworkLibrary::Target::album(AlbumID(dialog.artist(), album)));
        ASSERT_EQ(bool(cover), c.covered);
        for (const Track& track : player.library().mid(before))
            EXPECT_EQ(embeddedCover(track.path()), cover ? cover->bytes() : QByteArray()) << qPrintable(track.path());
    }
}

} // namespace
} // namespace lyrio
