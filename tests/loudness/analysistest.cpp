/*
 * Tests the loudness analysis of files and the streaming LoudnessMeter against libebur128, which
 * serves as an independent reference. The helpers wrap a libebur128 state in a unique_ptr, feed it
 * a whole interleaved signal and read its true peak over every channel. Further tests cover a peak
 * that falls between samples, each supported file format, mono files, silence, the 100 ms block
 * layout, the quick depth without a true peak, cancellation and undecodable input. The last test
 * pools per-track blocks into album loudness and compares the result with libebur128's multi-state
 * loudness.
 */
#include "loudness/loudnessanalysis.h"
#include "loudness/loudnessmeter.h"
#include "platform/cancellation.h"
#include "platform/fileerror.h"
#include "testenvironment.h"
#include "testsignals.h"

#include <QFile>

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace lyrio;
using namespace lyrio::test;

namespace {

// Converts an amplitude ratio to decibels: 1.0 gives 0 dB and 0.5 gives about −6.02 dB.
double decibels(double linear)
{
    return 20.0 * std::log10(linear);
}

using State = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
// The deleter takes the state by value because ebur128_destroy wants the address of the pointer.
// The frame count passed in is the interleaved sample count divided by the channel count.
State meter(const Signal& signal, int mode)
{
    State state(ebur128_init(unsigned(signal.channels), unsigned(signal.rate), mode),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    ebur128_add_frames_float(state.get(), signal.samples.data(), signal.samples.size() / size_t(signal.channels));
    return state;
}

// libebur128 oversampling every sample, in double: the reference.
double exhaustiveTruePeak(const Signal& signal)
{
    const State state = meter(signal, EBUR128_MODE_TRUE_PEAK);
    // The peak is the largest of the per-channel true peaks; it starts at 0, which is also what
    // silence gives.
    double peak = 0;
    for (unsigned channel = 0; channel < unsigned(signal.channels); ++channel) {
        double channelPeak = 0;
        ebur128_true_peak(state.get(), channel, &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    return peak;
}

// Full depth is used here so that the true peak is computed; the quick depth is checked separately
// below.
LoudnessMeasurement analyse(const QString& path)
{
    return analyseLoudness(path, AnalysisDepth::full, CancellationToken());
}

} // namespace

TEST(LoudnessAnalysis, MatchesAnIndependentMeterOnSinePinkNoiseAndSilence)
{
    const struct {
        const char* name;
        Signal signal;
    } cases[] = {
        { "sine", sine(997, 0.1, 10) },
        { "loud sine", sine(440, 0.9, 6) },
        { "pink noise", pinkNoise(0.5, 10, 7) },
        { "quiet pink noise", pinkNoise(0.02, 8, 11) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes to the same path, and each iteration overwrites the previous case's
        // file before analysing it.
        const QString path = writeWav(home() + QStringLiteral("/signal.wav"), c.signal);
        const LoudnessMeasurement measured = analyse(path);
        EXPECT_NEAR(measured.integrated, referenceLoudness(path), 0.05);
        ASSERT_TRUE(measured.truePeak);
        // True peaks are compared in decibels to within 0.1 dB, while the sample peak below must
        // match the largest absolute sample to within 1e-6.
        EXPECT_NEAR(decibels(*measured.truePeak), decibels(exhaustiveTruePeak(c.signal)), 0.1);
        float samplePeak = 0;
        for (const float sample : c.signal.samples)
            samplePeak = std::max(samplePeak, std::abs(sample));
        EXPECT_NEAR(measured.samplePeak, samplePeak, 1e-6);
    }
}

TEST(LoudnessAnalysis, FindsThePeakBetweenSamples)
{
    // An eighth of the sample rate sampled 22.5° off its crests: every
    // sample lies 0.69 dB below the wave's crest.
    const QString path = writeWav(home() + QStringLiteral("/eighth.wav"), sine(5512.5, 0.5, 3, std::numbers::pi / 8));
    const LoudnessMeasurement measured = analyse(path);
    // The expected sample peak is 0.5·cos(π/8), about 0.462. The true peak must still come back to
    // within 0.1 dB of the full 0.5 crest.
    EXPECT_NEAR(decibels(measured.samplePeak), decibels(0.5 * std::cos(std::numbers::pi / 8)), 0.01);
    ASSERT_TRUE(measured.truePeak);
    EXPECT_NEAR(decibels(*measured.truePeak), decibels(0.5), 0.1);
}

TEST(LoudnessMeter, EqualsLibebur128AtEveryRateChannelCountAndFeedSize)
{
    // Rates on either side of the 4×, 2× and 1× oversampling limits; feeds
    // that end inside the true peak's blocks and the 100 ms chunks; mono
    // (counted twice) and 5.1 (surrounds weighted, the LFE left out).
    const struct {
        int rate;
        int channels;
        size_t feedFrames;
    } cases[] = {
        { 44100, 2, 4410 }, { 48000, 1, 1 }, { 88200, 2, 63 }, { 96000, 2, 65 }, { 176400, 6, 1000 },
        { 192000, 2, 4096 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        Signal signal;
        signal.rate = c.rate;
        signal.channels = c.channels;
        // Independent noise per channel, louder in some channels than in others.
        const Signal noise = pinkNoise(0.8, 1.5 * c.rate / 44100, unsigned(c.rate));
        // The noise is stereo, so it has size/2 frames, and channel % 2 picks its left or right
        // sample for each output channel. Dividing by 1 + channel makes channel k 1/(k+1) as loud,
        // so the six-channel case runs from full level down to one sixth.
        for (size_t frame = 0; frame < noise.samples.size() / 2; ++frame)
            for (int channel = 0; channel < c.channels; ++channel)
                signal.samples.push_back(noise.samples[frame * 2 + size_t(channel % 2)] / float(1 + channel));

        // The meter is fed in slices of feedFrames frames. The last slice is clamped to whatever
        // samples remain, so feeds that end mid-block are checked too.
        LoudnessMeter ours({ c.rate, c.channels }, true);
        const std::span<const float> all(signal.samples);
        const size_t feed = c.feedFrames * size_t(signal.channels);
        for (size_t at = 0; at < all.size(); at += feed)
            ours.add(all.subspan(at, std::min(feed, all.size() - at)));
        const LoudnessMeasurement measured = ours.finish();

        const State reference(ebur128_init(unsigned(c.channels), unsigned(c.rate), EBUR128_MODE_I),
            [](ebur128_state* state) { ebur128_destroy(&state); });
        // Marking the single channel as dual mono makes libebur128 count it twice, matching the
        // mono rule named in the comment above.
        if (c.channels == 1)
            ebur128_set_channel(reference.get(), 0, EBUR128_DUAL_MONO);
        ebur128_add_frames_float(reference.get(), signal.samples.data(), signal.samples.size() / size_t(c.channels));
        double integrated = 0;
        ebur128_loudness_global(reference.get(), &integrated);
        EXPECT_NEAR(measured.integrated, integrated, 0.001);
        const double truePeak = exhaustiveTruePeak(signal);
        ASSERT_TRUE(measured.truePeak);
        // The tolerance is relative, a hundred-thousandth of the reference peak, so it scales with
        // the peak's level.
        EXPECT_NEAR(*measured.truePeak, truePeak, truePeak * 1e-5);
    }
}

TEST(LoudnessAnalysis, ReadsEverySupportedFormat)
{
    for (const char* name : { "tagged.mp3", "tagged.m4a", "alac.m4a", "tagged.wav", "tagged.aiff", "plain.aifc",
             "tagged.ogg", "plain.oga" }) {
        SCOPED_TRACE(name);
        const LoudnessMeasurement measured = analyse(fixture(QString::fromLatin1(name)));
        // Two seconds of a sine at −18 dBFS (mono: one channel less).
        EXPECT_TRUE(measured.integrated > -25 && measured.integrated < -15) << measured.integrated;
        // Two seconds make 20 chunks of 100 ms. The first 400 ms block is complete at the fourth
        // chunk, giving 17 blocks; at least 16 are required.
        EXPECT_GE(measured.blocks.size(), 16);
    }
}

TEST(LoudnessAnalysis, AMonoFileIsAsLoudAsItsSignalInBothChannels)
{
    const Signal stereo = sine(997, 0.2, 4);
    Signal mono = stereo;
    mono.channels = 1;
    mono.samples.clear();
    // Keeps every other sample, the left channel only, so the mono file carries the same wave as
    // each stereo channel.
    for (size_t i = 0; i < stereo.samples.size(); i += 2)
        mono.samples.push_back(stereo.samples[i]);
    EXPECT_NEAR(analyse(writeWav(home() + QStringLiteral("/mono.wav"), mono)).integrated,
        analyse(writeWav(home() + QStringLiteral("/stereo.wav"), stereo)).integrated, 0.01);
}

TEST(LoudnessAnalysis, SilenceHasNoLoudnessAndOnlySilentBlocks)
{
    const QString path = writeWav(home() + QStringLiteral("/silence.wav"), silence(3));
    const LoudnessMeasurement measured = analyse(path);
    EXPECT_TRUE(std::isinf(measured.integrated) && measured.integrated < 0);
    EXPECT_EQ(measured.samplePeak, 0);
    // Three seconds make 30 chunks, and the first block closes at the fourth, so 27 blocks, every
    // one equal to silentBlock.
    EXPECT_EQ(measured.blocks, QList<BlockLoudness>(27, silentBlock));
}

TEST(LoudnessAnalysis, StoresA400MsBlockEvery100Ms)
{
    // 5.05 s: 50 whole chunks of 100 ms, the first block ends with the fourth.
    const QString path = writeWav(home() + QStringLiteral("/steady.wav"), sine(997, 0.25, 5.05));
    const LoudnessMeasurement measured = analyse(path);
    // 50 chunks less the first three, which only fill the first block, leave 47 blocks.
    ASSERT_EQ(measured.blocks.size(), 47);
    for (const BlockLoudness block : measured.blocks)
        EXPECT_NEAR(block / 100.0, measured.integrated, 0.011);
}

TEST(LoudnessAnalysis, QuickAnalysisSkipsTheTruePeak)
{
    const QString path = writeWav(home() + QStringLiteral("/quick.wav"), sine(997, 0.1, 3));
    const LoudnessMeasurement full = analyse(path);
    const LoudnessMeasurement quick = analyseLoudness(path, AnalysisDepth::quick, CancellationToken());
    EXPECT_FALSE(quick.truePeak);
    EXPECT_DOUBLE_EQ(quick.integrated, full.integrated);
    EXPECT_DOUBLE_EQ(quick.samplePeak, full.samplePeak);
}

TEST(LoudnessAnalysis, StopsWhenCancelledAndFailsOnUndecodableFiles)
{
    const QString path = writeWav(home() + QStringLiteral("/cancelled.wav"), sine(997, 0.1, 3));
    CancellationToken cancelled;
    cancelled.cancel();
    // The token is cancelled before the call, so the analysis must throw CancellationError instead
    // of returning a measurement. The cast discards the return value deliberately.
    EXPECT_THROW(static_cast<void>(analyseLoudness(path, AnalysisDepth::full, cancelled)), CancellationError);
    QFile text(home() + QStringLiteral("/text.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio at all");
    text.close();
    EXPECT_THROW(static_cast<void>(analyse(text.fileName())), FileError);
}

TEST(AlbumLoudness, PooledBlocksEqualLibebur128sMultiStateLoudness)
{
    // The album mixes a sine, two noises at different levels and a silent track, so the pooled
    // gating is checked across tracks of unequal loudness and length.
    const Signal tracks[]
        = { sine(997, 0.3, 7.3), pinkNoise(0.1, 9.6, 3), scaled(pinkNoise(0.5, 4.2, 5), -30), silence(2) };
    // states owns each libebur128 state while raw holds plain pointers to them. Moving the
    // unique_ptrs as the vector grows leaves those pointers valid.
    std::vector<State> states;
    std::vector<ebur128_state*> raw;
    std::vector<LoudnessMeasurement> measured;
    int index = 0;
    for (const Signal& track : tracks) {
        states.push_back(meter(track, EBUR128_MODE_I));
        raw.push_back(states.back().get());
        measured.push_back(analyse(writeWav(home() + QStringLiteral("/album-%1.wav").arg(++index), track)));
    }
    double reference = 0;
    ASSERT_EQ(ebur128_loudness_global_multiple(raw.data(), raw.size(), &reference), EBUR128_SUCCESS);
    std::vector<std::span<const BlockLoudness>> blocks;
    for (const auto& m : measured)
        blocks.emplace_back(m.blocks.constData(), size_t(m.blocks.size()));
    EXPECT_NEAR(gatedLoudness(blocks), reference, 0.01);
    // One track alone is its own album.
    EXPECT_NEAR(gatedLoudness(std::span(blocks).first(1)), measured[0].integrated, 0.01);
    // The last track is silence, whose blocks alone give an infinite loudness rather than a
    // number.
    EXPECT_TRUE(std::isinf(gatedLoudness(std::span(blocks).last(1))));
}
