/*
 * Checks Track::read across formats: which fields come from tags, which come from sidecars,
 * folders or cover files, how durations are measured, and which files are refused as not playable
 * audio. ReadTrack passes the scratch folder's Lyrio subfolder as the managed root, so the layout
 * rules apply only to files placed under it. Most tests first copy a fixture into the scratch
 * folder with place() and read the copy.
 */
#include "mediatestsupport.h"

#include "media/mediastore.h"
#include "model/cdtrackmetadata.h"
#include "model/track.h"

#include <taglib/mpegfile.h>

#include <QHash>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// inferAlbum defaults to false, so a folder name becomes the album only where a test asks for it
// or the file lies under the managed root.
class ReadTrack : public ScratchFolder {
protected:
    [[nodiscard]] std::optional<Track> read(const QString& file, bool inferAlbum = false) const
    {
        return Track::read(QUrl::fromLocalFile(file), inferAlbum, url(QStringLiteral("Lyrio")));
    }
};

const QString blueInGreen = QStringLiteral("Blue in Green");
const QString milesDavis = QStringLiteral("Miles Davis");
const QString kindOfBlue = QStringLiteral("Kind of Blue");

} // namespace

TEST_F(ReadTrack, ReadsEveryFormatFromItsTags)
{
    const QByteArray jpeg = contents(fixture(QStringLiteral("cover.jpg")));
    const QByteArray png = contents(fixture(QStringLiteral("cover.png")));
    // Tagged fixtures must give the tagged title, artist and album, plus any embedded artwork.
    // Untagged ones fall back to the file name without its extension and to the unknownArtist and
    // unknownAlbum placeholders. Every fixture holds about two seconds of audio.
    const struct {
        const char* fixture;
        const char* title; // null: the file's name
        bool tagged;
        QByteArray art;
    } cases[] = {
        { "tagged.mp3", "Blue in Green", true, jpeg },
        { "tagged.m4a", "Blue in Green", true, png },
        { "tagged.wav", "Blue in Green", true, {} },
        { "tagged.aiff", "Blue in Green", true, jpeg },
        { "tagged.ogg", "Blue in Green", true, jpeg },
        { "alac.m4a", "Lossless", false, {} },
        // Codecs TagLib does not measure, and RF64: the decoder measures them.
        { "ac3.m4a", "Blue in Green", true, png },
        { "eac3.m4a", "Blue in Green", true, {} },
        { "flac.m4a", "Blue in Green", true, {} },
        { "opus.m4a", "Blue in Green", true, {} },
        { "rf64.wav", "Blue in Green", true, {} },
        { "plain.mp3", nullptr, false, {} },
        { "plain.m4a", nullptr, false, {} },
        { "plain.wav", nullptr, false, {} },
        { "plain.wave", nullptr, false, {} },
        { "plain.aif", nullptr, false, {} },
        { "plain.aifc", nullptr, false, {} },
        { "plain.ogg", nullptr, false, {} },
        { "plain.oga", nullptr, false, {} },
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.fixture);
        // Copied into in/, outside the managed root, and read with inferAlbum false, so no album
        // can come from the folder.
        const QString file = place(name, QStringLiteral("in/") + name);
        const std::optional<Track> track = read(file);
        ASSERT_TRUE(track) << c.fixture;
        EXPECT_EQ(track->url(), QUrl::fromLocalFile(file));
        // completeBaseName drops only the last suffix, so plain.wave gives plain.
        EXPECT_EQ(track->title(), c.title ? QString::fromUtf8(c.title) : QFileInfo(name).completeBaseName())
            << c.fixture;
        EXPECT_EQ(track->artist(), c.tagged ? milesDavis : unknownArtist) << c.fixture;
        EXPECT_EQ(track->album(), c.tagged ? kindOfBlue : unknownAlbum) << c.fixture;
        EXPECT_NEAR(track->duration(), 2.0, 0.1) << c.fixture;
        // A track without artwork compares as empty bytes, which matches the cases with no
        // picture.
        EXPECT_EQ(track->art() ? track->art()->bytes() : QByteArray(), c.art) << c.fixture;
    }
}

