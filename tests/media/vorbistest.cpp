/*
 * Exercises decodeVorbis, which turns an Ogg Vorbis file into a temporary CAF of 16-bit
 * little-endian PCM and returns its URL, and openVorbis, which returns a decoder handle or null.
 * The fixture points TMPDIR at a folder of its own, so the tests can find the output and check
 * that failures leave nothing there. Cases cover the output's name and format, its frame count
 * against stb_vorbis, the error kinds for bad input, a full disk and cancellation, and comment or
 * setup headers whose sizes the decoder must refuse.
 */
#include "mediatestsupport.h"

#include "media/vorbis.h"
#include "model/playbackerror.h"
#include "platform/fileerror.h"

#include <QUuid>
#include <QtEndian>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <sndfile.h>

#include <thread>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Decodes into a temporary folder of the test's own.
class DecodeVorbis : public ScratchFolder {
protected:
    // TMPDIR is saved before it is overwritten, and the folder is made before any decoding,
    // because the output lands in the folder TMPDIR names.
    void SetUp() override
    {
        m_savedTemp = qgetenv("TMPDIR");
        QDir().mkpath(temp());
        qputenv("TMPDIR", QFile::encodeName(temp()));
    }
    void TearDown() override { qputenv("TMPDIR", m_savedTemp); }

    [[nodiscard]] QString temp() const { return path(QStringLiteral("tmp")); }
    [[nodiscard]] QStringList leftovers() const { return entries(QStringLiteral("tmp")); }

    // Expects decoding to throw the given error and the temporary folder to be empty afterwards,
    // so a failure may not leave a partial file behind.
    template <typename Error> void expectFailure(const QString& source, const CancellationToken& token = {})
    {
        EXPECT_THROW((void)decodeVorbis(QUrl::fromLocalFile(source), token), Error) << qPrintable(source);
        EXPECT_EQ(leftovers(), QStringList()) << qPrintable(source);
    }

private:
    QByteArray m_savedTemp;
};

// Reads the CAF header with libsndfile, giving its format, channel count, sample rate and frame
// count.
SF_INFO inspect(const QString& caf)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(QFile::encodeName(caf).constData(), SFM_READ, &info);
    EXPECT_NE(file, nullptr);
    sf_close(file);
    return info;
}

// The reference frame count, taken from the decoder's stream length; 0 when the file does not
// open.
unsigned int sampleCount(const QString& ogg)
{
    const VorbisHandle decoder = openVorbis(QUrl::fromLocalFile(ogg));
    return decoder ? stb_vorbis_stream_length_in_samples(decoder.get()) : 0;
}

} // namespace

TEST_F(DecodeVorbis, WritesLittleEndian16BitCafWithEveryFrame)
{
    const struct {
        const char* fixture;
        int channels;
    } cases[] = { { "plain.ogg", 1 }, { "tagged.ogg", 2 }, { "plain.oga", 1 } };
    for (const auto& c : cases) {
        const QString source = fixture(QString::fromUtf8(c.fixture));
        const QUrl output = decodeVorbis(QUrl::fromLocalFile(source), CancellationToken());
        EXPECT_EQ(QFileInfo(output.toLocalFile()).path(), temp());
        // The name is 'Lyrio-', a 36-character UUID, then '.caf'. Parsing the middle and writing
        // it back in upper case without braces must give the same text, so it must be a
        // well-formed upper-case UUID.
        EXPECT_TRUE(QUuid::fromString(output.fileName().mid(6, 36)).toString(QUuid::WithoutBraces).toUpper()
            == output.fileName().mid(6, 36));
        EXPECT_TRUE(output.fileName().startsWith(QStringLiteral("Lyrio-"))
            && output.fileName().endsWith(QStringLiteral(".caf")));

        const SF_INFO decoded = inspect(output.toLocalFile());
        // Every fixture, whatever its channel count, must come out as little-endian 16-bit PCM in
        // CAF.
        EXPECT_EQ(decoded.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE) << c.fixture;
        EXPECT_EQ(decoded.channels, c.channels) << c.fixture;
        EXPECT_EQ(decoded.samplerate, 44100) << c.fixture;
        // Equal frame counts show that no frame is dropped or added.
        EXPECT_EQ(decoded.frames, sampleCount(source)) << c.fixture;
        QFile::remove(output.toLocalFile());
    }
}

TEST_F(DecodeVorbis, TwoDecodingsGiveTwoFiles)
{
    const QUrl source = QUrl::fromLocalFile(fixture(QStringLiteral("plain.ogg")));
    // Each call makes a file with its own name, and neither call removes the other's output.
    EXPECT_NE(decodeVorbis(source, {}), decodeVorbis(source, {}));
    EXPECT_EQ(leftovers().size(), 2);
}

