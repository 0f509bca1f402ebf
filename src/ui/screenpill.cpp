/*
 * Screens one colour onto a vertical pill in a 32-bit image, antialiased by horizontal pixel
 * coverage. Rows with straight sides reuse one Screen per column, built once. Columns fully inside
 * take the four-at-a-time run. Rows in the rounded ends are sampled at 8 sub-rows, each adding an
 * eighth of its span's overlap. Screen fixes a colour and coverage into a source share and a keep
 * factor, so each pixel costs one multiply and add per channel.
 */
#include "ui/screenpill.h"

#include <QImage>
#include <QRectF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lyrio {

namespace {

// Samples per pixel row along the rounded ends.
constexpr int subRows = 8;

// Length of [a0, a1] within [b0, b1].
float overlap(float a0, float a1, float b0, float b1)
{
    // For example, overlap(3, 4, 3.4, 10) is 0.6.
    return std::max(0.0F, std::min(a1, b1) - std::max(a0, b0));
}

// `colour` taken by a share of coverage (0…1), ready to screen over pixels:
// each channel d becomes s + d·(255 − s)/255.
class Screen {
public:
    Screen() = default;
    Screen(QRgb colour, float coverage)
    {
        // Coverage becomes a share out of 256, rounded: 1 gives 256, so the colour passes through
        // whole, and 0.5 gives 128.
        const auto share = quint32(std::min(coverage, 1.0F) * 256 + 0.5F);
        for (int channel = 0; channel < 4; ++channel) {
            // A channel of 200 at coverage 0.5 gives a source of 100 and a keep of 155.
            m_source[channel] = (((colour >> (8 * channel)) & 0xff) * share) >> 8;
            m_keep[channel] = 255 - m_source[channel];
        }
    }

    // With source 100 and keep 155, d = 100 becomes 100 + 61 = 161: 15628 >> 8 is 61, and (15628 +
    // 61) >> 8 is 61 too, matching 100·155/255 ≈ 60.8.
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
        // Unpacked channels sit in 16-bit lanes; d·k + 128 + its own >> 8 stays below 65,536, so
        // the logical shifts treat the lanes as unsigned.
        const __m128i zero = _mm_setzero_si128();
        const __m128i keep = _mm_setr_epi16(qint16(m_keep[0]), qint16(m_keep[1]), qint16(m_keep[2]),
                                            qint16(m_keep[3]), qint16(m_keep[0]), qint16(m_keep[1]),
                                            qint16(m_keep[2]), qint16(m_keep[3]));
        // The four source channels are packed in the same byte order as a pixel and repeated for
        // four pixels.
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
            // The saturating add never clips: s + d·k/255 is at most s + k = 255.
            _mm_storeu_si128(at, _mm_adds_epu8(kept, source));
        }
#endif
        // Finishes the last 1–3 pixels, or every pixel without SSE2.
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

} // namespace

void screenPill(QImage& image, const QRectF& rect, QRgb colour)
{
    const auto centre = float(rect.center().x());
    const auto halfWidth = float(rect.width() / 2);
    // The end radius is half the shorter side. When the pill is wider than tall, straightTop and
    // straightBottom meet, no row is straight and the ends are half-ellipses.
    const auto capHeight = float(std::min(rect.width(), rect.height()) / 2);
    // An empty or inverted rectangle draws nothing.
    if (halfWidth <= 0 || capHeight <= 0)
        return;
    const auto rectTop = float(rect.top());
    const auto rectBottom = float(rect.bottom());
    // Between these the sides are straight.
    const float straightTop = rectTop + capHeight;
    const float straightBottom = rectBottom - capHeight;
    const auto halfWidthAt = [&](float y) {
        // Distance past the straight section, measured into an end. With width 4, height 20 and
        // top 10, y = 10.5 gives into 1.5, along 0.75 and half-width 2·√0.4375 ≈ 1.32.
        const float into = y < straightTop ? straightTop - y : std::max(0.0F, y - straightBottom);
        const float along = into / capHeight;
        return along >= 1 ? 0.0F : halfWidth * std::sqrt(1 - along * along);
    };

    // Pixel bounds are widened to whole pixels, then clipped to the image.
    const int left = std::max(0, int(std::floor(centre - halfWidth)));
    const int right = std::min(image.width(), int(std::ceil(centre + halfWidth)));
    const int top = std::max(0, int(std::floor(rectTop)));
    const int bottom = std::min(image.height(), int(std::ceil(rectBottom)));
    if (left >= right || top >= bottom)
        return;
    // Rows between the rounded ends take the same share in each column, the
    // whole of it in the columns from `fullLeft` to `fullRight`.
    QVarLengthArray<Screen, 64> straight;
    for (int x = left; x < right; ++x)
        straight.append(Screen(colour, overlap(float(x), float(x + 1), centre - halfWidth, centre + halfWidth)));
    // With centre 5.5 and half-width 2, the pill spans 3.5–7.5: columns 3 and 7 get 0.5 each, and
    // fullLeft 4 to fullRight 7 are covered whole.
    const int fullLeft = std::clamp(int(std::ceil(centre - halfWidth)), left, right);
    // Clamped to fullLeft so the run never has a negative length: a pill of half-width 0.3 at 5.5
    // gives ceil 6 and floor 5.
    const int fullRight = std::clamp(int(std::floor(centre + halfWidth)), fullLeft, right);
    const Screen full(colour, 1);
    QVarLengthArray<float, 64> rounded(right - left);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        // Only rows lying whole inside the straight section take the shared coverage; a row
        // touching an end is sampled.
        if (y >= straightTop && y + 1 <= straightBottom) {
            for (int x = left; x < fullLeft; ++x)
                line[x] = straight[x - left].over(line[x]);
            full.overRun(line + fullLeft, fullRight - fullLeft);
            for (int x = fullRight; x < right; ++x)
                line[x] = straight[x - left].over(line[x]);
            continue;
        }
        std::fill(rounded.begin(), rounded.end(), 0.0F);
        for (int row = 0; row < subRows; ++row) {
            const float sample = float(y) + (float(row) + 0.5F) / subRows;
            // Sub-rows outside the rectangle add nothing, so a row the rectangle only partly
            // covers gets a proportional share.
            if (sample <= rectTop || sample >= rectBottom)
                continue;
            const float extent = halfWidthAt(sample);
            for (int x = left; x < right; ++x)
                rounded[x - left] += overlap(float(x), float(x + 1), centre - extent, centre + extent) / subRows;
        }
        for (int x = left; x < right; ++x) {
            // A coverage of 0 would leave the pixel unchanged; skipping it only saves the work.
            if (rounded[x - left] > 0)
                line[x] = Screen(colour, rounded[x - left]).over(line[x]);
        }
    }
}

} // namespace lyrio
