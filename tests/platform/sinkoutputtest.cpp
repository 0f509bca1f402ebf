// Plays through QAudioSink into the private sound server that
// scripts/with-test-audio.sh starts (a null sink named "test"), and records
// that sink's monitor to see what arrived.
#include "tappedplayer.h"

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

} // namespace

TEST(SinkOutput, SamplesArriveAtTheSetVolume)
{
    if (!soundServerExpected())
        GTEST_SKIP() << "no test sound server (run through scripts/with-test-audio.sh)";
    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--device=test.monitor"), QStringLiteral("--raw"),
                                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                                            QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted());
    QByteArray recorded;
    ASSERT_TRUE(waitFor([&] {
        recorded += recorder.readAllStandardOutput();
        return !recorded.isEmpty();
    }));

    auto player = openAudioFilePlayer(TappedPlayer::url(QStringLiteral("tagged.wav")));
    QList<bool> ends;
    player->setFinishedHandler([&](AudioFilePlayer*, bool success) { ends.append(success); });
    player->setVolume(0.5F);
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(waitFor([&] {
        recorded += recorder.readAllStandardOutput();
        return !ends.isEmpty();
    }));
    EXPECT_EQ(ends, QList<bool>{true});
    EXPECT_NEAR(player->currentTime(), 2.0, 0.05);
    // The sink's monitor lags a little behind the end of the stream.
    const QDeadlineTimer tail(300);
    static_cast<void>(waitFor([&] {
        recorded += recorder.readAllStandardOutput();
        return tail.hasExpired();
    }));
    recorder.terminate();
    recorder.waitForFinished();
    recorded += recorder.readAllStandardOutput();

    // The fixture is a steady sine: at half volume the loudest recorded
    // sample is half the file's, and about two seconds are not silent.
    TappedPlayer full(QStringLiteral("tagged.wav"));
    ASSERT_TRUE(full.playToEnd());
    const auto reference = full.samples();
    const int filePeak = peak(reference.data(), qsizetype(reference.size()));
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    const qsizetype count = recorded.size() / qsizetype(sizeof(qint16));
    EXPECT_NEAR(peak(samples, count), filePeak / 2.0, filePeak * 0.02);
    const auto sounding = std::count_if(samples, samples + count, [&](qint16 s) { return std::abs(s) > filePeak / 4; });
    EXPECT_NEAR(double(sounding) / 2 / 44100, 2.0 * 0.66, 0.2);
}
