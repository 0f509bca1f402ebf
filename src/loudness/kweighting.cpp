/*
 * Implements per-channel K-weighting and the weighted sum of squared filter output that a loudness
 * measurement builds on. The constructor turns fixed design values into normalised biquad
 * coefficients for the given sample rate and gives each channel its weight. energy then runs
 * interleaved frames through the shelf and then the high-pass, keeping each channel's filter state
 * between calls, so consecutive blocks are filtered as one continuous stream.
 */
#include "loudness/kweighting.h"

#include <cmath>
#include <numbers>

namespace lyrio {

namespace {

// Weights go by interleaved channel index: index 3 and any index above 5 weigh 0, and energy()
// never filters them. A lone channel weighs 2.
double channelWeight(int channel, int channels)
{
    if (channels == 1)
        return 2.0;
    switch (channel) {
    case 0:
    case 1:
    case 2: return 1.0;
    case 4:
    case 5: return 1.41;
    default: return 0.0; // the LFE, and channels without a place
    }
}

// Filter state this small only decays further; left alone it would turn
// into denormals, which cost a hundred times more to compute with.
double flushed(double value)
{
    return std::abs(value) < 1e-25 ? 0.0 : value;
}

} // namespace

KWeighting::KWeighting(int channels, int sampleRate)
{
    const double rate = sampleRate;
    {
        const double f0 = 1681.974450955533;
        const double gain = 3.999843853973347;
        const double q = 0.7071752369554196;
        // The bilinear-transform prewarp ties k to f0 relative to the sample rate, so the same
        // design yields different coefficients at 44.1 and 48 kHz. Dividing by a0 makes the
        // implied leading denominator term 1.
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double vh = std::pow(10.0, gain / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        m_shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                   2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444;
        const double q = 0.5003270373238773;
        const double k = std::tan(std::numbers::pi * f0 / rate);
        const double a0 = 1.0 + k / q + k * k;
        m_highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
    for (int channel = 0; channel < channels; ++channel)
        m_channels.push_back({channelWeight(channel, channels)});
}

double KWeighting::energy(std::span<const float> samples)
{
    const size_t channels = m_channels.size();
    // Samples of a trailing incomplete frame are ignored.
    const size_t frames = samples.size() / channels;
    const Biquad s = m_shelf;
    const Biquad h = m_highPass;
    double total = 0;
    for (size_t c = 0; c < channels; ++c) {
        Channel& channel = m_channels[c];
        // A zero-weight channel is not filtered at all, so its state stays at zero.
        if (channel.weight == 0.0)
            continue;
        // The state lives in registers through the loop.
        double shelf1 = channel.shelf1, shelf2 = channel.shelf2, pass1 = channel.pass1, pass2 = channel.pass2;
        double sum = 0;
        const float* x = samples.data() + c;
        for (size_t frame = 0; frame < frames; ++frame, x += channels) {
            const double in = *x;
            const double shelved = s.b0 * in + shelf1;
            shelf1 = s.b1 * in - s.a1 * shelved + shelf2;
            shelf2 = s.b2 * in - s.a2 * shelved;
            const double out = h.b0 * shelved + pass1;
            pass1 = h.b1 * shelved - h.a1 * out + pass2;
            pass2 = h.b2 * shelved - h.a2 * out;
            sum += out * out;
        }
        // State is flushed only once per block, which keeps the inner loop free of the threshold
        // test.
        channel.shelf1 = flushed(shelf1);
        channel.shelf2 = flushed(shelf2);
        channel.pass1 = flushed(pass1);
        channel.pass2 = flushed(pass2);
        total += channel.weight * sum;
    }
    return total;
}

} // namespace lyrio
