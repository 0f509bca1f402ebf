/*
 * Tests importDiscTrack, which encodes a source file into a chosen format and files it under the
 * managed root with its names, tags, cover and a metadata sidecar. The fixture points TMPDIR at a
 * private temporary folder, so each test can check that the work folders the import makes there
 * are gone afterwards. Successful imports are checked as tracks, as a copy read without its
 * sidecar, and for FLAC through external reference tools. Failed imports must give a reason in
 * copyError and leave both the temporary and managed folders empty.
 */
#include "tagproperties.h"
#include "testenvironment.h"

#include "cdimport/disctrackimport.h"
#include "media/mediastore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lyrio {
namespace {

using test::fixture;

// Gives an empty array when the file can't be opened, so a missing file compares unequal to real
// bytes instead of throwing.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Includes hidden entries and skips . and .., so any leftover work file shows up.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Points the temporary folder (where work folders go) at a fresh folder for
// the test's life.
class DiscTrackImportTest : public ::testing::Test {
protected:
    // Saves the caller's TMPDIR first so TearDown can put it back after the test redirects it.
    void SetUp() override
    {
        m_previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("TMPDIR", m_previous); }

    // Both folders exist before SetUp runs and are removed with their contents when the fixture is
    // destroyed.
    QTemporaryDir temporary{test::home() + QStringLiteral("/tmp-XXXXXX")};
    QTemporaryDir managed{test::home() + QStringLiteral("/managed-XXXXXX")};

    // The managed library root that importDiscTrack files tracks under.
    [[nodiscard]] QUrl root() const { return QUrl::fromLocalFile(managed.path()); }

private:
    QByteArray m_previous;
};

// Track 3 with title, artist and album. The track number becomes the "03" prefix of the filed
// name.
const CDTrackMetadata metadata{3, QStringLiteral("Naima"), QStringLiteral("John Coltrane"),
                               QStringLiteral("Giant Steps")};

TEST_F(DiscTrackImportTest, EncodesMeasuresAndCopiesEachTrackWithItsNames)
{
    // Every encoding once, with sources alternating between stereo AIFF and mono 48 kHz WAV.
    const struct {
        CDEncoding encoding;
        const char* source;
        const char* extension;
    } cases[] = {
        {CDEncoding::aiff, "cd-stereo.aiff", "aiff"},
        {CDEncoding::wav, "cd-mono-48k.wav", "wav"},
        {CDEncoding::m4a, "cd-stereo.aiff", "m4a"},
        {CDEncoding::mp3, "cd-mono-48k.wav", "mp3"},
        {CDEncoding::flac, "cd-stereo.aiff", "flac"},
    };
    // Extra tags beyond the metadata: trackCount 7 turns track 3 into TRACKNUMBER "3/7", and disc
    // 1 of 2 into DISCNUMBER "1/2".
    TrackTags tags = discTrackTags(metadata);
    tags.trackCount = 7;
    tags.disc = 1;
    tags.discCount = 2;
    tags.year = 1960;
    tags.cover = fileBytes(fixture(QStringLiteral("cover.jpg")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const ChunkEntry outcome
            = importDiscTrack(QUrl::fromLocalFile(fixture(QString::fromLatin1(c.source))), metadata, c.encoding, root(),
                              tags);
        // On failure, prints the import's copyError so the reason appears in the test output.
        ASSERT_TRUE(outcome.track) << qPrintable(outcome.copyError.value_or(QString()));
        EXPECT_FALSE(outcome.copyError);
        const Track& track = *outcome.track;
        // Filed as root/album/artist/"NN title.ext", with the track number padded to two digits: 3
        // gives "03 Naima".
        EXPECT_EQ(track.path(), managed.path() + QStringLiteral("/Giant Steps/John Coltrane/03 Naima.")
                                    + QString::fromLatin1(c.extension));
        EXPECT_TRUE(QFile::exists(track.path()));
        EXPECT_EQ(track.title(), metadata.title);
        EXPECT_EQ(track.artist(), metadata.artist);
        EXPECT_EQ(track.album(), metadata.album);
        // The imported track reports no art, while the sidecar-free copy read below does. That
        // contrast shows the cover is embedded in the file itself.
        EXPECT_FALSE(track.art());
        // The fixtures last about one second; encoders may pad a little, hence the 0.06 s
        // tolerance.
        EXPECT_NEAR(track.duration(), 1.0, 0.06);
        // The sidecar's JSON must round-trip to exactly the metadata passed in.
        EXPECT_EQ(CDTrackMetadata::fromJson(fileBytes(MediaStore::metadataSidecar(track.url()).toLocalFile())),
                  metadata);
        // Each import must remove its work folder from the temporary folder.
        EXPECT_TRUE(entries(temporary.path()).isEmpty()) << qPrintable(entries(temporary.path()).join(u' '));

        // The file names itself without its sidecar, as a copy brought
        // back from elsewhere does.
        const QString alone = temporary.path() + QStringLiteral("/alone.") + QString::fromLatin1(c.extension);
        // The copy sits outside the managed root and has no sidecar, so every name read back must
        // come from the file's own tags.
        ASSERT_TRUE(QFile::copy(track.path(), alone));
        const auto read = Track::read(QUrl::fromLocalFile(alone), false, root());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->title(), metadata.title);
        EXPECT_EQ(read->artist(), metadata.artist);
        EXPECT_EQ(read->album(), metadata.album);
        EXPECT_TRUE(read->art()) << "the cover is embedded";
        const QMap<QString, QString> expected{{QStringLiteral("ALBUMARTIST"), metadata.artist},
                                              {QStringLiteral("TRACKNUMBER"), QStringLiteral("3/7")},
                                              {QStringLiteral("DISCNUMBER"), QStringLiteral("1/2")},
                                              {QStringLiteral("DATE"), QStringLiteral("1960")}};
        // Reads just these keys from the file and expects exactly these values.
        EXPECT_EQ(test::tagProperties(alone, expected.keys()), expected);
        // Removed so the next case's empty-temporary check still holds.
        QFile::remove(alone);
    }
}

// What another program makes of an imported FLAC file: the reference
// tools' own reading of its Vorbis comments and PICTURE block, and of its
// audio against the MD5 signature the encoder wrote.
TEST_F(DiscTrackImportTest, AFlacCopyNamesItselfToOtherPrograms)
{
    // Only trackCount is added, so TRACKNUMBER is expected as "3/7".
    TrackTags tags = discTrackTags(metadata);
    tags.trackCount = 7;
    tags.cover = fileBytes(fixture(QStringLiteral("cover.jpg")));
    const ChunkEntry outcome = importDiscTrack(QUrl::fromLocalFile(fixture(QStringLiteral("cd-stereo.aiff"))),
                                               metadata, CDEncoding::flac, root(), tags);
    ASSERT_TRUE(outcome.track) << qPrintable(outcome.copyError.value_or(QString()));
    const QString file = outcome.track->path();
    // Runs a tool for up to 30 seconds, expects exit code 0 (reporting its stderr otherwise) and
    // returns its stdout.
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program);
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(program) << ": "
                                         << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };

    // Exports the comments one per line. SkipEmptyParts drops the trailing empty line.
    const QStringList comments = run(QStringLiteral("metaflac"), {QStringLiteral("--export-tags-to=-"), file})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& comment :
         {QStringLiteral("TITLE=Naima"), QStringLiteral("ARTIST=John Coltrane"), QStringLiteral("ALBUM=Giant Steps"),
          QStringLiteral("ALBUMARTIST=John Coltrane"), QStringLiteral("TRACKNUMBER=3/7")})
        EXPECT_TRUE(comments.contains(comment)) << qPrintable(comment) << " in " << qPrintable(comments.join(u' '));

    const QString picture = temporary.path() + QStringLiteral("/picture");
    // Writes the embedded picture into the temporary folder, then compares it byte for byte with
    // the cover that was passed in.
    run(QStringLiteral("metaflac"), {QStringLiteral("--export-picture-to=") + picture, file});
    EXPECT_EQ(fileBytes(picture), tags.cover);
    const QString blocks = run(QStringLiteral("metaflac"), {QStringLiteral("--list"), QStringLiteral("--block-type=PICTURE"), file});
    // The picture block must say front cover (type 3) and JPEG.
    EXPECT_TRUE(blocks.contains(QStringLiteral("type: 3 (Cover (front))"))) << qPrintable(blocks);
    EXPECT_TRUE(blocks.contains(QStringLiteral("MIME type: image/jpeg"))) << qPrintable(blocks);

    const QString probed = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                           QStringLiteral("-show_entries"),
                                                           QStringLiteral("format_tags=title,track"), file});
    EXPECT_TRUE(probed.contains(QStringLiteral("TAG:TITLE=Naima"))) << qPrintable(probed);
    // Decodes the whole file and checks it against the encoder's MD5 signature. A mismatch fails
    // through run's exit-code check.
    run(QStringLiteral("flac"), {QStringLiteral("--test"), QStringLiteral("--silent"), file});
}

