/*
 * Turns a track's known loudness and the user's settings into the gain it plays at, and renders
 * that gain as text. decideGain picks album or track values, adds the clamped preamp and caps the
 * result by a limit derived from a known peak. AppliedGain::linear converts the decibels for the
 * audio path, and describeGain formats them with the kind and source. storedText and
 * loudnessModeFromText map modes to and from the texts in one shared table, so a listed mode
 * round-trips through both.
 */
#include "loudness/gainplan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace lyrio {

namespace {

// Both conversions read only this table; a mode missing here would be stored as an empty text and
// would never parse back.
constexpr std::array<std::pair<LoudnessMode, const char*>, 4> modeTexts { {
    { LoudnessMode::off, "Off" },
    { LoudnessMode::track, "Track" },
    { LoudnessMode::album, "Album" },
    { LoudnessMode::automatic, "Auto" },
} };

// Headroom kept below full scale: a true peak is measured, a sample peak
// may hide up to a decibel more between its samples.
constexpr double truePeakCeiling = -1.0;
constexpr double samplePeakCeiling = -2.0;

// Linear amplitude to decibels: a peak of 0.5 gives about −6.02 dB and 1.0 gives 0. Its callers
// here pass only positive values.
double decibels(double linear)
{
    return 20.0 * std::log10(linear);
}

// The largest gain that keeps the peaks under their ceilings; absent when
// no peak is known.
std::optional<double> clippingLimit(const GainValues& values)
{
    // A known true peak is used ahead of a sample peak. Example: a true peak of 0.5 allows −1 −
    // (−6.02) ≈ 5.02 dB, and a peak above full scale gives a negative limit that cuts the gain.
    // Zero or negative peaks count as unknown.
    if (values.truePeak && *values.truePeak > 0)
        return truePeakCeiling - decibels(*values.truePeak);
    if (values.samplePeak && *values.samplePeak > 0)
        return samplePeakCeiling - decibels(*values.samplePeak);
    return std::nullopt;
}

QString sourceText(LoudnessSource source)
{
    switch (source) {
    case LoudnessSource::tag:
        return QStringLiteral("tagged");
    case LoudnessSource::analysis:
        return QStringLiteral("analysed");
    case LoudnessSource::quickAnalysis:
        return QStringLiteral("quick analysis");
    }
    return {};
}

} // namespace

QString storedText(LoudnessMode mode)
{
    for (const auto& [value, text] : modeTexts)
        if (value == mode)
            return QString::fromLatin1(text);
    return {};
}

std::optional<LoudnessMode> loudnessModeFromText(const QString& text)
{
    for (const auto& [value, stored] : modeTexts)
        if (text == QLatin1String(stored))
            return value;
    return std::nullopt;
}

float AppliedGain::linear() const
{
    // Example: −6 dB gives 10^(−0.3) ≈ 0.501.
    return float(std::pow(10.0, decibels / 20.0));
}

AppliedGain decideGain(const GainSettings& settings, const TrackLoudness& loudness, bool albumSequence)
{
    if (settings.mode == LoudnessMode::off)
        return {};
    const bool wantsAlbum
        = settings.mode == LoudnessMode::album || (settings.mode == LoudnessMode::automatic && albumSequence);
    // Album or Auto mode without album values falls back to track values, and the kind then
    // reports track.
    const bool album = wantsAlbum && loudness.album.has_value();
    const std::optional<GainValues>& chosen = album ? loudness.album : loudness.track;
    const double preamp = std::clamp(settings.preamp, smallestPreamp, largestPreamp);
    if (!chosen) {
        const double gain = settings.fallbackGain + preamp;
        // With no values at all, clipping prevention only forbids boosting: a −6 dB fallback plus
        // a +12 dB preamp gives +6, capped to 0.
        return { AppliedGain::Kind::fallback, settings.preventClipping ? std::min(gain, 0.0) : gain, std::nullopt };
    }
    double gain = chosen->gain + preamp;
    if (settings.preventClipping)
        gain = std::min(gain, clippingLimit(*chosen).value_or(0.0));
    return { album ? AppliedGain::Kind::album : AppliedGain::Kind::track, gain, chosen->source };
}

QString describeGain(const AppliedGain& gain)
{
    if (gain.kind == AppliedGain::Kind::off)
        return QStringLiteral("Off");
    // One decimal, with a true minus sign; never "−0.0".
    const double rounded = std::round(gain.decibels * 10.0) / 10.0;
    QString amount = QString::number(std::abs(rounded), 'f', 1) + QStringLiteral(" dB");
    if (rounded < 0)
        amount.prepend(QChar(0x2212));
    else if (rounded > 0)
        amount.prepend(QLatin1Char('+'));
    const QString separator = QStringLiteral(" · ");
    switch (gain.kind) {
    case AppliedGain::Kind::fallback:
        return amount + separator + QStringLiteral("not analysed yet");
    case AppliedGain::Kind::track:
        return amount + separator + QStringLiteral("track") + separator + sourceText(*gain.source);
    case AppliedGain::Kind::album:
        return amount + separator + QStringLiteral("album") + separator + sourceText(*gain.source);
    case AppliedGain::Kind::off:
        break;
    }
    return {};
}

} // namespace lyrio