TEST_F(ReadTrack, AlbumFactsFromEveryFormatsOwnFields)
{
    // Album artist, disc 2, track 7, year 1959 and the compilation flag. Only the number before
    // the slash is kept: 2 of 2/3 and 7 of 07/12.
    const AlbumFacts full{QStringLiteral("The Orchestra"), 2, 7, 1959, true};
    const struct {
        const char* fixture;
        AlbumFacts facts;
    } cases[] = {
        // Disc "2/3", track "07/12" (or a bare "7"), album artist, the
        // compilation flag and a year.
        {"facts-v23.mp3", full}, // ID3v2.3: TPE2, TPOS, TRCK, TCMP, TYER
        {"facts-v24.mp3", full}, // ID3v2.4, TDRC "1959-08-17", track "7"
        {"facts.m4a", full}, // aART, disk, trkn, cpil, ©day
        {"facts.ogg", full}, // ALBUMARTIST, DISCNUMBER, TRACKNUMBER, COMPILATION, DATE
        {"facts-space.ogg", full}, // "ALBUM ARTIST", track "7"
        {"facts.wav", full}, // an ID3 chunk
        {"facts.aiff", full},
        // Missing everything.
        {"tagged.mp3", {}}, {"plain.m4a", {}}, {"plain.ogg", {}}, {"plain.wav", {}}, {"plain.aif", {}},
    };
    for (const auto& c : cases) {
        // Read where the fixture lies, without copying it first.
        const std::optional<Track> track = read(fixture(QString::fromUtf8(c.fixture)));
        ASSERT_TRUE(track) << c.fixture;
        EXPECT_EQ(track->facts(), c.facts) << c.fixture;
        // albumArtist() falls back to the track artist when no album artist is present.
        EXPECT_EQ(track->albumArtist(), c.facts.albumArtist.value_or(track->artist())) << c.fixture;
    }
}

TEST_F(ReadTrack, VeryShortFilesAreAudio)
{
    for (const QString& name : { QStringLiteral("short.mp3"), QStringLiteral("short.m4a") }) {
        const std::optional<Track> track = read(place(name, name));
        ASSERT_TRUE(track) << qPrintable(name);
        // A duration above 0.04 s shows that the few frames present were measured, not rejected as
        // too short.
        EXPECT_GT(track->duration(), 0.04);
    }
}

