/*
 * Checks the layout arithmetic of the browsing views through tables of cases. It covers how the
 * track list splits its width among three columns, how many grid columns fit and how big cards
 * are, and how a short last grid row is centred. It also covers which row each index letter leads
 * to, and how the cover's corner radius and thumbnail size scale with the tile. Each entry holds
 * the inputs and the exact expected outputs, compared with double equality.
 */
#include "ui/browsing/columnwidths.h"
#include "ui/browsing/cover.h"
#include "ui/browsing/gridmetrics.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace lyrio::test {
namespace {

// One row of the width table: the total, the two divider positions as fractions of it, an optional
// drag, and the three expected column widths.
struct WidthCase {
    double total;
    double first;
    double second;
    std::optional<ColumnDrag> drag;
    std::array<double, 3> expected;
};

TEST(ColumnWidths, FollowTheFractionsWithinTheMinimum)
{
    // At 500 the dividers fall at 275 and 390, giving 275, 115 and 110. At 300 the first divider
    // at 60 is raised to 80, and the second at 150 is raised to 160 to keep 80 between them,
    // giving 80, 80 and 140. A zero or negative total gives zeros, with or without a drag.
    const WidthCase cases[] = {
        {500, 0.55, 0.78, std::nullopt, {275, 115, 110}},
        // m = 50: no column narrower, whatever the fractions.
        {150, 0.55, 0.78, std::nullopt, {50, 50, 50}},
        {300, 0.2, 0.5, std::nullopt, {80, 80, 140}},
        {150, 0.01, 0.02, std::nullopt, {50, 50, 50}},
        {150, 0.99, 1.0, std::nullopt, {50, 50, 50}},
        // Divider 0 dragged far right stops 80 before divider 1, which stays.
        {500, 0.55, 0.78, ColumnDrag{0, 1000}, {310, 80, 110}},
        // Divider 1 dragged far left stops 80 after divider 0.
        {500, 0.55, 0.78, ColumnDrag{1, -1000}, {275, 80, 145}},
        {500, 0.55, 0.78, ColumnDrag{0, -20}, {255, 135, 110}},
        {0, 0.55, 0.78, std::nullopt, {0, 0, 0}},
        {-30, 0.55, 0.78, ColumnDrag{1, 40}, {0, 0, 0}},
    };
    for (const WidthCase& c : cases) {
        const auto widths = trackColumnWidths(c.total, c.first, c.second, c.drag);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(widths[i], c.expected[i]) << "total " << c.total << " column " << i;
    }
}

TEST(ColumnWidths, TotalLeavesRoomForPaddingIconsAndGaps)
{
    // 604 less the 104 taken for padding, icons and gaps leaves 500 for the columns.
    EXPECT_DOUBLE_EQ(trackColumnsTotal(604), 500);
}

// One grid case: the view size, the card count and kind, and the expected columns, column width
// and card size.
struct GridCase {
    double width;
    double height;
    qsizetype count;
    bool albums;
    int columns;
    double columnWidth;
    double cardSize;
};

TEST(GridMetrics, ColumnsAndCardSize)
{
    // At width 1000 the columns share 948 pixels with 18 between them: 4 × 223.5 + 3 × 18 = 948,
    // and with three columns each is (948 − 36) / 3 = 304. At width 100 the single column is 100 −
    // 52 = 48.
    const GridCase cases[] = {
        {1000, 700, 40, true, 4, 223.5, 223.5},
        // Never more columns than cards.
        {1000, 700, 3, true, 3, (948 - 36) / 3.0, 230},
        // A short window keeps cards at 105 points.
        {1000, 200, 40, true, 4, 223.5, 105},
        // Track cards keep more room under the cover.
        {1000, 600, 40, false, 4, 223.5, 217.5},
        // Narrow: one column, never wider than it.
        {100, 700, 40, true, 1, 48, 48},
        {0, 700, 0, true, 1, 0, 0},
    };
    for (const GridCase& c : cases) {
        const GridMetrics metrics = gridMetrics(c.width, c.height, c.count, c.albums);
        EXPECT_EQ(metrics.columns, c.columns) << c.width << "x" << c.height << " n " << c.count;
        EXPECT_DOUBLE_EQ(metrics.columnWidth, c.columnWidth) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(metrics.cardSize, c.cardSize) << c.width << "x" << c.height;
    }
}

TEST(GridMetrics, LastRowShiftCentresAPartialRow)
{
    // Ten cards in four columns leave rows of 4, 4 and 2. The last two move right by one column
    // plus its 18 gap, which is half of the two empty slots.
    const GridMetrics ten = gridMetrics(1000, 700, 10, true);
    for (qsizetype i = 0; i < 8; ++i)
        EXPECT_EQ(lastRowShift(i, 10, ten), 0) << i;
    EXPECT_DOUBLE_EQ(lastRowShift(8, 10, ten), ten.columnWidth + 18);
    EXPECT_DOUBLE_EQ(lastRowShift(9, 10, ten), ten.columnWidth + 18);
    // Eight cards fill two whole rows, so nothing moves.
    const GridMetrics eight = gridMetrics(1000, 700, 8, true);
    for (qsizetype i = 0; i < 8; ++i)
        EXPECT_EQ(lastRowShift(i, 8, eight), 0) << i;
    const GridMetrics nine = gridMetrics(1000, 700, 9, true);
    // Nine cards leave one card in a row with three empty slots, so it moves one and a half slots.
    EXPECT_DOUBLE_EQ(lastRowShift(8, 9, nine), (nine.columnWidth + 18) * 3 / 2);
}

TEST(LetterTargets, FoldCaseDiacriticsAndSpace)
{
    const QStringList keys = {QStringLiteral("Élan"), QStringLiteral("eagle"), QStringLiteral("  zebra"),
                              QStringLiteral("9 Lives"), QStringLiteral("abba")};
    // Maps each letter to the first row whose key starts with it.
    const auto targets = firstByLetter(keys.size(), [&](qsizetype i) { return keys.at(i); });
    QHash<QString, qsizetype> byLetter;
    for (const auto& [letter, row] : targets)
        byLetter.insert(letter, row);
    // Élan and eagle both fold to E; the earlier row, 0, is kept.
    EXPECT_EQ(byLetter.value(QStringLiteral("E"), -1), 0);
    EXPECT_EQ(byLetter.value(QStringLiteral("Z"), -1), 2);
    EXPECT_EQ(byLetter.value(QStringLiteral("A"), -1), 4);
    // The digit has an entry of its own that no index letter reaches.
    EXPECT_EQ(byLetter.value(QStringLiteral("9"), -1), 3);
    EXPECT_FALSE(indexAlphabet().contains(QStringLiteral("9")));
    EXPECT_EQ(indexAlphabet().size(), 26);
    // E, Z, 9 and A give four entries for five keys, because the two E keys share one.
    EXPECT_EQ(targets.size(), 4u);
}

TEST(LetterTargets, LetterOfAKey)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("xylophone"), QStringLiteral("X")},
        {QStringLiteral("\u00A0\tzed"), QStringLiteral("Z")},             // any white space is trimmed
        {QStringLiteral("e\u0301cole"), QStringLiteral("E")},             // a combining mark after a plain letter
        {QStringLiteral("\u00C9lan"), QStringLiteral("E")},               // a composed accented letter
        {QStringLiteral("\u00E6ther"), QStringLiteral("A")},              // a ligature folding splits
        {QStringLiteral("#1"), QStringLiteral("#")},
        {QStringLiteral("  "), QString()},
        {QString(), QString()},
    };
    for (const auto& [key, letter] : cases)
        EXPECT_EQ(indexLetter(key), letter) << key.toStdString();
}

TEST(CoverLook, RadiusAndThumbnailSizeFollowTheTile)
{
    EXPECT_EQ(coverlook::cornerRadius(48), 5);
    EXPECT_EQ(coverlook::thumbnailPixels(48), 120);
    EXPECT_EQ(coverlook::cornerRadius(200), 10);
    EXPECT_EQ(coverlook::thumbnailPixels(200), 500);
    // 2.5 × 223.5 = 558.75, which comes back as 558.
    EXPECT_EQ(coverlook::thumbnailPixels(223.5), 558);
}

} // namespace
} // namespace lyrio::test
