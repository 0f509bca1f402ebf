// The track gain of a file player: applied to the decoded samples in
// floating point, from the first frame, never changing midway.
#include "../loudness/testsignals.h"
#include "splitsine.h"
#include "tappedplayer.h"

using namespace lyrio;
using namespace lyrio::test;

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
