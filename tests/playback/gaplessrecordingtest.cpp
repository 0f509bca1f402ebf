// Gapless playback heard from outside: the split-sine parts play as a queue
// through the engine into the private sound server that
// scripts/with-test-audio.sh starts (a null sink named "test"), while its
// monitor is recorded. The recording must be the source, sample for sample.
#include "../library/librarytestsupport.h"
#include "../platform/splitsine.h"
#include "platform/decodingfileplayer.h"
#include "playback/playbackengine.h"
#include "waitfor.h"

#include <QProcess>

#include <cstdio>

using namespace lyrio;
using namespace lyrio::test;

namespace {

using namespace std::chrono_literals;

bool soundServerExpected() { return qEnvironmentVariableIsSet("LYRIO_TEST_AUDIO"); }

// A long sink buffer rides out the stalls of a busy test machine, which
// would otherwise be heard as gaps that are not the engine's. Joining
// tracks does not depend on the buffer's length.
constexpr auto sinkBuffer = 2000ms;
constexpr qsizetype rate = 44100;

class GaplessRecording : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        if (!soundServerExpected())
            GTEST_SKIP() << "no test sound server (run through scripts/with-test-audio.sh)";
        engine = std::make_unique<PlaybackEngine>(player(), [](const QUrl& url) {
            return openDecodingFilePlayer(url, [](PcmStream& stream, AudioOutput::EndHandler onEnd) {
                return makeSinkOutput(stream, std::move(onEnd), sinkBuffer);
            });
        });
        player().setVolume(1.0);
    }
    void TearDown() override
    {
        engine.reset();
        PlayerFixture::TearDown();
    }

    // Plays the three parts as a queue, recording the sink's monitor from
    // before the start until a little after the end; interleaved samples.
    std::vector<qint16> playAndRecord(const QString& extension)
    {
        QProcess recorder;
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("--device=test.monitor"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        EXPECT_TRUE(recorder.waitForStarted());
        QByteArray recorded;
        const auto collect = [&] { recorded += recorder.readAllStandardOutput(); };
        EXPECT_TRUE(waitFor([&] {
            collect();
            return !recorded.isEmpty();
        }));

        QList<Track> queue;
        for (int part = 1; part <= 3; ++part)
            queue.append(Track(QUrl::fromLocalFile(splitFile(part, extension)), QStringLiteral("part %1").arg(part),
                               unknownArtist, unknownAlbum, 2, nullptr));
        player().play(queue.first(), queue);
        EXPECT_TRUE(waitFor(
            [&] {
                collect();
                return player().queueIndex == 2 && player().audio && !player().playing() && !player().loading();
            },
            30000));
        EXPECT_FALSE(player().alert());
        // The monitor lags a little behind what the sink played.
        const QDeadlineTimer tail(300);
        static_cast<void>(waitFor([&] {
            collect();
            return tail.hasExpired();
        }));
        recorder.terminate();
        recorder.waitForFinished();
        collect();
        const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
        return std::vector<qint16>(samples, samples + recorded.size() / qsizetype(sizeof(qint16)));
    }

    std::unique_ptr<PlaybackEngine> engine;
};

// The first frame from `from` on with a sample louder than `level`, or -1.
qsizetype firstSounding(const std::vector<qint16>& samples, qsizetype from, int level)
{
    for (auto i = size_t(std::max<qsizetype>(from, 0) * 2); i < samples.size(); ++i)
        if (std::abs(int(samples[i])) > level)
            return qsizetype(i / 2);
    return -1;
}

// The recording's frame, between `from` and `to`, where the reference's frame
// `frame` best matches (over a window of 1000 frames), and how far off that
// match is at most.
struct Match {
    qsizetype at = -1;
    int largest = std::numeric_limits<int>::max();
};

Match bestMatch(const std::vector<qint16>& recording, qsizetype from, qsizetype to,
                const std::vector<qint16>& reference, qsizetype frame)
{
    constexpr qsizetype window = 1000;
    Match best;
    for (qsizetype at = std::max<qsizetype>(from, 0); at <= to; ++at) {
        if ((at + window) * 2 > qsizetype(recording.size()))
            break;
        int largest = 0;
        for (qsizetype k = 0; k < window * 2 && largest < best.largest; ++k)
            largest = std::max(largest, std::abs(int(recording[size_t(at * 2 + k)])
                                                 - int(reference[size_t(frame * 2 + k)])));
        if (largest < best.largest)
            best = Match{at, largest};
    }
    return best;
}

} // namespace

