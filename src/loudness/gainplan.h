#pragma once

#include <QString>

#include <optional>

namespace lyrio {

// How loudness gain is applied. Stored by the texts "Off", "Track", "Album"
// and "Auto".
enum class LoudnessMode {
    off,
    track,
    album,
    // Album gain while consecutive tracks of one album play in album order,
    // track gain otherwise.
    automatic,
};
[[nodiscard]] QString storedText(LoudnessMode mode);
[[nodiscard]] std::optional<LoudnessMode> loudnessModeFromText(const QString& text);

// Where a loudness value came from.
enum class LoudnessSource {
    tag,
    analysis,
    // A quick analysis at the start of a track never analysed: loudness and
    // sample peak only.
    quickAnalysis,
};

// One gain (track or album) with the peaks it must respect.
struct GainValues {
    double gain = 0; // dB on the ReplayGain 2 scale: the gain to −18 LUFS
    std::optional<double> truePeak; // linear
    std::optional<double> samplePeak; // linear
    LoudnessSource source = LoudnessSource::analysis;

    friend bool operator==(const GainValues&, const GainValues&) = default;
};

// What is known of a track's loudness when it starts.
struct TrackLoudness {
    std::optional<GainValues> track;
    std::optional<GainValues> album;
};

struct GainSettings {
    LoudnessMode mode = LoudnessMode::automatic;
    double preamp = 0; // dB, −6…+12
    bool preventClipping = true;
    double fallbackGain = -6.0; // dB, for a track without any value
};

// The gain a track plays at, and what it was decided from.
struct AppliedGain {
    enum class Kind { off, track, album, fallback };
    Kind kind = Kind::off;
    double decibels = 0;
    std::optional<LoudnessSource> source; // absent for off and fallback
    [[nodiscard]] float linear() const;
    friend bool operator==(const AppliedGain&, const AppliedGain&) = default;
};

// ReplayGain 2's reference loudness.
inline constexpr double referenceLoudness = -18.0;
inline constexpr double smallestPreamp = -6.0;
inline constexpr double largestPreamp = 12.0;

// Decides a track's gain. `albumSequence`: in Auto mode, whether the track
// plays in album order after or before another track of its album.
// Album gain falls back to track gain, and either to the fallback gain.
// Clipping prevention keeps true peak × gain at or below −1 dBTP, with only
// a sample peak at or below −2 dBFS, and without any peak never amplifies.
[[nodiscard]] AppliedGain decideGain(const GainSettings& settings, const TrackLoudness& loudness, bool albumSequence);

// "−6.3 dB · album · analysed", as the playback bar's tooltip shows an
// applied gain; "Off" when none is applied.
[[nodiscard]] QString describeGain(const AppliedGain& gain);

} // namespace lyrio
