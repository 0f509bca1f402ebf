/*
 * Chooses the gain values that a track or its album plays at. A tagged gain is preferred;
 * otherwise the gain is referenceLoudness minus the measured loudness. Album analysis pools every
 * member's stored blocks through gatedLoudness rather than averaging track loudnesses. Wherever an
 * analysis exists, its peaks replace the tagged peaks.
 */
#include "loudness/loudnessvalues.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lyrio {

std::optional<GainValues> trackGainValues(const LoudnessEntry& entry)
{
    const auto& measured = entry.measurement;
    if (entry.tags.trackGain) {
        // The tag's peak fills the sample-peak slot only until an analysis supplies both peaks.
        GainValues values { *entry.tags.trackGain, std::nullopt, entry.tags.trackPeak, LoudnessSource::tag };
        if (measured) {
            values.truePeak = measured->truePeak;
            values.samplePeak = measured->samplePeak;
        }
        return values;
    }
    if (!measured || !std::isfinite(measured->integrated))
        return std::nullopt;
    // A track measured at −14 LUFS gets referenceLoudness + 14 dB.
    return GainValues { referenceLoudness - measured->integrated, measured->truePeak, measured->samplePeak,
        LoudnessSource::analysis };
}

std::optional<GainValues> analysedAlbumValues(std::span<const LoudnessEntry* const> members)
{
    std::vector<std::span<const BlockLoudness>> blocks;
    blocks.reserve(members.size());
    // Starts at 0 so the first max works; once any member lacks a true peak, it stays nullopt.
    std::optional<double> truePeak = 0.0;
    double samplePeak = 0;
    for (const LoudnessEntry* member : members) {
        if (!member->measurement)
            return std::nullopt;
        const LoudnessMeasurement& m = *member->measurement;
        blocks.emplace_back(m.blocks.constData(), size_t(m.blocks.size()));
        samplePeak = std::max(samplePeak, m.samplePeak);
        truePeak = truePeak && m.truePeak ? std::optional<double>(std::max(*truePeak, *m.truePeak)) : std::nullopt;
    }
    const double loudness = gatedLoudness(blocks);
    if (!std::isfinite(loudness))
        return std::nullopt;
    return GainValues { referenceLoudness - loudness, truePeak, samplePeak, LoudnessSource::analysis };
}

std::optional<GainValues> albumGainValues(const LoudnessEntry& own, std::span<const LoudnessEntry* const> members)
{
    // Computed even when a tag is present, because its peaks replace the tagged album peak.
    auto analysed = analysedAlbumValues(members);
    if (!own.tags.albumGain)
        return analysed;
    GainValues values { *own.tags.albumGain, std::nullopt, own.tags.albumPeak, LoudnessSource::tag };
    if (analysed) {
        values.truePeak = analysed->truePeak;
        values.samplePeak = analysed->samplePeak;
    }
    return values;
}

} // namespace lyrio
