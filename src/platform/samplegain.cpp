#include "platform/samplegain.h"

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lyrio {

void scaleTo16Bit(std::span<const float> samples, float gain, std::vector<qint16>& into)
{
    into.resize(samples.size());
    // As FFmpeg's own conversion rounds: full scale is 32768, so a 16-bit
    // source comes back unchanged at a gain of 1.
    const float scale = 32768.0F * gain;
    std::size_t done = 0;
#ifdef __SSE2__
    // Four at a time: a call to lrintf for each of 88,200 samples a second
    // is most of what the decoding thread does with a plain file. Clamped
    // first, as floats, so that no product is beyond what the conversion
    // takes; the conversion rounds to the nearest, ties to even, as lrintf
    // does in the default rounding mode.
    const __m128 factor = _mm_set1_ps(scale);
    const __m128 lowest = _mm_set1_ps(-32768.0F);
    const __m128 highest = _mm_set1_ps(32767.0F);
    for (; done + 8 <= samples.size(); done += 8) {
        const auto rounded = [&](std::size_t at) {
            const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(samples.data() + at), factor);
            return _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(scaled, lowest), highest));
        };
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(into.data() + done), _mm_packs_epi32(rounded(done), rounded(done + 4)));
    }
#endif
    // Clamped as floats here too: a product beyond what lrintf can give
    // (an infinite one) would otherwise come out as the lowest sample.
    std::transform(
        samples.begin() + qsizetype(done), samples.end(), into.begin() + qsizetype(done), [scale](float sample) {
            const float clamped = std::clamp(sample * scale, -32768.0F, 32767.0F);
            return qint16(std::clamp(std::lrintf(clamped), -32768L, 32767L));
        });
}

void applyVolume(std::span<qint16> samples, float volume)
{
    if (volume >= 1.0F)
        return;
    // Fixed point keeps the loop vectorisable on the output's thread.
    const qint32 scale = qint32(std::lrint(std::clamp(volume, 0.0F, 1.0F) * 32768.0F));
    for (qint16& sample : samples)
        sample = qint16((qint32(sample) * scale) >> 15);
}

} // namespace lyrio