TEST_F(ReadTrack, FilesThatAreNotPlayableAudioGiveNoTrack)
{
    const QByteArray mp3 = contents(fixture(QStringLiteral("tagged.mp3")));
    // A fixed pattern with every value below 251, so each run tests the same bytes.
    QByteArray random(8192, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    // MPEG frame headers with nothing decodable after them: TagLib takes them.
    QByteArray syncWords;
    // Ten blocks of a four-byte header plus 413 filler bytes, 417 bytes each.
    for (int i = 0; i < 10; ++i)
        syncWords += QByteArray("\xFF\xFB\x90\x64", 4) + random.mid(i * 413, 413);

    const struct {
        const char* name;
        QByteArray bytes;
    } written[] = {
        { "random.mp3", random },
        { "random.m4a", random },
        { "random.wav", random },
        { "random.aiff", random },
        { "random.ogg", random },
        { "sync.mp3", syncWords },
        { "zeros.mp3", QByteArray(20000, '\0') },
        { "empty.mp3", {} },
        { "empty.ogg", {} },
        { "text.mp3", "not audio at all\n" },
        { "image.mp3", contents(fixture(QStringLiteral("cover.jpg"))) },
        { "cut-inside-tag.mp3", mp3.left(200) },
        { "cut.wav", contents(fixture(QStringLiteral("tagged.wav"))).left(100000) },
        { "cut.aiff", contents(fixture(QStringLiteral("tagged.aiff"))).left(100000) },
        { "cut.m4a", contents(fixture(QStringLiteral("tagged.m4a"))).left(20000) },
        { "cut.ogg", contents(fixture(QStringLiteral("tagged.ogg"))).left(300) },
        { "mp3-as.ogg", mp3 },
        { "ogg-as.mp3", contents(fixture(QStringLiteral("tagged.ogg"))) },
    };
    // Each is written under a name that claims a format, some of them the wrong format for their
    // contents. None of them may yield a track.
    for (const auto& c : written)
        EXPECT_FALSE(read(write(QString::fromUtf8(c.name), c.bytes))) << c.name;
    // TagLib alone takes this for audio; decoding its frames refuses it.
    TagLib::MPEG::File sync(QFile::encodeName(path(QStringLiteral("sync.mp3"))).constData());
    // TagLib accepts sync.mp3 and measures a length, so the refusal above comes from Track::read
    // decoding the frames.
    EXPECT_TRUE(sync.isValid() && sync.audioProperties()->lengthInMilliseconds() > 0);
    // TagLib measures the last three by their headers alone.
    for (const char* name : { "garbage.mp3", "empty.m4a", "text.wav", "headers-only.ogg", "no-audio-frame.mp3",
             "bad-sample-sizes.m4a", "no-media-data.m4a" })
        EXPECT_FALSE(read(place(QString::fromUtf8(name), QString::fromUtf8(name)))) << name;
    EXPECT_FALSE(read(path(QStringLiteral("missing.mp3"))));
    // A URL that is not a local file gives no track.
    EXPECT_FALSE(Track::read(QUrl(QStringLiteral("https://example.com/a.mp3")), true, MediaStore::root()));
}

TEST_F(ReadTrack, DurationIsThatOfTheAudioPresent)
{
    // Seconds of samples FFmpeg decodes from each fixture.
    QHash<QString, double> decoded;
    // Each line holds a file name and its decoded seconds, separated by one space. Lines with any
    // other field count, such as an empty line, are skipped.
    for (const QByteArray& line : contents(fixture(QStringLiteral("decoded-seconds.txt"))).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            decoded.insert(QString::fromUtf8(fields[0]), fields[1].toDouble());
    }
    for (const char* name : { "tagged.mp3", "noise.mp3", "short.mp3", "vbr-long.mp3", "vbr-short.mp3",
             "cbr.mp3", // a constant bit rate without a VBR header
             "vbr-noheader.mp3", // a variable bit rate without one
             "trailing-tags.mp3", // an APE and an ID3v2 tag after the audio
             "cut-vbr-long.mp3", "cut-vbr-short.mp3", "cut-cbr.mp3", // cut short: played up to the cut
             "ac3.m4a", "eac3.m4a", "flac.m4a", "opus.m4a", "rf64.wav",
             "cut-long.flac", "cut-long.opus" }) { // cut in half: the frames and whole pages present
        const QString file = QString::fromUtf8(name);
        // Checked first because a missing entry would read as 0 through operator[] and give a
        // meaningless comparison.
        ASSERT_TRUE(decoded.contains(file)) << name;
        // Each fixture is copied to the scratch folder under its own name. The cut-vbr-long.mp3
        // copy is read again after the loop.
        const std::optional<Track> track = read(place(file, file));
        ASSERT_TRUE(track) << name;
        // The tolerance is 2 % of the decoded length, so a 30-second file may be off by up to 0.6
        // s.
        EXPECT_NEAR(track->duration(), decoded[file], decoded[file] * 0.02) << name;
    }
    // 8 KB of a 30-second file, which its VBR header declares whole.
    EXPECT_LT(read(path(QStringLiteral("cut-vbr-long.mp3")))->duration(), 1.0);

    // The first 3,000 bytes of a tagged file: its tags and a few frames.
    const std::optional<Track> cut
        = read(write(QStringLiteral("cut.mp3"), contents(fixture(QStringLiteral("tagged.mp3"))).left(3000)));
    // The cut falls inside the audio, yet the tags before it still give the title. The duration
    // counts only the frames present, between 0.05 and 0.2 seconds.
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->title(), blueInGreen);
    EXPECT_GT(cut->duration(), 0.05);
    EXPECT_LT(cut->duration(), 0.2);
}

