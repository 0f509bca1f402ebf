// Plays into the private sound server that scripts/with-test-audio.sh starts
// (a null sink named "test"), and records that sink's monitor to see what
// arrived.
#include "tappedplayer.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lyrio;
using namespace lyrio::test;

namespace {

bool soundServerExpected() { return qEnvironmentVariableIsSet("LYRIO_TEST_AUDIO"); }

int peak(const qint16* samples, qsizetype count)
{
    int result = 0;
    for (qsizetype i = 0; i < count; ++i)
        result = std::max(result, std::abs(int(samples[i])));
    return result;
}

// Records the test sink's monitor from before the first sample is played.
class SinkRecording {
public:
    SinkRecording()
    {
        m_recorder.start(QStringLiteral("parec"), {QStringLiteral("--device=test.monitor"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                                  QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        started = m_recorder.waitForStarted() && waitUntil([&] { return !m_recorded.isEmpty(); });
    }

    ~SinkRecording()
    {
        m_recorder.terminate();
        m_recorder.waitForFinished();
    }

    // Waits for `condition`, recording meanwhile.
    template <typename Condition>
    [[nodiscard]] bool waitUntil(Condition condition)
    {
        return waitFor([&] {
            m_recorded += m_recorder.readAllStandardOutput();
            return condition();
        });
    }

    // Everything recorded, once the sink's monitor has caught up with the
    // end of the stream.
    [[nodiscard]] QByteArray finish()
    {
        const QDeadlineTimer tail(300);
        static_cast<void>(waitUntil([&] { return tail.hasExpired(); }));
        return m_recorded;
    }

    bool started = false;

private:
    QProcess m_recorder;
    QByteArray m_recorded;
};

// The fixture is a steady sine of two seconds: the loudest recorded sample
// is `volume` times the file's, and as much of it is loud as in the file.
void expectTwoSecondsOfSineAt(const QByteArray& recorded, double volume)
{
    TappedPlayer full(QStringLiteral("tagged.wav"));
    ASSERT_TRUE(full.playToEnd());
    const auto reference = full.samples();
    const int filePeak = peak(reference.data(), qsizetype(reference.size()));
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    const qsizetype count = recorded.size() / qsizetype(sizeof(qint16));
    EXPECT_NEAR(peak(samples, count), filePeak * volume, filePeak * 0.02);
    const auto loud = [&](qint16 s) { return std::abs(s) > filePeak * volume / 2; };
    const auto sounding = std::count_if(samples, samples + count, loud);
    const auto expected = std::count_if(reference.begin(), reference.end(),
                                        [&](qint16 s) { return std::abs(s) > filePeak / 2; });
    // Within 50 ms: a lost or repeated buffer would show.
    EXPECT_NEAR(double(sounding) / 2 / 44100, double(expected) / 2 / 44100, 0.05);
}

// The fixture's two-second sine opened on the sound server's sink, with the
// ends it reports.
struct SinkPlayer {
    SinkPlayer()
        : player(openAudioFilePlayer(TappedPlayer::url(QStringLiteral("tagged.wav"))))
    {
        player->setFinishedHandler([this](AudioFilePlayer*, bool success) { ends.append(success); });
    }

    std::unique_ptr<AudioFilePlayer> player;
    QList<bool> ends;
};

} // namespace

TEST(SinkOutput, SamplesArriveAtTheSetVolume)
{
    if (!soundServerExpected())
        GTEST_SKIP() << "no test sound server (run through scripts/with-test-audio.sh)";
    SinkRecording recording;
    ASSERT_TRUE(recording.started);

    SinkPlayer sink;
    AudioFilePlayer* player = sink.player.get();
    const QList<bool>& ends = sink.ends;
    player->setVolume(0.5F);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(recording.waitUntil([&] { return !ends.isEmpty(); }));
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_NEAR(player->currentTime(), 2.0, 0.05);
    expectTwoSecondsOfSineAt(recording.finish(), 0.5);
}

// What the sink held when paused is played on resuming: nothing is lost or
// played twice, and the position stands still meanwhile.
TEST(SinkOutput, APauseLosesNothing)
{
    if (!soundServerExpected())
        GTEST_SKIP() << "no test sound server (run through scripts/with-test-audio.sh)";
    SinkRecording recording;
    ASSERT_TRUE(recording.started);

    SinkPlayer sink;
    AudioFilePlayer* player = sink.player.get();
    const QList<bool>& ends = sink.ends;
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(recording.waitUntil([&] { return player->currentTime() > 0.6; }));
    player->pause();
    const double paused = player->currentTime();
    const QDeadlineTimer pause(400);
    ASSERT_TRUE(recording.waitUntil([&] { return pause.hasExpired(); }));
    EXPECT_EQ(player->currentTime(), paused);
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(recording.waitUntil([&] { return !ends.isEmpty(); }));
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_NEAR(player->currentTime(), 2.0, 0.05);
    expectTwoSecondsOfSineAt(recording.finish(), 1.0);
}
