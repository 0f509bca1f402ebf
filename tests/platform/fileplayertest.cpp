/*
 * Opens audio fixtures in TappedPlayer and checks, from the samples it collected and the player's
 * own reports, each format's length, the errors for unreadable files, seek accuracy, pause and
 * resume, volume and end notifications. Stereo samples are interleaved, so one frame is two
 * samples at 44100 Hz. Seek accuracy is measured by sliding a window of the played samples against
 * a whole-file reference and taking the offset with the smallest mean difference. Tests that need
 * a notification to stay queued wait by yielding instead of running the event loop, and then run
 * the loop themselves.
 */
#include "tappedplayer.h"
#include "platform/fileerror.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace lyrio;
using namespace lyrio::test;

namespace {

constexpr int rate = 44100;

// Mean absolute difference per sample of `played` against `reference`
// shifted by `offset` frames, over `frames` frames (stereo).
double difference(const std::vector<qint16>& reference, qsizetype referenceStart, const std::vector<qint16>& played,
                  qsizetype playedStart, qsizetype frames)
{
    double total = 0;
    for (qsizetype i = 0; i < frames * 2; ++i)
        total += std::abs(double(reference[size_t(referenceStart * 2 + i)]) - played[size_t(playedStart * 2 + i)]);
    // Dividing by the sample count makes the result per sample, not per frame.
    return total / double(frames * 2);
}

// The offset in frames (within ±search) at which `played`, from
// `playedStart` on, best matches `reference` around `expectedStart`.
qsizetype bestOffset(const std::vector<qint16>& reference, qsizetype expectedStart, const std::vector<qint16>& played,
                     qsizetype playedStart, qsizetype search)
{
    constexpr qsizetype window = 2048;
    qsizetype best = 0;
    double bestDifference = 1e300;
    // Tries 2 × search + 1 offsets, each over 2048 frames; with search 882 that is 1765 windows.
    // Because the comparison is strict, a tie keeps the earlier, more negative offset.
    for (qsizetype offset = -search; offset <= search; ++offset) {
        const double d = difference(reference, expectedStart + offset, played, playedStart, window);
        if (d < bestDifference) {
            bestDifference = d;
            best = offset;
        }
    }
    return best;
}

} // namespace

TEST(FilePlayer, EverySupportedFormatPlaysToItsEnd)
{
    for (const char* name : {"tagged.mp3", "plain.mp3", "tagged.m4a", "alac.m4a", "plain.m4a", "tagged.wav",
                             "plain.wave", "tagged.aiff", "plain.aif", "plain.aifc", "tone.caf"}) {
        SCOPED_TRACE(name);
        TappedPlayer tapped(QString::fromLatin1(name));
        EXPECT_NEAR(tapped.player->duration(), 2.0, 0.06);
        EXPECT_TRUE(tapped.playToEnd());
        EXPECT_EQ(tapped.ends.size(), 1);
        EXPECT_FALSE(tapped.player->isPlaying());
        const auto samples = tapped.samples();
        // Names starting with plain are mono fixtures, except plain.aifc. So two seconds of stereo
        // is 176400 samples, and two seconds of mono is 88200.
        const bool mono = QByteArray(name).startsWith("plain") && !QByteArray(name).endsWith("aifc");
        const double seconds = double(samples.size()) / (mono ? 1 : 2) / rate;
        EXPECT_NEAR(seconds, 2.0, 0.06);
        EXPECT_NEAR(tapped.player->currentTime(), seconds, 1e-6);
    }
}

