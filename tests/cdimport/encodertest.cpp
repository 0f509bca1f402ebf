/*
 * Tests encode(), which turns a source file into the chosen CDEncoding as "Track.<ext>" inside a
 * given work folder and returns its URL. Outputs are checked by probing their format, codec, rate,
 * channels, duration and bit rate; lossless forms are also compared sample by sample with the
 * source. The error tests check which exception type each failure throws, using failureOf. They
 * require that the description is passed on and that the work folder is left empty. Each case gets
 * its own WorkFolder, so leftovers from one encoding can't mask another.
 */
#include "audioprobe.h"
#include "testenvironment.h"

#include "cdimport/cdencoder.h"
#include "model/playbackerror.h"
#include "platform/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace lyrio {
namespace {

using test::fixture;
using test::probe;

// Indexed by int(encoding), so the array must follow the enum's order. For example, mp3 gives
// "Track.mp3".
QString fileName(CDEncoding encoding)
{
    const QString extensions[] = {QStringLiteral("aiff"), QStringLiteral("wav"), QStringLiteral("m4a"),
                                  QStringLiteral("mp3"), QStringLiteral("flac")};
    return QStringLiteral("Track.") + extensions[int(encoding)];
}

// A fresh work folder per encoding, as the import gives each track.
class WorkFolder {
public:
    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QUrl url() const { return QUrl::fromLocalFile(m_dir.path()); }
    [[nodiscard]] QStringList entries() const
    {
        // Hidden and system entries are listed too, so a leftover temporary file of any kind is
        // seen.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    // A fresh folder per instance, removed with its contents when the WorkFolder is destroyed.
    QTemporaryDir m_dir{test::home() + QStringLiteral("/work-XXXXXX")};
};

QUrl encodeFixture(CDEncoding encoding, const QString& source, const QUrl& workDir)
{
    return encode(encoding, QUrl::fromLocalFile(fixture(source)), workDir);
}

// The error of the given type that encoding the fixture throws; a test
// failure when it succeeds or throws anything else.
template <typename Error>
std::optional<Error> failureOf(CDEncoding encoding, const QString& source, const QUrl& workDir)
{
    // Success is itself a test failure. Both non-matching paths return nullopt, so the caller's
    // ASSERT_TRUE stops the case.
    try {
        (void)encodeFixture(encoding, source, workDir);
        ADD_FAILURE() << "nothing thrown";
    } catch (const Error& error) {
        return error;
    } catch (const std::exception& error) {
        ADD_FAILURE() << "another error: " << error.what();
    }
    return std::nullopt;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One expected output per row. formatName and codec are compared with what probe reports.
struct OutputCase {
    CDEncoding encoding;
    const char* source;
    const char* formatName;
    const char* codec;
    int sampleRate;
    int channels;
};

TEST(CDEncoder, WritesTheChosenFormatAtTheSourcesRateAndChannels)
{
    // Sources cover stereo 44.1 kHz, mono 48 kHz, and float AIFC, which AIFF must convert to
    // 16-bit big-endian.
    const OutputCase cases[] = {
        {CDEncoding::aiff, "cd-stereo.aiff", "aiff", "pcm_s16be", 44100, 2},
        {CDEncoding::aiff, "cd-mono-48k.wav", "aiff", "pcm_s16be", 48000, 1},
        {CDEncoding::aiff, "cd-float.aifc", "aiff", "pcm_s16be", 44100, 1},
        {CDEncoding::wav, "cd-stereo.aiff", "wav", "pcm_s16le", 44100, 2},
        {CDEncoding::wav, "cd-mono-48k.wav", "wav", "pcm_s16le", 48000, 1},
        {CDEncoding::m4a, "cd-stereo.aiff", "mov,mp4,m4a,3gp,3g2,mj2", "aac", 44100, 2},
        {CDEncoding::m4a, "cd-mono-48k.wav", "mov,mp4,m4a,3gp,3g2,mj2", "aac", 48000, 1},
        {CDEncoding::mp3, "cd-stereo.aiff", "mp3", "mp3", 44100, 2},
        {CDEncoding::mp3, "cd-mono-48k.wav", "mp3", "mp3", 48000, 1},
        {CDEncoding::flac, "cd-stereo.aiff", "flac", "flac", 44100, 2},
        {CDEncoding::flac, "cd-mono-48k.wav", "flac", "flac", 48000, 1},
    };
    for (const OutputCase& c : cases) {
        const QString source = QString::fromLatin1(c.source);
        SCOPED_TRACE(storedText(c.encoding).toStdString() + " from " + c.source);
        const WorkFolder work;
        const QUrl output = encodeFixture(c.encoding, source, work.url());
        const QString path = output.toLocalFile();
        EXPECT_EQ(path, QDir(work.path()).filePath(fileName(c.encoding)));
        // The output must be the only entry, with no temporary files left beside it.
        EXPECT_EQ(work.entries(), QStringList{fileName(c.encoding)});

        const test::AudioProbe out = probe(path);
        const qint64 sourceFrames = probe(fixture(source)).durationTs;
        EXPECT_EQ(out.formatName, QLatin1String(c.formatName));
        EXPECT_EQ(out.codecName, QLatin1String(c.codec));
        EXPECT_EQ(out.sampleRate, c.sampleRate);
        EXPECT_EQ(out.channels, c.channels);

        switch (c.encoding) {
        case CDEncoding::aiff:
        case CDEncoding::wav:
            EXPECT_EQ(out.durationTs, sourceFrames);
            // Uncompressed 16-bit PCM: 44100 × 2 × 16 = 1,411,200 b/s, and 48000 × 1 × 16 =
            // 768,000 b/s.
            EXPECT_EQ(out.bitRate, qint64(c.sampleRate) * c.channels * 16);
            EXPECT_TRUE(test::decodedSamples(path) == test::decodedSamples(fixture(source))) << "samples differ";
            break;
        case CDEncoding::flac:
            // Lossless, and smaller than the samples (noise compresses little).
            EXPECT_EQ(out.durationTs, sourceFrames);
            EXPECT_TRUE(test::decodedSamples(path) == test::decodedSamples(fixture(source))) << "samples differ";
            // Raw 16-bit size is frames × channels × 2 bytes. FLAC must come in below it.
            EXPECT_LT(QFileInfo(path).size(), sourceFrames * c.channels * 2);
            break;
        case CDEncoding::m4a:
            EXPECT_EQ(out.majorBrand, QLatin1String("M4A "));
            EXPECT_EQ(out.durationTs, sourceFrames);
            // What was written, not what was asked: on noise the encoder lands
            // within 20 % below its target (its default would be near 70 kb/s).
            EXPECT_GT(out.bitRate, 200000);
            EXPECT_LT(out.bitRate, 270000);
            break;
        case CDEncoding::mp3: {
            // A constant 192 kb/s, checked as written.
            EXPECT_EQ(out.bitRate, 192000);
            // Whole 1,152-sample frames: the encoder's 576-sample delay, the
            // samples, and padding up to at most two more frames.
            EXPECT_GE(out.packets * 1152, sourceFrames + 576);
            EXPECT_LE(out.packets * 1152, sourceFrames + 576 + 2 * 1152);
            const QByteArray bytes = fileBytes(path);
            // 0xFF is the first byte of an MPEG frame sync, so no ID3v2 tag may precede the audio.
            EXPECT_EQ(quint8(bytes.at(0)), 0xFF) << "starts with a tag, not a frame";
            EXPECT_FALSE(bytes.right(128).startsWith("TAG")) << "ID3v1 tag";
            EXPECT_FALSE(bytes.left(2048).contains("Xing") || bytes.left(2048).contains("Info")) << "VBR/info frame";
            break;
        }
        }
    }
}

TEST(CDEncoder, OnlyMP3RefusesMoreThanTwoChannels)
{
    const QString source = QStringLiteral("cd-3ch.aiff");
    // Every other encoding keeps all three channels.
    for (CDEncoding encoding : allCDEncodings()) {
        SCOPED_TRACE(storedText(encoding).toStdString());
        const WorkFolder work;
        if (encoding != CDEncoding::mp3) {
            EXPECT_EQ(probe(encodeFixture(encoding, source, work.url()).toLocalFile()).channels, 3);
            continue;
        }
        const auto error = failureOf<PlaybackError>(encoding, source, work.url());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), PlaybackError::invalidAudio);
        EXPECT_EQ(error->description(), QStringLiteral("The audio could not be decoded."));
        // The refused mp3 encode leaves nothing in its work folder.
        EXPECT_TRUE(work.entries().isEmpty());
    }
}

TEST(CDEncoder, AnEmptySourceFailsAndLeavesNoFile)
{
    for (CDEncoding encoding : allCDEncodings()) {
        SCOPED_TRACE(storedText(encoding).toStdString());
        const WorkFolder work;
        // An empty source is invalid audio for every encoding, with no partial file left.
        const auto error = failureOf<PlaybackError>(encoding, QStringLiteral("cd-empty.aiff"), work.url());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), PlaybackError::invalidAudio);
        EXPECT_TRUE(work.entries().isEmpty()) << work.entries().join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CDEncoder, FileErrorsArePassedOnWithTheirDescription)
{
    const QString source = QStringLiteral("cd-stereo.aiff");
    for (CDEncoding encoding : allCDEncodings()) {
        SCOPED_TRACE(storedText(encoding).toStdString());
        const WorkFolder work;
        const auto missing = failureOf<FileError>(encoding, QStringLiteral("missing.aiff"), work.url());
        ASSERT_TRUE(missing);
        // The description names the file only by its file name, followed by the system's reason.
        EXPECT_EQ(missing->description(),
                  QStringLiteral("The file “missing.aiff” couldn’t be opened: No such file or directory."));

        const auto notAudio = failureOf<FileError>(encoding, QStringLiteral("text.wav"), work.url());
        ASSERT_TRUE(notAudio);
        // Only the prefix is fixed, because the text after the colon comes from the decoder's
        // reason.
        EXPECT_TRUE(notAudio->description().startsWith(QStringLiteral("The file “text.wav” couldn’t be opened: ")))
            << notAudio->what();

        // A work folder that doesn't exist, so creating the output fails.
        const QUrl noFolder = QUrl::fromLocalFile(work.path() + QStringLiteral("/gone"));
        const auto uncreatable = failureOf<FileError>(encoding, source, noFolder);
        ASSERT_TRUE(uncreatable);
        const QString noSuchFolder = QStringLiteral("The file “%1” couldn’t be created: No such file or directory.");
        EXPECT_EQ(uncreatable->description(), noSuchFolder.arg(fileName(encoding)));

        // A full disk: the output name leads to a device that refuses every write.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QDir(work.path()).filePath(fileName(encoding))));
        const auto full = failureOf<FileError>(encoding, source, work.url());
        ASSERT_TRUE(full);
        EXPECT_TRUE(full->description().contains(QStringLiteral("No space left on device"))) << full->what();
        EXPECT_TRUE(work.entries().isEmpty());
    }
}

} // namespace
} // namespace lyrio
