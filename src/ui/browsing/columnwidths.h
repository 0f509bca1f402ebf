#pragma once

#include <array>
#include <optional>

namespace lyrio {

// A divider of the track list being dragged: 0 for the first, 1 for the
// second, and its horizontal translation in points.
struct ColumnDrag {
    int divider = 0;
    double translation = 0;
};

// The widths of the track list's three name columns (track name, album,
// artist) for `total` points, the stored divider fractions and an optional
// drag in progress. Each column is at least min(total / 3, 80) wide, and a
// dragged divider stops that far from its neighbour. A negative total gives
// three zero widths.
[[nodiscard]] std::array<double, 3> trackColumnWidths(double total, double firstDivider, double secondDivider,
                                                      const std::optional<ColumnDrag>& drag);

// The name columns' total for a browsing content width B: B less the
// content paddings, the status-icon column, the two divider gaps and the
// row padding.
[[nodiscard]] double trackColumnsTotal(double contentWidth);

// Room between the list's columns and around the rows, in points.
namespace listmetrics {
inline constexpr double leadingPadding = 10; // scroll content, list layout
inline constexpr double trailingPadding = 26;
inline constexpr double verticalPadding = 4;
inline constexpr double statusWidth = 30;
inline constexpr double dividerGap = 9;
inline constexpr double rowPadding = 10;
inline constexpr double rowHeight = 28 + 2 * 4; // status icon height plus vertical padding
inline constexpr double rowSpacing = 2;
inline constexpr double headerHeight = 30;
} // namespace listmetrics

} // namespace lyrio
