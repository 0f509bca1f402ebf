/*
 * Works out the track list's three name-column widths from the stored divider fractions and any
 * divider drag in progress, and the total width those columns share.
 */
#include "ui/browsing/columnwidths.h"

#include <algorithm>

namespace lyrio {

std::array<double, 3> trackColumnWidths(double total, double firstDivider, double secondDivider,
                                        const std::optional<ColumnDrag>& drag)
{
    double m = 0;
    if (total < 0)
        total = 0;
    else
        m = std::min(total / 3, 80.0);
    // The first divider leaves at least m for each column to its right, and the second leaves m on
    // either side; with total 300 (m 80) and fractions 0.4 and 0.7, a is 120, b is 210, and the
    // widths are 120, 90, 90.
    double a = std::min(total - 2 * m, std::max(m, total * firstDivider));
    double b = std::min(total - m, std::max(a + m, total * secondDivider));
    if (drag) {
        if (drag->divider == 0)
            a = std::min(b - m, std::max(m, a + drag->translation));
        else
            b = std::min(total - m, std::max(a + m, b + drag->translation));
    }
    return {a, b - a, total - b};
}

double trackColumnsTotal(double contentWidth)
{
    using namespace listmetrics;
    return contentWidth - leadingPadding - trailingPadding - statusWidth - 2 * dividerGap - 2 * rowPadding;
}

} // namespace lyrio
