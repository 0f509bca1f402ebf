#pragma once

#include <QRgb>

class QImage;
class QRectF;

namespace lyrio {

// Blends an upright pill onto `image` with the screen blend: a rectangle
// whose top and bottom are rounded by half its width, as a painter draws a
// rounded rectangle of that radius (an ellipse's arcs where it is shorter
// than wide; a disc where it is square). Each pixel takes `colour`
// (premultiplied, opacity included) by the share of it the pill covers:
// exactly across, to an eighth of a pixel along the rounded ends.
//
// A painter flattens a rounded rectangle's four curves and rasterises them
// anew for every shape; for the few pixels of a small canvas's bars and
// lights that costs many times the blending itself. `rect` is in the
// image's pixels; `image` holds 32-bit pixels (RGB32 or premultiplied
// ARGB32).
void screenPill(QImage& image, const QRectF& rect, QRgb colour);

} // namespace lyrio
