#include "ui/screenpill.h"

#include <QImage>
#include <QRectF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

// Samples per pixel row along the rounded ends.
constexpr int subRows = 8;

// Length of [a0, a1] within [b0, b1].
float overlap(float a0, float a1, float b0, float b1)
{
    return std::max(0.0F, std::min(a1, b1) - std::max(a0, b0));
}

// `colour` taken by a share of coverage (0…1), ready to screen over pixels:
// each channel d becomes s + d·(255 − s)/255.
class Screen {
public:
    Screen() = default;
    Screen(QRgb colour, float coverage)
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
    const auto capHeight = float(std::min(rect.width(), rect.height()) / 2);
    if (halfWidth <= 0 || capHeight <= 0)
        return;
    const auto rectTop = float(rect.top());
    const auto rectBottom = float(rect.bottom());
    // Between these the sides are straight.
    const float straightTop = rectTop + capHeight;
    const float straightBottom = rectBottom - capHeight;
    const auto halfWidthAt = [&](float y) {
        const float into = y < straightTop ? straightTop - y : std::max(0.0F, y - straightBottom);
        const float along = into / capHeight;
        return along >= 1 ? 0.0F : halfWidth * std::sqrt(1 - along * along);
    };

    const int left = std::max(0, int(std::floor(centre - halfWidth)));
    const int right = std::min(image.width(), int(std::ceil(centre + halfWidth)));
    const int top = std::max(0, int(std::floor(rectTop)));
    const int bottom = std::min(image.height(), int(std::ceil(rectBottom)));
    if (left >= right || top >= bottom)
        return;
    // Rows between the rounded ends take the same share in each column.
    QVarLengthArray<Screen, 64> straight;
    for (int x = left; x < right; ++x)
        straight.append(Screen(colour, overlap(float(x), float(x + 1), centre - halfWidth, centre + halfWidth)));
    QVarLengthArray<float, 64> rounded(right - left);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        if (y >= straightTop && y + 1 <= straightBottom) {
            for (int x = left; x < right; ++x)
                line[x] = straight[x - left].over(line[x]);
            continue;
        }
        std::fill(rounded.begin(), rounded.end(), 0.0F);
        for (int row = 0; row < subRows; ++row) {
            const float sample = float(y) + (float(row) + 0.5F) / subRows;
            if (sample <= rectTop || sample >= rectBottom)
                continue;
            const float extent = halfWidthAt(sample);
            for (int x = left; x < right; ++x)
                rounded[x - left] += overlap(float(x), float(x + 1), centre - extent, centre + extent) / subRows;
        }
        for (int x = left; x < right; ++x) {
            if (rounded[x - left] > 0)
                line[x] = Screen(colour, rounded[x - left]).over(line[x]);
        }
    }
}

} // namespace lyrio