TEST_F(ReadTrack, ValuesOfOneTextFrameAreNotRunTogether)
{
    const std::optional<Track> track = read(place(QStringLiteral("multi-valued.mp3"), QStringLiteral("a.mp3")));
    ASSERT_TRUE(track);
    // Several values of one ID3 text frame are joined by a comma and a space.
    EXPECT_EQ(track->title(), QStringLiteral("Part One, Part Two"));
    EXPECT_EQ(track->artist(), QStringLiteral("Artist A, Artist B"));
    EXPECT_EQ(track->album(), QStringLiteral("Album, Edition"));
}

TEST_F(ReadTrack, AlbumFromTheFolderWhenTagsNameNone)
{
    // With no album tag: Downloads and Desktop (matched regardless of case) and a folder named
    // unknown album keep the placeholder. Any other parent folder names the album only when
    // inferAlbum is set. Under the managed root, the first folder below the root names the album
    // even with inferAlbum false. A file only one level below the root keeps the placeholder.
    const struct {
        const char* relative;
        bool inferAlbum;
        QString album;
    } cases[] = {
        { "Downloads/a.mp3", true, unknownAlbum },
        { "x/DESKTOP/a.mp3", true, unknownAlbum },
        { "x/unknown album/a.mp3", true, unknownAlbum },
        { "Some Folder/a.mp3", true, QStringLiteral("Some Folder") },
        { "Some Folder/a.mp3", false, unknownAlbum },
        // Inside the managed root only the layout counts, whatever inferAlbum says.
        { "Lyrio/Album Folder/Artist Folder/a.mp3", false, QStringLiteral("Album Folder") },
        { "Lyrio/Album Folder/Artist Folder/deeper/a.mp3", false, QStringLiteral("Album Folder") },
        { "Lyrio/Folder/a.mp3", true, unknownAlbum },
    };
    for (const auto& c : cases) {
        const QString file = place(QStringLiteral("plain.mp3"), QString::fromUtf8(c.relative));
        const std::optional<Track> track = read(file, c.inferAlbum);
        ASSERT_TRUE(track) << c.relative;
        EXPECT_EQ(track->album(), c.album) << c.relative << " inferAlbum " << c.inferAlbum;
        // Removed so a later case can place a file at the same path, since QFile::copy does not
        // overwrite and Some Folder/a.mp3 is used twice.
        QFile::remove(file);
    }
    // Tags win over the layout.
    const QString tagged = place(QStringLiteral("tagged.mp3"), QStringLiteral("Lyrio/A/B/t.mp3"));
    // The tags name an album, so the layout A/B under the root is not consulted.
    EXPECT_EQ(read(tagged, true)->album(), kindOfBlue);

    // A file directly in the home folder keeps the placeholder.
    const QString inHome = home() + QStringLiteral("/home-level.mp3");
    // Placed directly in the temporary home, outside the scratch folder, so its parent folder is
    // the home itself, which names no album.
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("plain.mp3")), inHome));
    EXPECT_EQ(read(inHome, true)->album(), unknownAlbum);
    QFile::remove(inHome);
}

TEST_F(ReadTrack, ManagedLayoutIsSeenThroughSymbolicLinks)
{
    const QString file = place(QStringLiteral("plain.mp3"), QStringLiteral("Lyrio/Album/Artist/a.mp3"));
    // shortcut points at the album folder, so shortcut/Artist/a.mp3 resolves to a file two levels
    // below the root and gets Album from the resolved path.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Lyrio/Album")), path(QStringLiteral("shortcut"))));
    EXPECT_EQ(read(path(QStringLiteral("shortcut/Artist/a.mp3")))->album(), QStringLiteral("Album"));
    EXPECT_EQ(read(file)->album(), QStringLiteral("Album"));
}

