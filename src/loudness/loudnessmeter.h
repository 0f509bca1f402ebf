#pragma once

#include "loudness/kweighting.h"
#include "loudness/loudnessmeasurement.h"
#include "loudness/truepeak.h"
#include "platform/pcmstream.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace lyrio {

// Measures decoded audio as it is fed, in one pass: integrated loudness, the
// block loudness every 100 ms, the sample peak and, when asked for, the true
// peak. One thread at a time.
class LoudnessMeter {
public:
    LoudnessMeter(PcmFormat format, bool truePeak);

    // Interleaved float samples, whole frames, any count.
    void add(std::span<const float> samples);
    // The measurement of everything added (a last partial 100 ms included).
    [[nodiscard]] LoudnessMeasurement finish();

private:
    void measureChunk(std::span<const float> chunk);

    const size_t m_chunkFrames; // 100 ms
    const size_t m_chunkSamples;
    KWeighting m_weighting;
    std::optional<TruePeak> m_truePeak; // absent: not asked for
    std::vector<float> m_pending; // less than a chunk
    std::array<double, 4> m_recentChunks {}; // weighted energies, a ring
    qint64 m_chunks = 0;
    std::vector<double> m_blockEnergies;
    LoudnessMeasurement m_result;
};

} // namespace lyrio
