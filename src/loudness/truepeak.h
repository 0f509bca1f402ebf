#pragma once

#include <array>
#include <span>
#include <vector>

namespace lyrio {

// The largest magnitude of a signal between its samples as well as at them:
// each channel oversampled through a 49-tap Hann-windowed sinc, four times
// below 96 kHz, twice below 192 kHz, not at all above (the interpolation
// BS.1770 describes, with libebur128's filter so that both agree).
//
// libebur128 computes every phase, in double, one sample at a time; on a
// loud master that costs more than decoding it. Here the phase on the
// samples themselves is their own magnitude, and the others run as short
// filters over blocks of a fixed length, which the compiler turns into
// vector code. One thread at a time.
class TruePeak {
public:
    TruePeak(int channels, int sampleRate);

    // Interleaved samples, whole frames, any count.
    void add(std::span<const float> samples);
    // The peak over everything added, linear.
    [[nodiscard]] double peak();

private:
    static constexpr size_t blockFrames = 64;

    void runBlock(size_t frames);

    size_t m_channels;
    // Coefficients of each phase between samples, latest sample first.
    std::vector<std::vector<float>> m_phases;
    size_t m_history = 0; // frames of the past the longest phase reaches
    // Per channel: m_history frames of the past, then the block being filled.
    std::vector<std::vector<float>> m_signal;
    size_t m_filled = 0;
    float m_peak = 0;
};

} // namespace lyrio
