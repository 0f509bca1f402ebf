// FLAC and Opus through the file player: each at its own rate, the Opus
// header's output gain applied once, high-resolution samples kept until the
// output rounds them.
#include "splitsine.h"
#include "tappedplayer.h"

#include <cmath>

using namespace lyrio;
using namespace lyrio::test;

namespace {

double rms(const std::vector<qint16>& samples)
{
    double sum = 0;
    for (const qint16 sample : samples)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(samples.size()));
}

} // namespace

TEST(FlacAndOpusPlayback, EachPlaysToItsEndAtItsOwnRate)
{
    const struct {
        const char* fixture;
        int rate;
        int channels;
    } cases[] = {
        { "tagged.flac", 44100, 2 },
        { "plain.flac", 44100, 1 },
        { "hires.flac", 96000, 2 },
        { "flac-stream.oga", 44100, 2 },
        { "tagged.opus", 48000, 2 },
        { "plain.opus", 48000, 1 },
        { "opus-stream.ogg", 48000, 2 },
        { "output-gain.opus", 48000, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString name = QString::fromLatin1(c.fixture);
        const FfmpegDecoder decoder(fixture(name));
        EXPECT_EQ(decoder.format().sampleRate, c.rate);
        EXPECT_EQ(decoder.format().channels, c.channels);
        TappedPlayer tapped(name);
        // Two seconds exactly: the Opus pre-skip is no part of it.
        EXPECT_DOUBLE_EQ(tapped.player->duration(), 2.0);
        EXPECT_TRUE(tapped.playToEnd());
        EXPECT_EQ(tapped.ends, QList<bool> { true });
        EXPECT_EQ(qsizetype(tapped.samples().size()), qsizetype(2 * c.rate * c.channels));
        EXPECT_NEAR(tapped.player->currentTime(), 2.0, 1e-6);
    }
}

TEST(FlacAndOpusPlayback, TheOutputGainOfTheOpusHeaderIsAppliedOnce)
{
    // The same sine, once with an output gain of +6 dB in its header.
    const double plain = rms(decodedFile(fixture(QStringLiteral("quiet.opus"))));
    const double raised = rms(decodedFile(fixture(QStringLiteral("output-gain.opus"))));
    ASSERT_GT(plain, 100);
    EXPECT_NEAR(20 * std::log10(raised / plain), 6.0, 0.1);
}

TEST(FlacAndOpusPlayback, HighResolutionSamplesReachTheOutputUnrounded)
{
    FfmpegDecoder decoder(fixture(QStringLiteral("hires.flac")));
    std::vector<float> block;
    qsizetype finer = 0;
    qsizetype frames = 0;
    while (decoder.decode(block) == FfmpegDecoder::Step::samples) {
        frames += qsizetype(block.size()) / 2;
        for (const float sample : block) {
            const float steps = sample * 32768.0F;
            finer += std::abs(steps - std::round(steps)) > 1e-3F;
        }
    }
    EXPECT_EQ(frames, 2 * 96000);
    // Nearly every sample of a 24-bit sine lies between two 16-bit steps.
    EXPECT_GT(finer, frames);
}

TEST(FlacAndOpusPlayback, SeekingAFlacLandsOnTheSampleAskedFor)
{
    TappedPlayer whole(QStringLiteral("noise.flac"));
    ASSERT_TRUE(whole.playToEnd());
    const auto reference = whole.samples();
    for (const double target : { 0.5, 1.2345, 2.5 }) {
        SCOPED_TRACE(target);
        TappedPlayer seeked(QStringLiteral("noise.flac"));
        seeked.player->setCurrentTime(target);
        ASSERT_TRUE(seeked.playToEnd());
        const auto played = seeked.samples();
        const auto start = size_t(std::llround(target * 44100)) * 2;
        ASSERT_EQ(played.size(), reference.size() - start);
        EXPECT_TRUE(std::equal(played.begin(), played.end(), reference.begin() + ptrdiff_t(start)));
    }
}
