/*
 * Checks how decideGain turns a mode, the pre-amp, clipping prevention and the known track and
 * album values into an applied gain and its kind. The table cases start from the value's gain, add
 * the pre-amp clamped to −6…+12 dB, and, while clipping is prevented, cap the sum at −1 dB minus
 * the peak in decibels, or −2 dB minus it when only a sample peak is known. When nothing is known,
 * a −6 dB fallback is used, and it stays at or below 0 dB under clipping prevention. Further tests
 * check the tooltip text and the stored mode names.
 */
#include "loudness/gainplan.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lyrio;

namespace {

double decibels(double linear)
{
    return 20.0 * std::log10(linear);
}

// The initializer order appears to be gain in dB, true peak, sample peak and source. The cases use
// the second value as the true peak and fall back to the third when the second is empty.
const GainValues track { -4.0, 0.5, 0.45, LoudnessSource::analysis }; // true peak −6 dBTP
const GainValues loudTrack { -8.0, 1.2, 1.1, LoudnessSource::tag }; // lossy, above full scale
const GainValues quietTrack { 6.0, std::nullopt, 0.5, LoudnessSource::tag }; // sample peak only
const GainValues album { -2.0, 0.8, 0.7, LoudnessSource::analysis };
// A 9 dB gain plus 6 dB of pre-amp gives 15 dB, which the true peak of 0.25 limits to −1 + 12.04 =
// 11.04 dB.
const GainValues quietAlbum { 9.0, 0.25, 0.2, LoudnessSource::analysis }; // true peak −12 dBTP

struct GainCase {
    const char* name;
    LoudnessMode mode;
    std::optional<GainValues> trackValues;
    std::optional<GainValues> albumValues;
    // True means the track is played in album order, which decides between album and track gain in
    // automatic mode.
    bool albumSequence;
    double preamp;
    bool preventClipping;
    AppliedGain::Kind kind;
    double expected; // dB
};

const GainCase gainCases[] = {
    { "off ignores every value", LoudnessMode::off, track, album, true, 6, true, AppliedGain::Kind::off, 0 },
    { "track gain", LoudnessMode::track, track, album, true, 0, true, AppliedGain::Kind::track, -4 },
    { "track gain with pre-amp", LoudnessMode::track, track, album, false, 3, true, AppliedGain::Kind::track, -1 },
    { "pre-amp limited by the true peak", LoudnessMode::track, track, album, false, 12, true, AppliedGain::Kind::track,
        -1 - decibels(0.5) },
    { "without clipping prevention the pre-amp passes", LoudnessMode::track, track, album, false, 12, false,
        AppliedGain::Kind::track, 8 },
    { "a true peak above full scale limits a negative gain", LoudnessMode::track, loudTrack, std::nullopt, false, 12,
        true, AppliedGain::Kind::track, -1 - decibels(1.2) },
    { "a sample peak alone keeps one decibel more", LoudnessMode::track, quietTrack, std::nullopt, false, 0, true,
        AppliedGain::Kind::track, -2 - decibels(0.5) },
    { "album gain", LoudnessMode::album, track, album, false, 0, true, AppliedGain::Kind::album, -2 },
    { "album limited by the album's true peak", LoudnessMode::album, track, quietAlbum, false, 6, true,
        AppliedGain::Kind::album, -1 - decibels(0.25) },
    { "album mode falls back to track gain", LoudnessMode::album, track, std::nullopt, false, 0, true,
        AppliedGain::Kind::track, -4 },
    { "auto in album order: album gain", LoudnessMode::automatic, track, album, true, 0, true, AppliedGain::Kind::album,
        -2 },
    { "auto out of album order: track gain", LoudnessMode::automatic, track, album, false, 0, true,
        AppliedGain::Kind::track, -4 },
    { "nothing known: fallback gain", LoudnessMode::track, std::nullopt, std::nullopt, false, 0, true,
        AppliedGain::Kind::fallback, -6 },
    { "fallback with pre-amp", LoudnessMode::automatic, std::nullopt, std::nullopt, true, 4, true,
        AppliedGain::Kind::fallback, -2 },
    { "fallback never amplifies while clipping is prevented", LoudnessMode::track, std::nullopt, std::nullopt, false,
        12, true, AppliedGain::Kind::fallback, 0 },
    { "fallback amplifies when clipping is allowed", LoudnessMode::track, std::nullopt, std::nullopt, false, 12, false,
        AppliedGain::Kind::fallback, 6 },
    { "pre-amp beyond +12 dB counts as +12", LoudnessMode::track, track, std::nullopt, false, 40, false,
        AppliedGain::Kind::track, 8 },
    { "pre-amp below −6 dB counts as −6", LoudnessMode::track, track, std::nullopt, false, -40, true,
        AppliedGain::Kind::track, -10 },
};

} // namespace

TEST(GainPlan, LinearGainForModeValuesPreampAndPeak)
{
    for (const GainCase& c : gainCases) {
        SCOPED_TRACE(c.name);
        GainSettings settings;
        settings.mode = c.mode;
        settings.preamp = c.preamp;
        settings.preventClipping = c.preventClipping;
        const AppliedGain gain = decideGain(settings, TrackLoudness { c.trackValues, c.albumValues }, c.albumSequence);
        EXPECT_EQ(gain.kind, c.kind);
        EXPECT_NEAR(gain.decibels, c.expected, 1e-9);
        // linear() must equal 10^(dB/20); for −6 dB that is about 0.501.
        EXPECT_NEAR(gain.linear(), std::pow(10.0, c.expected / 20.0), 1e-6);
    }
}

TEST(GainPlan, DescribesTheAppliedGainForTheTooltip)
{
    const struct {
        AppliedGain gain;
        const char* text;
    } cases[] = {
        { { AppliedGain::Kind::album, -6.25, LoudnessSource::analysis }, "−6.3 dB · album · analysed" },
        { { AppliedGain::Kind::track, 2.0, LoudnessSource::tag }, "+2.0 dB · track · tagged" },
        { { AppliedGain::Kind::track, -0.04, LoudnessSource::quickAnalysis }, "0.0 dB · track · quick analysis" },
        { { AppliedGain::Kind::fallback, -6, std::nullopt }, "−6.0 dB · not analysed yet" },
        { {}, "Off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeGain(c.gain), QString::fromUtf8(c.text));
}

TEST(GainPlan, ModesPersistByTheirTexts)
{
    for (const auto mode : { LoudnessMode::off, LoudnessMode::track, LoudnessMode::album, LoudnessMode::automatic })
        EXPECT_EQ(loudnessModeFromText(storedText(mode)), mode);
    EXPECT_EQ(storedText(LoudnessMode::automatic), QStringLiteral("Auto"));
    // Only the exact stored spelling "Auto" is read back, so the lowercase text gives no mode.
    EXPECT_EQ(loudnessModeFromText(QStringLiteral("auto")), std::nullopt);
}
