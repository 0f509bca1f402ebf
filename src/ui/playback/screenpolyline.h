#pragma once

#include <QRgb>

class QImage;
class QPolygonF;

namespace lyrio {

// Strokes a polyline that runs from left to right (each point's x beyond
// the one before) onto `image` with the screen blend, `width` thick,
// mitre-joined as a plain pen joins it. Its ends are cut upright at the
// first and last points: it is meant for a line across the whole image.
// Each pixel takes `colour` (premultiplied, opacity included) by the share
// of it the stroke covers, to a quarter of a pixel across.
//
// A painter strokes such a line by outlining it, then rasterising the
// outline, and on a large image hands the rows out to other threads; for a
// wave across a full screen that costs many times the few pixels it
// covers. `points` and `width` are in the image's pixels; `image` holds
// 32-bit pixels (RGB32 or premultiplied ARGB32).
void screenPolyline(QImage& image, const QPolygonF& points, float width, QRgb colour);

} // namespace lyrio
