#include "ui/playback/screenpolyline.h"

#include "whiteoverblack.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lyrio::test {
namespace {

struct LineCase {
    const char* name;
    QPolygonF points;
    float width;
    // From the exact coverage, of 255.
    int maxDifference;
};

class ScreenPolylineTest : public testing::TestWithParam<LineCase> {};

QImage black()
{
    return blackImage(QSize(80, 48));
}

// A wave across the image as the visualiser draws one: `segments` pieces,
// `amplitude` pixels up and down around the middle.
QPolygonF wave(int segments, double amplitude, double cycles)
{
    QPolygonF points;
    for (int j = 0; j <= segments; ++j) {
        const double x = double(j) / segments;
        points.append({80 * x, 24 + amplitude * std::sin(2 * M_PI * cycles * x)});
    }
    return points;
}

// The share of each pixel inside the line's mitre-joined outline, counted
// on a grid of 16 × 16 points per pixel. A painter's own antialiasing
// counts twice what lies under both segments at the inside of a turn.
QImage exactCoverage(const LineCase& line)
{
    constexpr int grid = 16;
    QImage fine(80 * grid, 48 * grid, QImage::Format_Grayscale8);
    fine.fill(0);
    {
        QPainter painter(&fine);
        painter.scale(grid, grid);
        QPainterPath path;
        path.addPolygon(line.points);
        QPainterPathStroker stroker;
        stroker.setWidth(line.width);
        stroker.setJoinStyle(Qt::MiterJoin);
        painter.fillPath(stroker.createStroke(path), Qt::white);
    }
    QImage coverage = black();
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            int inside = 0;
            for (int row = 0; row < grid; ++row) {
                const uchar* samples = fine.constScanLine(y * grid + row) + x * grid;
                inside += int(std::count(samples, samples + grid, uchar(255)));
            }
            const int level = (inside * 255 + grid * grid / 2) / (grid * grid);
            coverage.setPixel(x, y, qRgb(level, level, level));
        }
    }
    return coverage;
}

// Pixel by pixel, the stroke covers what lies inside the line's outline.
TEST_P(ScreenPolylineTest, CoversTheLinesOutline)
{
    const LineCase& line = GetParam();
    QImage blended = black();
    screenPolyline(blended, line.points, line.width, 0xffffffff);
    const QImage painted = exactCoverage(line);

    const Coverage coverage = coverageAgainst(blended, painted);
    EXPECT_TRUE(coverage.grey);
    double length = 0;
    for (qsizetype i = 1; i < line.points.size(); ++i)
        length += std::hypot(line.points[i].x() - line.points[i - 1].x(), line.points[i].y() - line.points[i - 1].y());
    EXPECT_NEAR(coverage.area, length * line.width, length * line.width * 0.02);
    EXPECT_LE(coverage.worst, line.maxDifference);
}

// The lines run from edge to edge, where a painter's square caps fall
// outside the image; the waves have the visualiser's segment lengths and
// steepest slopes. Within 8 levels, as the 16-point grid itself counts an
// edge only to within half a sixteenth; sharp tips are sampled less
// exactly than gentle turns.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScreenPolylineTest,
    testing::Values(LineCase{"level", QPolygonF({{0, 20.3}, {80, 20.3}}), 2.95F, 8},
                    LineCase{"thumbnailWave", wave(70, 4, 4.5), 0.65F, 8},
                    LineCase{"fullScreenWave", wave(8, 12, 1), 2.95F, 8},
                    LineCase{"steepZigzag", QPolygonF({{0, 10}, {20, 38}, {40, 12}, {60, 36}, {80, 14}}), 3, 32}),
    [](const testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

TEST(ScreenPolyline, PointsThatDoNotAdvanceAreSkipped)
{
    QImage drawn = black();
    screenPolyline(drawn, QPolygonF({{0, 24}, {40, 24}, {40, 10}, {30, 5}, {80, 24}}), 2, 0xffffffff);
    QImage expected = black();
    screenPolyline(expected, QPolygonF({{0, 24}, {40, 24}, {80, 24}}), 2, 0xffffffff);
    EXPECT_EQ(drawn, expected);

    QImage untouched = black();
    screenPolyline(untouched, QPolygonF({{10, 10}}), 2, 0xffffffff);
    screenPolyline(untouched, QPolygonF({{0, 10}, {80, 10}}), 0, 0xffffffff);
    EXPECT_EQ(untouched, black());
}

} // namespace
} // namespace lyrio::test