TEST(FilePlayer, UnreadableFilesFailWithADescription)
{
    const QString playlist = home() + QStringLiteral("/playlist.mp3");
    QFile file(playlist);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An M3U text that names a valid fixture, saved under an .mp3 name, so the extension alone
    // must not make it playable.
    file.write("#EXTM3U\n#EXTINF:2,\n" + QUrl::fromLocalFile(fixture(QStringLiteral("tagged.mp3"))).toEncoded() + "\n");
    file.close();
    struct Case {
        QString path;
        QString description;
    };
    const Case cases[] = {
        {fixture(QStringLiteral("garbage.mp3")),
         QStringLiteral("The file “garbage.mp3” couldn’t be opened because it isn’t in the correct format.")},
        {fixture(QStringLiteral("empty.m4a")),
         QStringLiteral("The file “empty.m4a” couldn’t be opened because it isn’t in the correct format.")},
        {fixture(QStringLiteral("text.wav")),
         QStringLiteral("The file “text.wav” couldn’t be opened because it isn’t in the correct format.")},
        {home() + QStringLiteral("/missing.mp3"),
         QStringLiteral("The file “missing.mp3” couldn’t be opened because there is no such file.")},
        // A playlist would make the demuxer open the files it names.
        {playlist, QStringLiteral("The file “playlist.mp3” couldn’t be opened because it isn’t in the correct format.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            // Opening must throw; reaching the next line means the file was accepted.
            auto player = openNullAudioFilePlayer(QUrl::fromLocalFile(c.path));
            ADD_FAILURE() << "opened";
        } catch (const FileError& error) {
            EXPECT_EQ(error.description(), c.description);
        }
    }
}

TEST(FilePlayer, AFileDamagedInItsMiddleEndsUnsuccessfully)
{
    for (const char* name : {"damaged.mp3", "damaged.m4a"}) {
        SCOPED_TRACE(name);
        TappedPlayer tapped(QString::fromLatin1(name));
        EXPECT_FALSE(tapped.playToEnd());
        // Exactly one end report, and it says the playback failed.
        EXPECT_EQ(tapped.ends, QList<bool>{false});
        // What decoded before the damage was played.
        EXPECT_GT(tapped.samples().size(), size_t(rate));
    }
}

TEST(FilePlayer, SeekingLandsOnTheSampleAskedFor)
{
    for (const char* name : {"noise.wav", "noise.mp3", "noise.m4a"}) {
        SCOPED_TRACE(name);
        TappedPlayer whole(QString::fromLatin1(name));
        ASSERT_TRUE(whole.playToEnd());
        const auto reference = whole.samples();

        for (const double target : {0.0, 0.5, 1.2345, 2.5}) {
            SCOPED_TRACE(target);
            TappedPlayer seeked(QString::fromLatin1(name));
            seeked.player->setCurrentTime(target);
            EXPECT_DOUBLE_EQ(seeked.player->currentTime(), target);
            ASSERT_TRUE(seeked.playToEnd());
            const auto played = seeked.samples();
            // For 1.2345 s, 1.2345 × 44100 = 54441.45, which rounds to frame 54441.
            const auto expectedStart = qsizetype(std::llround(target * rate));
            // The played length must equal the reference minus the skipped frames, within 441
            // frames (10 ms).
            EXPECT_NEAR(double(played.size()) / 2, double(reference.size()) / 2 - double(expectedStart), rate / 100.0);
            // Lossy decoders need a few frames to settle after a seek:
            // compare a little way in.
            const qsizetype settle = rate / 10;
            // The comparison starts 4410 frames in, searches ±882 frames and accepts a result at
            // most 441 frames off.
            EXPECT_LE(std::abs(bestOffset(reference, expectedStart + settle, played, settle, rate / 50)), rate / 100);
        }
    }
}

TEST(FilePlayer, PlayingAgainAfterTheEndStartsWhereItWasSet)
{
    TappedPlayer tapped(QStringLiteral("noise.wav"));
    ASSERT_TRUE(tapped.playToEnd());
    const size_t whole = tapped.samples().size();
    tapped.player->setCurrentTime(2.0);
    ASSERT_TRUE(tapped.playToEnd());
    EXPECT_EQ(tapped.ends.size(), 2);
    // The second run starts at 2 s, so it adds the whole length minus 2 × 44100 frames × 2
    // channels = 176400 samples.
    EXPECT_EQ(tapped.samples().size() - whole, whole - size_t(2 * rate * 2));
}

TEST(FilePlayer, PauseKeepsThePositionAndResumeLosesNothing)
{
    TappedPlayer tapped(QStringLiteral("long.mp3"));
    ASSERT_TRUE(tapped.player->play());
    tapped.player->pause();
    EXPECT_FALSE(tapped.player->isPlaying());
    const double paused = tapped.player->currentTime();
    // Compared exactly: the paused position must equal the frames collected so far.
    EXPECT_EQ(double(tapped.samples().size()) / 2 / rate, paused);
    QCoreApplication::processEvents();
    // Running the event loop delivers anything queued; a pause must not have posted an end.
    EXPECT_TRUE(tapped.ends.isEmpty());
    EXPECT_EQ(tapped.player->currentTime(), paused);

    ASSERT_TRUE(tapped.playToEnd());
    TappedPlayer whole(QStringLiteral("long.mp3"));
    ASSERT_TRUE(whole.playToEnd());
    // Resuming after the pause must give, sample for sample, what an uninterrupted run gives.
    EXPECT_EQ(tapped.samples(), whole.samples());
}

// The null output consumes as fast as the decoder decodes, so it mostly
// waits for the decoder; a seek or a pause must not wait for the track's
// end (nor for the decoder, which waits for the seek).
TEST(FilePlayer, SeeksAndAPauseWhilePlayingTakeEffectAtOnce)
{
    TappedPlayer tapped(QStringLiteral("long.mp3"));
    ASSERT_TRUE(tapped.player->play());
    // Once the output runs, without running the event loop.
    QDeadlineTimer deadline(10000);
    // Spins, for up to 10 s, until the output has taken any samples, so the player is mid-playback
    // when the seeks arrive.
    while (tapped.samples().empty() && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    // The last seek, 2.0, decides the position, so the pause must land between it and 4 s.
    for (const double target : { 1.0, 3.0, 2.0 })
        tapped.player->setCurrentTime(target);
    tapped.player->pause();
    const double paused = tapped.player->currentTime();
    EXPECT_GE(paused, 2.0);
    EXPECT_LT(paused, 4.0);
    // Far less than the whole track was consumed on the way.
    EXPECT_LT(double(tapped.samples().size()) / 2 / rate, tapped.player->duration() - 1);
    ASSERT_TRUE(tapped.playToEnd());
    QCoreApplication::processEvents();
    // One successful end, delivered only once events run.
    EXPECT_EQ(tapped.ends, QList<bool> { true });
    EXPECT_NEAR(tapped.player->currentTime(), tapped.player->duration(), 0.05);
}

TEST(FilePlayer, VolumeScalesTheSamples)
{
    TappedPlayer whole(QStringLiteral("noise.wav"));
    ASSERT_TRUE(whole.playToEnd());
    TappedPlayer quieter(QStringLiteral("noise.wav"));
    quieter.player->setVolume(0.5F);
    ASSERT_TRUE(quieter.playToEnd());
    const auto loud = whole.samples();
    const auto soft = quieter.samples();
    ASSERT_EQ(loud.size(), soft.size());
    // Half volume halves each sample, with one step allowed for rounding.
    for (size_t i = 0; i < loud.size(); ++i)
        ASSERT_NEAR(soft[i], loud[i] / 2.0, 1.0) << i;
}

TEST(FilePlayer, AnEndInFlightDiesWithItsPlayer)
{
    std::atomic<bool> endPosted = false;
    auto output = [&](PcmStream& stream, AudioOutput::EndHandler onEnd) {
        // Wraps the output's end handler so the flag is set only after the end has been passed on,
        // and is therefore already queued.
        return makeNullOutput(stream, [&endPosted, onEnd](PcmStream::End end) {
            onEnd(end);
            endPosted = true;
        });
    };
    auto tapped = std::make_unique<TappedPlayer>(QStringLiteral("tagged.wav"), output);
    ASSERT_TRUE(tapped->player->play());
    // Wait without running the event loop, so the notification stays queued.
    QDeadlineTimer deadline(10000);
    while (!endPosted && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_TRUE(endPosted);
    bool called = false;
    // Installed after the end was posted, so only a delivery that outlives the player could call
    // it.
    tapped->player->setFinishedHandler([&](AudioFilePlayer*, bool) { called = true; });
    tapped.reset();
    // Delivers the queued end after the player is gone; it must reach no handler.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
