#pragma once

#include "loudness/gainplan.h"
#include "loudness/loudnessstore.h"

#include <span>

namespace lyrio {

// A track's own gain values: its tags' track gain when present (with the
// analysis's true peak once known), else its analysis. Absent when neither
// exists or the track is silent.
[[nodiscard]] std::optional<GainValues> trackGainValues(const LoudnessEntry& entry);

// An album's gain values as one of its tracks (`own`) plays them: that
// track's tagged album gain when present, else the loudness of all the
// album's tracks (`members`, `own` among them) pooled from their blocks, with
// the largest of their peaks. Absent while a member is not analysed.
[[nodiscard]] std::optional<GainValues> albumGainValues(
    const LoudnessEntry& own, std::span<const LoudnessEntry* const> members);

// The album values from the members' analyses alone; absent while a member
// is not analysed or all are silent.
[[nodiscard]] std::optional<GainValues> analysedAlbumValues(std::span<const LoudnessEntry* const> members);

} // namespace lyrio