TEST_F(ReadTrack, NamesSidecarOverridesTheTags)
{
    // The file lies under the root's A/B layout and carries tags of its own; the names sidecar
    // written next must win over both.
    const QString file = place(QStringLiteral("tagged.m4a"), QStringLiteral("Lyrio/A/B/07 x.m4a"));
    const QString sidecar = MediaStore::metadataSidecar(QUrl::fromLocalFile(file)).toLocalFile();
    // relativeFilePath turns the sidecar's absolute path into one relative to the scratch folder,
    // which is what write() expects.
    write(QDir(path()).relativeFilePath(sidecar),
        CDTrackMetadata { 7, QStringLiteral("So What"), QStringLiteral("Quintet"), QStringLiteral("Sessions") }
            .toJson());
    const std::optional<Track> track = read(file);
    EXPECT_EQ(track->title(), QStringLiteral("So What"));
    EXPECT_EQ(track->artist(), QStringLiteral("Quintet"));
    EXPECT_EQ(track->album(), QStringLiteral("Sessions"));
    // The facts carry only the sidecar's track number: no album artist, disc or year, and
    // compilation is false.
    EXPECT_EQ(track->facts(), (AlbumFacts{std::nullopt, std::nullopt, 7, std::nullopt, false}));
    // The disc of a release of several, as the import wrote it.
    write(QDir(path()).relativeFilePath(sidecar),
        CDTrackMetadata { 7, QStringLiteral("So What"), QStringLiteral("Quintet"), QStringLiteral("Sessions"), 2 }
            .toJson());
    // The optional fifth value is the disc, and it fills the disc slot of the facts.
    EXPECT_EQ(read(file)->facts(), (AlbumFacts{std::nullopt, 2, 7, std::nullopt, false}));

    // A sidecar that does not decode is ignored.
    write(QDir(path()).relativeFilePath(sidecar), R"({"number":"7","title":"t","artist":"a","album":"b"})");
    // The number is given as a string, so decoding fails and the title falls back to the file's
    // own tag.
    EXPECT_EQ(read(file)->title(), blueInGreen);
}

TEST_F(ReadTrack, ArtworkFallsBackToSidecarThenCoverFiles)
{
    const QByteArray embedded = contents(fixture(QStringLiteral("cover.jpg")));
    const auto artOf = [this](const QString& file) {
        const std::optional<Track> track = read(file);
        return track && track->art() ? track->art()->bytes() : QByteArray();
    };
    const QString tagged = place(QStringLiteral("tagged.mp3"), QStringLiteral("album/tagged.mp3"));
    const QString plain = place(QStringLiteral("plain.mp3"), QStringLiteral("album/plain.mp3"));
    // With no embedded art and nothing beside the file, the track has no artwork.
    EXPECT_EQ(artOf(plain), QByteArray());

    // Files are added from lowest priority to highest, so each read shows the newest one taking
    // over: front.png, then folder.jpg, then cover.jpg, then the track's own cover sidecar.
    write(QStringLiteral("album/front.png"), "front");
    EXPECT_EQ(artOf(plain), QByteArray("front"));
    write(QStringLiteral("album/folder.jpg"), "folder");
    EXPECT_EQ(artOf(plain), QByteArray("folder"));
    write(QStringLiteral("album/cover.jpg"), "cover");
    EXPECT_EQ(artOf(plain), QByteArray("cover"));
    write(QStringLiteral("album/.plain.mp3.lyrio-cover"), "sidecar");
    EXPECT_EQ(artOf(plain), QByteArray("sidecar"));

    // Embedded artwork wins over everything beside the file.
    write(QStringLiteral("album/.tagged.mp3.lyrio-cover"), "sidecar");
    EXPECT_EQ(artOf(tagged), embedded);
}
