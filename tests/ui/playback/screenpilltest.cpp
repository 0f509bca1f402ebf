#include "ui/playback/screenpill.h"

#include "whiteoverblack.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

namespace lyrio::test {
namespace {

struct PillCase {
    const char* name;
    QRectF rect;
    // From the painter's pixels, of 255: the painter flattens large rounded
    // ends into a few straight edges, which shows at their steepest pixels.
    int maxDifference;
};

class ScreenPillTest : public testing::TestWithParam<PillCase> {};

double pillArea(const QRectF& rect)
{
    const double radius = rect.width() / 2;
    if (rect.height() < rect.width())
        return std::numbers::pi * radius * rect.height() / 2;
    return std::numbers::pi * radius * radius + rect.width() * (rect.height() - rect.width());
}

QImage black()
{
    return blackImage(QSize(64, 64));
}

// The pill covers its area, pixel by pixel as a painter's antialiased
// rounded rectangle does.
TEST_P(ScreenPillTest, CoversItsShapeAsAPainterDraws)
{
    const QRectF rect = GetParam().rect;
    QImage blended = black();
    screenPill(blended, rect, 0xffffffff);
    QImage painted = black();
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect, rect.width() / 2, rect.width() / 2);
    }

    const Coverage coverage = coverageAgainst(blended, painted);
    EXPECT_TRUE(coverage.grey);
    EXPECT_NEAR(coverage.area, pillArea(rect), 0.02 + pillArea(rect) * 0.01);
    EXPECT_LE(coverage.worst, GetParam().maxDifference);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenPillTest,
    testing::Values(PillCase{"thumbnailBar", QRectF(10.3, 5.7, 1.44, 20.35), 8},
                    PillCase{"thumbnailReflection", QRectF(20.9, 40, 1.44, 1.3), 8},
                    PillCase{"tinyLight", QRectF(30.45, 12.2, 0.4, 0.4), 8},
                    PillCase{"light", QRectF(3.1, 50.6, 1.46, 1.46), 8},
                    PillCase{"wideBar", QRectF(4.25, 3.5, 23.1, 50.2), 32},
                    PillCase{"lowWideBar", QRectF(30.6, 20.1, 23.1, 2), 32},
                    PillCase{"disc", QRectF(40.2, 40.7, 10.5, 10.5), 32}),
    [](const testing::TestParamInfo<PillCase>& param) { return std::string(param.param.name); });

// Each channel, alpha included, is s + d − s·d, in every column of the
// pill's straight middle (blended several pixels at a time where it can
// be); what lies outside is untouched.
TEST(ScreenPill, BlendsByTheScreenRule)
{
    QImage image(9, 16, QImage::Format_ARGB32_Premultiplied);
    const QRgb under = qRgba(100, 0, 200, 255);
    image.fill(under);
    screenPill(image, QRectF(1, 0, 7, 16), qPremultiply(qRgba(255, 128, 0, 128)));
    const auto screened = [](int s, int d) { return s + d - (s * d + 127) / 255; };
    for (int x = 1; x < 8; ++x) {
        const QRgb inside = image.pixel(x, 8);
        EXPECT_NEAR(qRed(inside), screened(128, 100), 1) << x;
        EXPECT_NEAR(qGreen(inside), screened(64, 0), 1) << x;
        EXPECT_NEAR(qBlue(inside), 200, 1) << x;
        EXPECT_EQ(qAlpha(inside), 255) << x;
        EXPECT_EQ(inside, image.pixel(1, 8)) << x;
    }
    EXPECT_EQ(image.pixel(0, 8), under);
    EXPECT_EQ(image.pixel(8, 8), under);
}

} // namespace
} // namespace lyrio::test
