#pragma once

#include <span>
#include <vector>

namespace lyrio {

// BS.1770's K-weighting of every channel (a high shelf, then a high-pass;
// the coefficients libebur128 derives for any sample rate), and the
// channel-weighted energy of what passes it: left, right and centre count
// once, surrounds 1.41 times, the LFE not at all, and a mono signal twice,
// since it plays from both speakers. One thread at a time.
class KWeighting {
public:
    KWeighting(int channels, int sampleRate);

    // Σ over the frames of Σ over the channels of weight × (K-weighted
    // sample)², of interleaved whole frames; the filters run on from one
    // call to the next.
    [[nodiscard]] double energy(std::span<const float> samples);

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
    };
    struct Channel {
        double weight;
        double shelf1 = 0, shelf2 = 0, pass1 = 0, pass2 = 0; // transposed direct form II
    };

    Biquad m_shelf {};
    Biquad m_highPass {};
    std::vector<Channel> m_channels;
};

} // namespace lyrio