// The first frame from `firstFrame` on where two sample sequences differ by
// more than `tolerance`, or -1.
qsizetype firstDifference(std::span<const qint16> played, std::span<const qint16> reference, int tolerance,
                          qsizetype firstFrame)
{
    const size_t count = std::min(played.size(), reference.size());
    for (size_t i = 0; i < count; ++i)
        if (std::abs(int(played[i]) - int(reference[i])) > tolerance)
            return firstFrame + qsizetype(i / 2);
    return -1;
}

TEST_F(GaplessRecording, SplitSinePlaysAsOneContinuousSine)
{
    const auto source = splitSource();
    // The sound server may drop the first milliseconds of a new stream from
    // the monitor (it mixes the stream into audio it had already handed to
    // the recorder) and the last ones when the stream stops: the recording
    // is compared from 100 ms in, to 10 ms before the end.
    constexpr qsizetype lead = rate / 10;
    constexpr qsizetype end = splitSourceFrames - rate / 100;
    // The sound server mixes at full volume, which leaves 16-bit samples as
    // they are.
    constexpr int mixing = 2;
    for (const SplitFormat& format : splitFormats) {
        const QString extension = QString::fromLatin1(format.extension);
        SCOPED_TRACE(format.extension);
        const auto reference = splitPartsDecodedAlone(extension);
        ASSERT_EQ(qsizetype(reference.size()), splitSourceFrames * 2);
        const std::span<const qint16> parts(reference.data() + lead * 2, size_t((end - lead) * 2));

        // A starved machine can stall the feeding of the sink for longer
        // than its buffer: the sound breaks off somewhere and resumes later.
        // Such a break far from any cut is not the join's, so that attempt
        // is played again; a break at a cut fails at once.
        std::vector<qint16> recording;
        qsizetype start = -1;
        for (int attempt = 1; attempt <= 3; ++attempt) {
            recording = playAndRecord(extension);
            const qsizetype sounding = firstSounding(recording, 0, 300);
            ASSERT_GE(sounding, 0) << "nothing was heard";
            const Match match = bestMatch(recording, sounding - 10, sounding + lead, reference, lead);
            ASSERT_LE(match.largest, mixing) << "the recording does not match the parts at all";
            start = match.at - lead;
            ASSERT_LE((start + end) * 2, qsizetype(recording.size())) << "the recording ends early";
            const std::span<const qint16> played(recording.data() + (start + lead) * 2, size_t((end - lead) * 2));
            const qsizetype broken = firstDifference(played, parts, mixing, lead);
            const bool atACut = std::any_of(std::begin(splitCuts), std::end(splitCuts), [&](qsizetype cut) {
                return std::abs(broken - cut) < format.edge + rate / 200;
            });
            if (broken < 0 || atACut)
                break;
            std::printf("%s, attempt %d: the sound broke off at frame %lld, away from the cuts\n", format.extension,
                        attempt, static_cast<long long>(broken));
        }
        const std::span<const qint16> played(recording.data() + (start + lead) * 2, size_t((end - lead) * 2));
        const std::span<const qint16> original(source.data() + lead * 2, size_t((end - lead) * 2));

        // What each part gives back alone, joined without a gap, and so the
        // source but for the codec's own error.
        const Deviation fromParts = largestDeviation(played, parts, 0, lead);
        EXPECT_LE(fromParts.largest, mixing) << "at frame " << fromParts.frame;
        const Deviation fromSource = largestDeviation(played, original, format.edge, lead);
        EXPECT_LE(fromSource.largest, format.elsewhere) << "at frame " << fromSource.frame;

        // As long as the source, within 10 ms: silence follows.
        const qsizetype after = firstSounding(recording, start + splitSourceFrames + rate / 100, 300);
        EXPECT_EQ(after, -1) << "sound " << double(after - start - splitSourceFrames) / rate << " s after the end";

        // The boundary gap: where the audio after each cut sits against where
        // it belongs (less than half a period either way, so unambiguous).
        for (const qsizetype cut : {splitCuts[1], splitCuts[2]}) {
            const qsizetype frame = cut + format.edge;
            const Match landed = bestMatch(recording, start + frame - 45, start + frame + 45, reference, frame);
            std::printf("%s: %lld frames of gap at the cut at frame %lld\n", format.extension,
                        static_cast<long long>(landed.at - start - frame), static_cast<long long>(cut));
            EXPECT_EQ(landed.at, start + frame);
        }
    }
}
