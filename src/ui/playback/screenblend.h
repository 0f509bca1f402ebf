#pragma once

#include <QRgb>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lyrio {

// Length of [a0, a1] within [b0, b1].
inline float overlapLength(float a0, float a1, float b0, float b1)
{
    return std::max(0.0F, std::min(a1, b1) - std::max(a0, b0));
}

// `colour` taken by a share of coverage (0…1), ready to screen over pixels:
// each channel d becomes s + d·(255 − s)/255.
class ScreenBlend {
public:
    ScreenBlend() = default;
    ScreenBlend(QRgb colour, float coverage)
    {
        const auto share = quint32(std::min(coverage, 1.0F) * 256 + 0.5F);
        for (int channel = 0; channel < 4; ++channel) {
            m_source[channel] = (((colour >> (8 * channel)) & 0xff) * share) >> 8;
            m_keep[channel] = 255 - m_source[channel];
        }
    }

    [[nodiscard]] QRgb over(QRgb under) const
    {
        return channel<0>(under) | channel<1>(under) | channel<2>(under) | channel<3>(under);
    }

    // Over `count` pixels in a row: the same arithmetic, four at a time
    // where the processor has SSE2.
    void overRun(QRgb* pixels, int count) const
    {
        int done = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i keep = _mm_setr_epi16(qint16(m_keep[0]), qint16(m_keep[1]), qint16(m_keep[2]),
                                            qint16(m_keep[3]), qint16(m_keep[0]), qint16(m_keep[1]),
                                            qint16(m_keep[2]), qint16(m_keep[3]));
        const __m128i source = _mm_set1_epi32(int(m_source[0] | m_source[1] << 8 | m_source[2] << 16
                                                  | m_source[3] << 24));
        const __m128i half = _mm_set1_epi16(128);
        const auto scaled = [&](__m128i channels) {
            const __m128i product = _mm_add_epi16(_mm_mullo_epi16(channels, keep), half);
            return _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
        };
        for (; done + 4 <= count; done += 4) {
            auto* at = reinterpret_cast<__m128i*>(pixels + done);
            const __m128i under = _mm_loadu_si128(at);
            const __m128i kept
                = _mm_packus_epi16(scaled(_mm_unpacklo_epi8(under, zero)), scaled(_mm_unpackhi_epi8(under, zero)));
            _mm_storeu_si128(at, _mm_adds_epu8(kept, source));
        }
#endif
        for (; done < count; ++done)
            pixels[done] = over(pixels[done]);
    }

private:
    template <int Channel>
    [[nodiscard]] QRgb channel(QRgb under) const
    {
        const quint32 d = (under >> (8 * Channel)) & 0xff;
        // d·k/255 rounded, without a division.
        const quint32 scaled = d * m_keep[Channel] + 128;
        return (m_source[Channel] + ((scaled + (scaled >> 8)) >> 8)) << (8 * Channel);
    }

    quint32 m_source[4]{};
    quint32 m_keep[4]{};
};

} // namespace lyrio
