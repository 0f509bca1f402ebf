#pragma once

namespace lyrio {

// The columns of the browsing region for a given size, in points: a gutter,
// the scroll area of width B, then the alphabet index with its trailing
// padding.
struct BrowsingGeometry {
    double gutter;
    double contentWidth; // B, never negative
    double indexX; // left edge of the alphabet index
    static constexpr double indexWidth = 24;
    static constexpr double indexTrailing = 18;
};

[[nodiscard]] BrowsingGeometry browsingGeometry(double width, bool listLayout);

} // namespace lyrio