TEST_F(DiscTrackImportTest, AFailedTrackGivesItsReasonAndLeavesNothingBehind)
{
    // Three undecodable or absent sources, each checked for the start of its reason and for no
    // leftovers.
    const struct {
        const char* source;
        CDEncoding encoding;
        const char* reason; // the start of the reason
    } cases[] = {
        {"cd-3ch.aiff", CDEncoding::mp3, "The audio could not be decoded."},
        {"cd-empty.aiff", CDEncoding::aiff, "The audio could not be decoded."},
        {"missing.aiff", CDEncoding::wav, "The file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const ChunkEntry outcome
            = importDiscTrack(QUrl::fromLocalFile(fixture(QString::fromLatin1(c.source))), metadata, c.encoding, root(),
                              discTrackTags(metadata));
        EXPECT_FALSE(outcome.track);
        const QString reason = outcome.copyError.value_or(QString());
        EXPECT_TRUE(reason.startsWith(QString::fromLatin1(c.reason))) << qPrintable(reason);
        // Nothing in the work area and nothing filed in the library.
        EXPECT_TRUE(entries(temporary.path()).isEmpty());
        EXPECT_TRUE(entries(managed.path()).isEmpty());
    }
}

TEST_F(DiscTrackImportTest, AWorkFolderThatCannotBeMadeFailsTheTrack)
{
    // Creates a plain file, then points TMPDIR at it so no work folder can be made beneath it.
    // TearDown restores TMPDIR.
    QFile blocker(temporary.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    qputenv("TMPDIR", blocker.fileName().toLocal8Bit());
    const ChunkEntry outcome
        = importDiscTrack(QUrl::fromLocalFile(fixture(QStringLiteral("cd-stereo.aiff"))), metadata, CDEncoding::aiff,
                          root(), discTrackTags(metadata));
    EXPECT_FALSE(outcome.track);
    const QString reason = outcome.copyError.value_or(QString());
    // The reason names the folder that could not be made, and nothing reaches the library.
    EXPECT_TRUE(reason.startsWith(QStringLiteral("The folder “"))) << qPrintable(reason);
    EXPECT_TRUE(entries(managed.path()).isEmpty());
}

} // namespace
} // namespace lyrio
