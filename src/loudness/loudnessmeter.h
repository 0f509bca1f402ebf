#pragma once

#include "loudness/loudnessmeasurement.h"
#include "platform/pcmstream.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lyrio {

// Measures decoded audio as it is fed, in one pass: integrated loudness, the
// block loudness every 100 ms, the sample peak and, when asked for, the true
// peak. One thread at a time.
//
// The true peak is the costly part (4× oversampling of every sample). It is
// computed only where it can matter: an oversampled value exceeds the
// largest input sample within the interpolation filter's reach by at most
// the filter's largest sum of absolute coefficients, so a stretch whose
// samples all lie that far below the true peak found so far cannot raise
// it and is skipped. Loud masters still oversample much of their audio;
// dynamic music little of it.
class LoudnessMeter {
public:
    LoudnessMeter(PcmFormat format, bool truePeak);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Interleaved float samples, whole frames, any count.
    void add(std::span<const float> samples);
    // The measurement of everything added (a last partial 100 ms included).
    [[nodiscard]] LoudnessMeasurement finish();

private:
    // One libebur128 meter (its state type cannot be declared ahead).
    struct Meter;
    struct Release {
        void operator()(Meter* meter) const;
    };

    void measureChunk(std::span<const float> chunk);
    void measureTruePeak(std::span<const float> chunk);
    void oversample(std::span<const float> preRoll, std::span<const float> run);

    const PcmFormat m_format;
    const size_t m_chunkSamples; // 100 ms
    std::unique_ptr<Meter, Release> m_loudness;
    std::unique_ptr<Meter, Release> m_peaks; // absent: no true peak
    std::vector<float> m_pending; // less than a chunk
    std::vector<float> m_previous; // the chunk before, for pre-roll
    qint64 m_chunks = 0;
    bool m_carryRun = false; // the last chunk's last run needs its next frames
    LoudnessMeasurement m_result;
    double m_truePeak = 0;
};

} // namespace lyrio
