#include "ui/playback/screenpolyline.h"

#include "ui/playback/screenblend.h"

#include <QImage>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace lyrio {

namespace {

// Samples per pixel column.
constexpr int subColumns = 4;

// A stretch of one side of the stroke, y = offset + slope·x, up to x = end:
// a segment's centre line moved up or down by the segment's half thickness
// measured upright, up to where it meets the next segment's.
struct EdgePiece {
    double slope = 0;
    double offset = 0;
    double end = 0;
    // How far the piece lies above (−) or below (+) the centre line.
    double shift = 0;

    [[nodiscard]] float at(double x) const { return float(offset + slope * x); }
};

// `side` −1 for the upper edge, +1 for the lower.
std::vector<EdgePiece> edge(const std::vector<QPointF>& points, double halfWidth, double side)
{
    std::vector<EdgePiece> pieces;
    pieces.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const QPointF from = points[i];
        const QPointF to = points[i + 1];
        const double slope = (to.y() - from.y()) / (to.x() - from.x());
        const double shift = side * halfWidth * std::sqrt(1 + slope * slope);
        pieces.push_back({slope, from.y() - slope * from.x() + shift, to.x(), shift});
    }
    // Where neighbouring pieces meet is the mitre on the outer side of a
    // turn and the inner corner on the other. Measured from the joint, from
    // the shifts, as the pieces' offsets nearly cancel where the turn is
    // slight; kept between the two segments' outer ends so a sharp turn
    // cannot reorder the pieces.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const double turn = pieces[i].slope - pieces[i + 1].slope;
        const double joint = points[i + 1].x();
        const double meet = std::abs(turn) > 1e-9 ? joint + (pieces[i + 1].shift - pieces[i].shift) / turn : joint;
        const double earliest = i == 0 ? points[0].x() : pieces[i - 1].end;
        pieces[i].end = std::clamp(meet, earliest, points[i + 2].x());
    }
    pieces.back().end = std::numeric_limits<double>::infinity();
    return pieces;
}

} // namespace

void screenPolyline(QImage& image, const QPolygonF& polyline, float width, QRgb colour)
{
    std::vector<QPointF> points;
    points.reserve(polyline.size());
    for (const QPointF& point : polyline) {
        if (points.empty() || point.x() > points.back().x())
            points.push_back(point);
    }
    if (points.size() < 2 || width <= 0)
        return;
    const std::vector<EdgePiece> upper = edge(points, width / 2.0, -1);
    const std::vector<EdgePiece> lower = edge(points, width / 2.0, 1);
    const double first = points.front().x();
    const double last = points.back().x();

    const int left = std::max(0, int(std::floor(first)));
    const int right = std::min(image.width(), int(std::ceil(last)));
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    std::size_t up = 0;
    std::size_t down = 0;
    for (int x = left; x < right; ++x) {
        float tops[subColumns];
        float bottoms[subColumns];
        float highest = std::numeric_limits<float>::max();
        float lowest = std::numeric_limits<float>::lowest();
        for (int k = 0; k < subColumns; ++k) {
            const double sample = x + (k + 0.5) / subColumns;
            if (sample < first || sample > last) {
                tops[k] = bottoms[k] = 0;
                continue;
            }
            while (sample > upper[up].end)
                ++up;
            while (sample > lower[down].end)
                ++down;
            tops[k] = upper[up].at(sample); 
            bottoms[k] = lower[down].at(sample);
            highest = std::min(highest, tops[k]);
            lowest = std::max(lowest, bottoms[k]);
        }
        if (highest > lowest)
            continue;
        const int top = std::max(0, int(std::floor(highest)));
        const int bottom = std::min(image.height(), int(std::ceil(lowest)));
        for (int y = top; y < bottom; ++y) {
            float covered = 0;
            for (int k = 0; k < subColumns; ++k)
                covered += overlapLength(tops[k], bottoms[k], float(y), float(y + 1));
            if (covered <= 0)
                continue;
            auto* pixel = reinterpret_cast<QRgb*>(bits + y * stride) + x;
            *pixel = ScreenBlend(colour, covered / subColumns).over(*pixel);
        }
    }
}

} // namespace lyrio
