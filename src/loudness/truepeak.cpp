#include "loudness/truepeak.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lyrio {

namespace {

constexpr int taps = 49;

int oversamplingFactor(int sampleRate)
{
    if (sampleRate < 96000)
        return 4;
    if (sampleRate < 192000)
        return 2;
    return 1;
}

// Tap `j` of the windowed sinc for `factor`; tap j belongs to phase
// j % factor at a delay of j / factor samples.
double coefficient(int j, int factor)
{
    const double m = j - (taps - 1) / 2.0;
    const double x = m * std::numbers::pi / factor;
    const double sinc = m == 0 ? 1.0 : std::sin(x) / x;
    return sinc * 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (taps - 1)));
}

} // namespace

TruePeak::TruePeak(int channels, int sampleRate)
    : m_channels(size_t(std::max(channels, 1)))
{
    const int factor = oversamplingFactor(sampleRate);
    // Phase 0 is the sample itself: its only tap off zero is the middle one.
    for (int phase = 1; phase < factor; ++phase) {
        std::vector<float>& coefficients = m_phases.emplace_back();
        for (int j = phase; j < taps; j += factor)
            coefficients.push_back(float(coefficient(j, factor)));
        m_history = std::max(m_history, coefficients.size() - 1);
    }
    m_signal.assign(m_channels, std::vector<float>(m_history + blockFrames, 0.0F));
}

void TruePeak::add(std::span<const float> samples)
{
    const size_t frames = samples.size() / m_channels;
    for (size_t frame = 0; frame < frames; ++frame) {
        for (size_t channel = 0; channel < m_channels; ++channel)
            m_signal[channel][m_history + m_filled] = samples[frame * m_channels + channel];
        if (++m_filled == blockFrames)
            runBlock(blockFrames);
    }
}

double TruePeak::peak()
{
    // Values between the last samples and ones not yet given stay unknown,
    // as in libebur128; a partial block is measured as far as it goes.
    if (m_filled > 0)
        runBlock(m_filled);
    return m_peak;
}

void TruePeak::runBlock(size_t frames)
{
    for (std::vector<float>& signal : m_signal) {
        const float* block = signal.data() + m_history;
        for (size_t i = 0; i < frames; ++i)
            m_peak = std::max(m_peak, std::abs(block[i]));
        for (const std::vector<float>& coefficients : m_phases) {
            // A fixed block length lets the inner loop become vector code.
            std::array<float, blockFrames> interpolated{};
            for (size_t k = 0; k < coefficients.size(); ++k) {
                const float c = coefficients[k];
                const float* delayed = block - k;
                for (size_t i = 0; i < blockFrames; ++i)
                    interpolated[i] += c * delayed[i];
            }
            for (size_t i = 0; i < frames; ++i)
                m_peak = std::max(m_peak, std::abs(interpolated[i]));
        }
        // The last frames measured are the next block's past.
        std::copy_n(signal.begin() + ptrdiff_t(frames), m_history, signal.begin());
    }
    m_filled = 0;
}

} // namespace lyrio
