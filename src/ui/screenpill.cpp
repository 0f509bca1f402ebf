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

// The screen blend of `colour` taken by `coverage` (0…1) over `under`, per
// channel alpha included: s + d − s·d.
QRgb screen(QRgb colour, float coverage, QRgb under)
{
    const auto share = quint32(std::min(coverage, 1.0F) * 256 + 0.5F);
    QRgb result = 0;
    for (const int shift : {0, 8, 16, 24}) {
        const quint32 s = (((colour >> shift) & 0xff) * share) >> 8;
        const quint32 d = (under >> shift) & 0xff;
        result |= (s + d - (s * d + 127) / 255) << shift;
    }
    return result;
}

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
    if (left >= right)
        return;
    QVarLengthArray<float, 64> straight(right - left);
    QVarLengthArray<float, 64> rounded(right - left);
    for (int x = left; x < right; ++x)
        straight[x - left] = overlap(float(x), float(x + 1), centre - halfWidth, centre + halfWidth);
    for (int y = top; y < bottom; ++y) {
        const float* coverage = straight.data();
        if (y < straightTop || y + 1 > straightBottom) {
            std::fill(rounded.begin(), rounded.end(), 0.0F);
            for (int row = 0; row < subRows; ++row) {
                const float sample = float(y) + (float(row) + 0.5F) / subRows;
                if (sample <= rectTop || sample >= rectBottom)
                    continue;
                const float extent = halfWidthAt(sample);
                for (int x = left; x < right; ++x)
                    rounded[x - left] += overlap(float(x), float(x + 1), centre - extent, centre + extent) / subRows;
            }
            coverage = rounded.data();
        }
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = left; x < right; ++x) {
            if (coverage[x - left] > 0)
                line[x] = screen(colour, coverage[x - left], line[x]);
        }
    }
}

} // namespace lyrio
