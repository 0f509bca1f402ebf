#pragma once

#include "loudness/loudnessmeasurement.h"

#include <QString>

namespace lyrio {

class CancellationToken;

// How much an analysis measures.
enum class AnalysisDepth {
    // Everything the store keeps: loudness, blocks, sample and true peak.
    full,
    // Loudness and sample peak only, for a track about to play that was
    // never analysed: no true peak, which costs the most.
    quick,
};

// Decodes a file and measures it. Any thread; checks `cancellation` between
// decoded blocks (throwing CancellationError). Throws FileError when the
// file cannot be decoded; a file that fails midway is measured up to there.
[[nodiscard]] LoudnessMeasurement analyseLoudness(
    const QString& path, AnalysisDepth depth, const CancellationToken& cancellation);

} // namespace lyrio
