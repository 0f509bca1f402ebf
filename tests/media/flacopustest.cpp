// FLAC and Opus files, which the library takes when the user asks for them.
#include "mediatestsupport.h"

#include "media/flacframes.h"
#include "media/oggcodec.h"
#include "model/track.h"

using namespace lyrio;
using namespace lyrio::test;

namespace {

class ReadFlacAndOpus : public ScratchFolder {
protected:
    [[nodiscard]] std::optional<Track> read(const QString& file, FormatSet formats) const
    {
        return Track::read(QUrl::fromLocalFile(file), false, url(QStringLiteral("Lyrio")), formats);
    }
};

const QString blueInGreen = QStringLiteral("Blue in Green");

} // namespace

TEST_F(ReadFlacAndOpus, ReadsEachKindWhenTheyAreAddedAndRefusesThemOtherwise)
{
    const QByteArray jpeg = contents(fixture(QStringLiteral("cover.jpg")));
    const struct {
        const char* fixture;
        bool tagged;
        QByteArray art;
        double duration;
        double tolerance;
        bool standard; // read when only the standard formats are taken
    } cases[] = {
        // Vorbis comments, a PICTURE block; two seconds exactly by STREAMINFO.
        { "tagged.flac", true, jpeg, 2.0, 0, false },
        { "plain.flac", false, {}, 2.0, 0, false },
        { "hires.flac", false, {}, 2.0, 0, false }, // 24 bits at 96 kHz
        // Opus comments, a METADATA_BLOCK_PICTURE; the last granule less the
        // pre-skip, at 48 kHz.
        { "tagged.opus", true, jpeg, 2.0, 0, false },
        { "plain.opus", false, {}, 2.0, 0, false }, // encoded from 44.1 kHz
        { "output-gain.opus", false, {}, 2.0, 0, false },
        // Streams in files named as Ogg Vorbis: read by their codec.
        { "opus-stream.ogg", true, {}, 2.0, 0, false },
        { "flac-stream.oga", true, {}, 2.0, 0, false },
        { "tagged.ogg", true, jpeg, 2.0, 0.01, true },
        // A .opus holding Vorbis is read as the Vorbis it is.
        { "vorbis-stream.opus", true, jpeg, 2.0, 0.01, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString name = QString::fromUtf8(c.fixture);
        const QString file = place(name, name);
        EXPECT_EQ(read(file, FormatSet::standard).has_value(), c.standard);
        const std::optional<Track> track = read(file, FormatSet::withFlacAndOpus);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->title(), c.tagged ? blueInGreen : QFileInfo(name).completeBaseName());
        EXPECT_EQ(track->artist(), c.tagged ? QStringLiteral("Miles Davis") : unknownArtist);
        EXPECT_EQ(track->album(), c.tagged ? QStringLiteral("Kind of Blue") : unknownAlbum);
        EXPECT_NEAR(track->duration(), c.duration, c.tolerance);
        EXPECT_EQ(track->art() ? track->art()->bytes() : QByteArray(), c.art);
    }
    // The comments' album facts, as Ogg Vorbis comments give them.
    EXPECT_EQ(read(fixture(QStringLiteral("tagged.flac")), FormatSet::withFlacAndOpus)->facts(),
        (AlbumFacts { QStringLiteral("The Quintet"), 2, 7, 1959, false }));
}

TEST_F(ReadFlacAndOpus, FilesWithoutAudioGiveNoTrack)
{
    const QByteArray flac = contents(fixture(QStringLiteral("tagged.flac")));
    const QByteArray opus = contents(fixture(QStringLiteral("tagged.opus")));
    const QByteArray noise = QByteArray(8192, '\x5A');
    const struct {
        const char* name;
        QByteArray bytes;
    } written[] = {
        { "empty.flac", {} },
        { "empty.opus", {} },
        { "noise.flac", noise },
        { "noise.opus", noise },
        { "no-frames.flac", contents(fixture(QStringLiteral("no-frames.flac"))) },
        { "inside-metadata.flac", flac.left(200) },
        { "headers-only.opus", opus.left(300) },
        { "mp3-as.flac", contents(fixture(QStringLiteral("tagged.mp3"))) },
        { "flac-as.opus", flac },
        { "ogg-with-mp3.oga", QByteArray("OggS") + contents(fixture(QStringLiteral("tagged.mp3"))) },
    };
    for (const auto& c : written)
        EXPECT_FALSE(read(write(QString::fromUtf8(c.name), c.bytes), FormatSet::withFlacAndOpus)) << c.name;
}

TEST_F(ReadFlacAndOpus, OggFilesAreToldByTheirStream)
{
    const struct {
        const char* fixture;
        OggCodec codec;
        bool decodedFirst; // played from a decoded temporary file
    } cases[] = {
        { "tagged.ogg", OggCodec::vorbis, true },
        { "plain.oga", OggCodec::vorbis, true },
        { "vorbis-stream.opus", OggCodec::vorbis, true },
        { "tagged.opus", OggCodec::opus, false },
        { "opus-stream.ogg", OggCodec::opus, false },
        { "flac-stream.oga", OggCodec::flac, false },
        { "tagged.flac", OggCodec::none, false },
        { "tagged.mp3", OggCodec::none, false },
    };
    for (const auto& c : cases) {
        const QString file = fixture(QString::fromUtf8(c.fixture));
        EXPECT_EQ(oggCodecOfFile(file), c.codec) << c.fixture;
        const Track track(QUrl::fromLocalFile(file), {}, {}, {}, 1, nullptr);
        EXPECT_EQ(isOggVorbis(track), c.decodedFirst) << c.fixture;
    }
    // An unreadable Ogg Vorbis file is decoded first, which reports it.
    EXPECT_TRUE(isOggVorbis(Track(url(QStringLiteral("gone.ogg")), {}, {}, {}, 1, nullptr)));
    EXPECT_EQ(oggCodec(QByteArray("OggS")), OggCodec::none);
}

TEST(FlacFrames, HeadersAreCheckedByTheirCodesAndCrc)
{
    FlacStreamInfo info;
    info.maxBlockSize = 4096;
    info.sampleRate = 44100;
    info.channels = 2;
    info.bitsPerSample = 16;
    // Fixed block size 4096 (code 12), 44.1 kHz (code 9), left/side stereo
    // (8), 16 bits (4), frame number 3; then its CRC-8.
    const QByteArray header = QByteArray::fromHex("FFF8C988032A");
    const auto frame = parseFrameHeader(header.constData(), header.size(), info);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->firstSample, 3U * 4096U);
    EXPECT_EQ(frame->blockSize, 4096);

    QByteArray badCrc = header;
    badCrc[5] = char(header[5] ^ 1);
    EXPECT_FALSE(parseFrameHeader(badCrc.constData(), badCrc.size(), info));
    info.channels = 1; // a frame of another stream
    EXPECT_FALSE(parseFrameHeader(header.constData(), header.size(), info));
    EXPECT_FALSE(parseFrameHeader(header.constData(), 4, info));
    EXPECT_FALSE(parseStreamInfo(QByteArray(33, '\0')));
}
