/*
 * Rasterises the pill by hand. Coverage for the straight middle rows depends only on the column,
 * so it is worked out once as a row of blends. Each row that reaches into a rounded end is sampled
 * at eight sub-rows, and the coverage of each column is summed. Each covered pixel is then
 * screened with a blend made for that share.
 */
#include "ui/playback/screenpill.h"

#include "ui/playback/screenblend.h"

#include <QImage>
#include <QRectF>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace lyrio {

namespace {

// Samples per pixel row along the rounded ends.
constexpr int subRows = 8;

} // namespace

void screenPill(QImage& image, const QRectF& rect, QRgb colour)
{
    const auto centre = float(rect.center().x());
    const auto halfWidth = float(rect.width() / 2);
    // The cap is at most half the width high. A pill taller than wide gets half-width caps, and a
    // wider one gets shorter elliptical arcs.
    const auto capHeight = float(std::min(rect.width(), rect.height()) / 2);
    if (halfWidth <= 0 || capHeight <= 0)
        return;
    const auto rectTop = float(rect.top());
    const auto rectBottom = float(rect.bottom());
    // Between these the sides are straight.
    const float straightTop = rectTop + capHeight;
    const float straightBottom = rectBottom - capHeight;
    const auto halfWidthAt = [&](float y) {
        // The distance into a cap, over the cap height, gives the ellipse's half width. For
        // example, halfWidth 5, capHeight 5 and 4 into the cap give 5·√(1−0.64) = 3.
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
    // Rows between the rounded ends take the same share in each column, the
    // whole of it in the columns from `fullLeft` to `fullRight`.
    QVarLengthArray<ScreenBlend, 64> straight;
    for (int x = left; x < right; ++x)
        straight.append(ScreenBlend(colour, overlapLength(float(x), float(x + 1), centre - halfWidth, centre + halfWidth)));
    // Columns wholly inside the pill share one full-strength blend and the four-at-a-time run. For
    // example, centre 10 and halfWidth 2.5 give left 7, fullLeft 8, fullRight 12 and right 13, and
    // columns 7 and 12 take half.
    const int fullLeft = std::clamp(int(std::ceil(centre - halfWidth)), left, right);
    const int fullRight = std::clamp(int(std::floor(centre + halfWidth)), fullLeft, right);
    const ScreenBlend full(colour, 1);
    QVarLengthArray<float, 64> rounded(right - left);
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        // A row counts as straight only when the whole pixel row lies between the caps. A row that
        // reaches into a cap takes the sampled path.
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
            // Samples fall at sub-row centres. Those outside the rectangle add nothing, which
            // gives partial coverage where the top or bottom edge is fractional.
            const float sample = float(y) + (float(row) + 0.5F) / subRows;
            if (sample <= rectTop || sample >= rectBottom)
                continue;
            const float extent = halfWidthAt(sample);
            for (int x = left; x < right; ++x)
                rounded[x - left] += overlapLength(float(x), float(x + 1), centre - extent, centre + extent) / subRows;
        }
        for (int x = left; x < right; ++x) {
            if (rounded[x - left] > 0)
                line[x] = ScreenBlend(colour, rounded[x - left]).over(line[x]);
        }
    }
}

} // namespace lyrio
