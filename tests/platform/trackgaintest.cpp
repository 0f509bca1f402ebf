// The track gain of a file player: applied to the decoded samples in
// floating point, from the first frame, never changing midway.
#include "../loudness/testsignals.h"
#include "splitsine.h"
#include "tappedplayer.h"

#include "platform/samplegain.h"

#include <limits>

using namespace lyrio;
using namespace lyrio::test;

// Rounded to the nearest, ties to even, clipped only at 16 bits: every
// sample alike, whether the block's length leaves it to the last few
// handled one by one or not.
TEST(TrackGain, SamplesRoundToTheNearestAndClipOnlyAtSixteenBits)
{
    constexpr float step = 1.0F / 32768;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        float sample;
        qint16 expected;
    };
    const std::vector<Case> cases {
        { 0.0F, 0 },
        { 0.5F * step, 0 },
        { 1.5F * step, 2 },
        { -2.5F * step, -2 },
        { 1.0F, 32767 },
        { -1.0F, -32768 },
        { 1.6F, 32767 },
        { 1e20F, 32767 },
        { -infinity, -32768 },
        { infinity, 32767 },
    };
    for (std::size_t length = 1; length <= 11; ++length) {
        for (std::size_t first = 0; first < cases.size(); ++first) {
            std::vector<float> samples;
            std::vector<qint16> expected;
            for (std::size_t i = 0; i < length; ++i) {
                const Case& at = cases[(first + i) % cases.size()];
                samples.push_back(at.sample);
                expected.push_back(at.expected);
            }
            std::vector<qint16> rounded;
            scaleTo16Bit(samples, 1.0F, rounded);
            EXPECT_EQ(rounded, expected) << length << " samples from case " << first;
        }
    }
    // Peaks beyond full scale come back through a gain below 1.
    std::vector<qint16> rounded;
    scaleTo16Bit(std::vector<float>(9, -1.6F), 0.5F, rounded);
    EXPECT_EQ(rounded, std::vector<qint16>(9, -26214));
}

TEST(TrackGain, AppliesFromTheFirstFrameToTheLast)
{
    const QString path = splitFile(1, QStringLiteral("mp3"));
    for (const float gain : { 0.25F, 1.0F, 1.5F }) {
        SCOPED_TRACE(gain);
        TappedPlayer tapped(QStringLiteral("split-1.mp3"));
        tapped.player->setTrackGain(gain);
        ASSERT_TRUE(tapped.playToEnd());
        EXPECT_TRUE(tapped.samples() == decodedFile(path, gain));
    }
}

TEST(TrackGain, AGainSetAfterDecodingBeganIsIgnored)
{
    TappedPlayer tapped(QStringLiteral("split-1.wav"));
    ASSERT_TRUE(tapped.player->play());
    tapped.player->setTrackGain(0.5F);
    ASSERT_TRUE(waitFor([&] { return !tapped.ends.isEmpty(); }));
    EXPECT_TRUE(tapped.samples() == decodedFile(splitFile(1, QStringLiteral("wav"))));
}

TEST(TrackGain, SamplesBeyondFullScaleSurviveAGainThatBringsThemBack)
{
    // As a lossy decode gives them: peaks at 1.6 times full scale.
    const QString path = writeWav(home() + QStringLiteral("/over.wav"), sine(1000, 1.6, 0.5));
    std::vector<qint16> samples;
    std::mutex mutex;
    auto player = openNullAudioFilePlayer(QUrl::fromLocalFile(path), [&](std::span<const qint16> block) {
        std::lock_guard lock(mutex);
        samples.insert(samples.end(), block.begin(), block.end());
    });
    bool ended = false;
    player->setFinishedHandler([&](AudioFilePlayer*, bool) { ended = true; });
    player->setTrackGain(0.5F);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(waitFor([&] { return ended; }));
    std::lock_guard lock(mutex);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    EXPECT_NEAR(*high, 0.8 * 32768, 2);
    EXPECT_NEAR(*low, -0.8 * 32768, 2);
}
