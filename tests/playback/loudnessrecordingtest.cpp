// Loudness gain heard from outside: tones played through the engine and
// the sound server's stream into a private sound server whose pipe sink
// writes every frame it plays into a fifo that the test reads, then measured
// with libebur128.
#include "../library/librarytestsupport.h"
#include "../loudness/testsignals.h"
#include "../platform/pipesinkserver.h"
#include "loudness/loudnesslibrary.h"
#include "loudness/loudnesssettings.h"
#include "platform/decodingfileplayer.h"
#include "playback/playbackengine.h"
#include "testenvironment.h"
#include "waitfor.h"

#include <QDir>

#include <ebur128.h>

#include <cstdio>
#include <functional>

using namespace lyrio;
using namespace lyrio::test;

namespace {

using namespace std::chrono_literals;

double integratedLoudness(const std::vector<qint16>& samples)
{
    ebur128_state* state = ebur128_init(2, 44100, EBUR128_MODE_I);
    ebur128_add_frames_short(state, samples.data(), samples.size() / 2);
    double loudness = 0;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    return loudness;
}

class LoudnessRecording : public WithPipeSink<PlayerFixture> {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        if (!server)
            GTEST_SKIP() << "no test sound server (run through scripts/with-test-audio.sh)";
        ASSERT_TRUE(server->started) << "the pipe sink's sound server did not start";
        const QString folder = home() + QStringLiteral("/tones");
        QDir().mkpath(folder);
        // Stereo 997 Hz sines: 20·log10(amplitude) LUFS.
        const auto tone = [&](const char* name, double lufs) {
            const QString path = writeWav(
                folder + QLatin1Char('/') + QLatin1String(name), sine(997, std::pow(10.0, lufs / 20.0), 4), true);
            return makeTrack(path, QLatin1String(name), QStringLiteral("Test"), QStringLiteral("Tones"));
        };
        loud = tone("01 loud.wav", -10);
        quiet = tone("02 quiet.wav", -25);
        player().setLibrary({ *loud, *quiet });
        player().setVolume(1.0);
        loudness = std::make_unique<LoudnessLibrary>(player(), settings, folder + QStringLiteral("/Loudness.store"));
        // The analysis runs at idle priority: a busy machine may hold it back for long.
        ASSERT_TRUE(waitFor([&] { return loudness->idle() && loudness->progressText().isEmpty(); }, 120000));
        // A long sink buffer rides out stalls of a busy machine.
        engine = std::make_unique<PlaybackEngine>(player(), [](const QUrl& url) {
            return openDecodingFilePlayer(url, [](PcmStream& stream, AudioOutput::EndHandler onEnd) {
                return makeSinkOutput(stream, std::move(onEnd), 1000ms);
            });
        });
        engine->setTrackGainSource(std::bind_front(&LoudnessLibrary::linearGainFor, loudness.get()));
    }
    void TearDown() override
    {
        engine.reset();
        loudness.reset();
        PlayerFixture::TearDown();
    }

    // Plays each track on its own and gives the loudness of each as heard.
    std::vector<double> playEachAndMeasure()
    {
        // Silence between the tracks and after them, while the sink plays
        // out what it holds.
        const auto rest = [] {
            const QDeadlineTimer deadline(500);
            static_cast<void>(waitFor([&] { return deadline.hasExpired(); }));
        };
        static_cast<void>(server->take());
        for (const Track& track : { *loud, *quiet }) {
            player().play(track, { track });
            EXPECT_TRUE(waitFor([&] { return player().audio && !player().playing() && !player().loading(); }, 30000));
            EXPECT_FALSE(player().alert());
            rest();
        }
        std::vector<double> measured;
        for (const auto& stretch : soundingStretches(server->take())) {
            measured.push_back(integratedLoudness(stretch));
            std::printf("heard %.3f LUFS over %.2f s\n", measured.back(), double(stretch.size()) / 2 / 44100);
        }
        return measured;
    }

    MemorySettingsStore settingsStore;
    LoudnessSettings settings { settingsStore };
    std::optional<Track> loud;
    std::optional<Track> quiet;
    std::unique_ptr<LoudnessLibrary> loudness;
    std::unique_ptr<PlaybackEngine> engine;
};

} // namespace

TEST_F(LoudnessRecording, TrackModePlaysEveryTrackAtTheTarget)
{
    settings.setMode(LoudnessMode::track);
    const auto measured = playEachAndMeasure();
    ASSERT_EQ(measured.size(), 2U);
    EXPECT_NEAR(measured[0], -18, 0.1);
    EXPECT_NEAR(measured[1], -18, 0.1);
}

TEST_F(LoudnessRecording, AlbumModeKeepsTheAlbumsOwnDifference)
{
    settings.setMode(LoudnessMode::album);
    const auto measured = playEachAndMeasure();
    ASSERT_EQ(measured.size(), 2U);
    EXPECT_NEAR(measured[0] - measured[1], 15, 0.1);
    // The loud track carries the album: it sits at the target.
    EXPECT_NEAR(measured[0], -18, 0.1);
}
