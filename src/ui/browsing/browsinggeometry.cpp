/*
 * Splits a width into an 8-point (list) or 42-point gutter, content clamped at zero, and the
 * index's left edge.
 */
#include "ui/browsing/browsinggeometry.h"

#include <algorithm>

namespace lyrio {

BrowsingGeometry browsingGeometry(double width, bool listLayout)
{
    const double gutter = listLayout ? 8 : 42;
    const double content
        = std::max(width - gutter - BrowsingGeometry::indexWidth - BrowsingGeometry::indexTrailing, 0.0);
    return {gutter, content, gutter + content};
}

} // namespace lyrio
