// The sound server's stream heard from outside: files play into a private
// sound server whose pipe sink writes every frame it plays into a fifo, so
// what was heard is compared with the file sample for sample. The output
// hands the server a second of audio ahead; a pause, a seek, a new volume
// and a next track taken back are heard at once all the same.
#include "../loudness/testsignals.h"
#include "pipesinkserver.h"
#include "platform/decodingfileplayer.h"
#include "platform/samplegain.h"
#include "splitsine.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

using namespace lyrio;
using namespace lyrio::test;

namespace {

constexpr int rate = 44100;
// How far from the position shown at a call what it changed may be heard.
constexpr double heardWithin = 0.03;

// Two and a half seconds of a 441 Hz sine (a period of 100 frames, no frame at zero)
// whose amplitude grows with time, so that each part of it is told apart.
QString writeRamp(const QString& path)
{
    Signal ramp = sine(441, 1, 2.5, std::numbers::pi / 4);
    const auto frames = qsizetype(ramp.samples.size()) / 2;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const auto level = float(0.1 + 0.8 * double(frame) / double(frames));
        ramp.samples[size_t(frame * 2)] *= level;
        ramp.samples[size_t(frame * 2 + 1)] *= level;
    }
    return writeWav(path, ramp, true);
}

// The samples without the digital silence at either end, as heard.
std::vector<qint16> withoutSilentEnds(const std::vector<qint16>& samples)
{
    const auto sounding = [](qint16 sample) { return sample != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), sounding);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), sounding).base();
    if (first >= last)
        return {};
    // Whole frames.
    const auto begin = samples.begin() + (first - samples.begin()) / 2 * 2;
    const auto end = samples.begin() + (last - samples.begin() + 1) / 2 * 2;
    return { begin, end };
}

// The first frame where two recordings differ, or the shorter one's length.
qsizetype firstDifferentFrame(const std::vector<qint16>& heard, const std::vector<qint16>& reference)
{
    const auto count = std::min(heard.size(), reference.size());
    const auto at = std::mismatch(heard.begin(), heard.begin() + qsizetype(count), reference.begin());
    return qsizetype(at.first - heard.begin()) / 2;
}

class SinkRecording : public WithPipeSink<::testing::Test> {
protected:
    void SetUp() override
    {
        if (!server)
            GTEST_SKIP() << "no test sound server (run through scripts/with-test-audio.sh)";
        ASSERT_TRUE(server->started) << "the pipe sink's sound server did not start";
        ramp = writeRamp(folder.filePath(QStringLiteral("ramp.wav")));
        source = decodedFile(ramp);
        static_cast<void>(server->take());
    }

    std::unique_ptr<AudioFilePlayer> open(const QString& path)
    {
        auto player = openAudioFilePlayer(QUrl::fromLocalFile(path));
        player->setFinishedHandler([this](AudioFilePlayer*, bool success) { ends.append(success); });
        return player;
    }

    // Plays `player` until its position passes `seconds`.
    [[nodiscard]] static bool playUntil(AudioFilePlayer& player, double seconds)
    {
        return player.play() && waitFor([&] { return player.currentTime() > seconds; });
    }

    // Waits for the end, then for the sink to play out; the stretches of
    // sound it played since the test began.
    std::vector<std::vector<qint16>> heard()
    {
        EXPECT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        rest(300);
        return soundingStretches(server->take());
    }

    static void rest(int milliseconds)
    {
        const QDeadlineTimer deadline(milliseconds);
        static_cast<void>(waitFor([&] { return deadline.hasExpired(); }));
    }

    QTemporaryDir folder;
    QString ramp;
    std::vector<qint16> source;
    QList<bool> ends;
};

} // namespace

// Sound stops where the position stands, and resuming plays on from there:
// nothing lost, nothing played twice.
TEST_F(SinkRecording, APauseIsHeardAtOnceAndLosesNothing)
{
    auto player = open(ramp);
    ASSERT_TRUE(playUntil(*player, 0.8));
    player->pause();
    const double paused = player->currentTime();
    rest(500);
    EXPECT_EQ(player->currentTime(), paused);
    ASSERT_TRUE(player->play());
    const auto stretches = heard();
    EXPECT_EQ(ends, QList<bool> { true });
    ASSERT_EQ(stretches.size(), 2U);
    EXPECT_NEAR(double(stretches[0].size()) / 2 / rate, paused, heardWithin);
    std::vector<qint16> joined = stretches[0];
    joined.insert(joined.end(), stretches[1].begin(), stretches[1].end());
    EXPECT_EQ(joined.size(), source.size());
    EXPECT_TRUE(joined == source);
}

// What was queued of the old position is dropped: the new one follows
// where the position stood.
TEST_F(SinkRecording, ASeekIsHeardAtOnce)
{
    auto player = open(ramp);
    ASSERT_TRUE(playUntil(*player, 0.5));
    const double from = player->currentTime();
    player->setCurrentTime(1.5);
    const auto stretches = heard();
    ASSERT_EQ(stretches.size(), 1U);
    const std::vector<qint16>& played = stretches[0];
    EXPECT_NEAR(double(firstDifferentFrame(played, source)) / rate, from, heardWithin);
    // The last second, from 1.5 s on, whole; a moment of silence
    // may come before it while the decoder catches up.
    const auto lastSecond = size_t(rate * 2);
    ASSERT_GE(played.size(), lastSecond);
    EXPECT_TRUE(std::equal(played.end() - qsizetype(lastSecond), played.end(), source.end() - qsizetype(lastSecond)));
    EXPECT_NEAR(double(played.size()) / 2 / rate, from + 1, heardWithin + 0.05);
}

// The new volume reaches what the server holds already, from where the
// position stood.
TEST_F(SinkRecording, ANewVolumeIsHeardAtOnce)
{
    auto player = open(ramp);
    ASSERT_TRUE(playUntil(*player, 0.5));
    const double at = player->currentTime();
    player->setVolume(0.5F);
    const auto stretches = heard();
    ASSERT_EQ(stretches.size(), 1U);
    const std::vector<qint16>& played = stretches[0];
    ASSERT_EQ(played.size(), source.size());
    const qsizetype changed = firstDifferentFrame(played, source);
    EXPECT_NEAR(double(changed) / rate, at, heardWithin);
    std::vector<qint16> softer(source.begin() + changed * 2, source.end());
    applyVolume(softer, 0.5F);
    EXPECT_TRUE(std::equal(softer.begin(), softer.end(), played.begin() + changed * 2));
}

// The output hands the next player's first frames over long before the
// first one's end is heard; taking the next player back then unsays them.
TEST_F(SinkRecording, ANextPlayerDestroyedAfterItsFirstFramesWereHandedOverIsNotHeard)
{
    const QString part = splitFile(1, QStringLiteral("wav"));
    auto first = open(part);
    auto next = open(splitFile(2, QStringLiteral("wav")));
    ASSERT_TRUE(first->chainNext(*next));
    // A quarter of a second before the end: a second is handed over ahead.
    ASSERT_TRUE(playUntil(*first, 1.75));
    next.reset();
    const auto stretches = heard();
    EXPECT_EQ(ends, QList<bool> { true });
    ASSERT_EQ(stretches.size(), 1U);
    EXPECT_TRUE(stretches[0] == withoutSilentEnds(decodedFile(part)));
}