TEST_F(DecodeVorbis, UndecodableInputFailsWithInvalidAudioAndLeavesNothing)
{
    const QString other = place(QStringLiteral("tagged.mp3"), QStringLiteral("mp3.ogg"));
    const QString garbage = place(QStringLiteral("garbage.mp3"), QStringLiteral("garbage.ogg"));
    const QString empty = write(QStringLiteral("empty.ogg"), QByteArray());
    const QString cut = write(QStringLiteral("cut.ogg"), contents(fixture(QStringLiteral("tagged.ogg"))).left(200));
    // Each of these must fail as invalid audio: an MP3 under an .ogg name, garbage, an empty file,
    // the first 200 bytes of a good file, a stream with headers but no audio, and a file that does
    // not exist.
    for (const QString& source : { other, garbage, empty, cut, fixture(QStringLiteral("headers-only.ogg")),
             path(QStringLiteral("missing.ogg")) }) {
        try {
            (void)decodeVorbis(QUrl::fromLocalFile(source), {});
            ADD_FAILURE() << qPrintable(source) << " decoded";
        } catch (const PlaybackError& error) {
            // Any other exception type escapes this catch and fails the test, so the kind and the
            // type are both checked.
            EXPECT_EQ(error.kind(), PlaybackError::invalidAudio);
        }
    }
    EXPECT_EQ(leftovers(), QStringList());
    // The stream without audio opens: it fails for yielding no frame.
    EXPECT_NE(openVorbis(QUrl::fromLocalFile(fixture(QStringLiteral("headers-only.ogg")))), nullptr);
}

TEST_F(DecodeVorbis, AFailedWriteLeavesNothing)
{
    // While this limit object lives, decoding the minute-long fixture must fail with FileError and
    // remove what it had written.
    const FileSizeLimit fullDisk(16 * 1024);
    expectFailure<FileError>(fixture(QStringLiteral("minute.ogg")));
}

TEST_F(DecodeVorbis, CancellationStopsBetweenBlocksAndRemovesTheOutput)
{
    // A token cancelled before the call must still end in CancellationError, and the output must
    // still be removed.
    CancellationToken cancelled;
    cancelled.cancel();
    expectFailure<CancellationError>(fixture(QStringLiteral("minute.ogg")), cancelled);

    // Cancelled while running: as soon as the output file appears.
    const CancellationToken token;
    // Waits for the output file to appear, so the cancellation lands while decoding runs. The
    // ten-second deadline keeps the thread from spinning forever if no file ever appears.
    std::thread canceller([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (leftovers().isEmpty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // cancel is callable through a const token, which the decoding call shares by reference.
        token.cancel();
    });
    expectFailure<CancellationError>(fixture(QStringLiteral("minute.ogg")), token);
    // Joined after the decode returns, so the thread never outlives the token it captures by
    // reference.
    canceller.join();
}

namespace {

// tagged.ogg with one 32-bit field of its comment header replaced. The
// comment packet starts on the second page, after the 58-byte first page.
QByteArray withCommentField(int fieldOffset, quint32 value)
{
    QByteArray bytes = contents(fixture(QStringLiteral("tagged.ogg")));
    // An Ogg page header is 27 bytes, and its byte 26 counts the segment-table entries that
    // follow, so the packet begins after the header and that table. With 3 entries it starts at 58
    // + 27 + 3 = 88.
    const int packet = 58 + 27 + quint8(bytes.at(58 + 26));
    // Packet type 3 followed by 'vorbis' marks the comment header, which guards against a changed
    // fixture.
    EXPECT_EQ(bytes.mid(packet, 7), QByteArray("\x03vorbis"));
    // Vorbis header fields are little-endian.
    const quint32 vendorLength = qFromLittleEndian<quint32>(bytes.constData() + packet + 7);
    // Offsets: 0 the vendor length, 1 the comment count, 2 the first comment's length.
    const int offset = packet + 7 + (fieldOffset == 0 ? 0 : 4 + int(vendorLength) + 4 * (fieldOffset - 1));
    qToLittleEndian(value, bytes.data() + offset);
    return bytes;
}

} // namespace

TEST_F(DecodeVorbis, CommentHeadersWithImpossibleLengthsAreNotOpened)
{
    // The unaltered fixture opens, so a refusal below comes from the altered field alone.
    EXPECT_NE(openVorbis(QUrl::fromLocalFile(fixture(QStringLiteral("tagged.ogg")))), nullptr);
    // Lengths the decoder would trust: it allocates and loops over hundreds
    // of megabytes, or fails an allocation and then frees uninitialised
    // pointers (a crash seen with the packaged decoder).
    const struct {
        int field;
        quint32 value;
    } cases[] = { { 0, 0xFFFFFFFF }, { 0, 0x7FFFFFFF }, { 1, 0x40000000 }, { 1, 0xFFFFFFFF }, { 2, 0xFFFFFFFF },
        { 2, 0x10000 } };
    for (const auto& c : cases) {
        // Every case rewrites the same file name. openVorbis must refuse it, and decodeVorbis must
        // throw PlaybackError and leave no file.
        const QString file = write(QStringLiteral("crafted.ogg"), withCommentField(c.field, c.value));
        EXPECT_EQ(openVorbis(QUrl::fromLocalFile(file)), nullptr) << c.field << " " << c.value;
        expectFailure<PlaybackError>(file);
    }
}

TEST_F(DecodeVorbis, StreamsDeclaringHugeCodebooksAreNotOpened)
{
    // Found by fuzzing: its setup header asks for codebooks of millions of
    // entries, which took the decoder seconds and hundreds of megabytes.
    const QString file
        = sourceDir() + QStringLiteral("/tests/media/data/huge-codebooks.ogg");
    // ASSERT stops the test when the fixture is absent, instead of counting the refusal of a
    // missing file as a pass.
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(openVorbis(QUrl::fromLocalFile(file)), nullptr);
    expectFailure<PlaybackError>(file);
}
