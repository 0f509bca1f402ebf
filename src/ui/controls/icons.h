#pragma once

#include <QColor>
#include <QPixmap>
#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;

namespace lyrio {

// The window's monochrome symbols, drawn from the SVGs in the resources
// (":/icons/<name>.svg", names as "chevron.left") and tinted at paint time.
// Main thread only (the cache is not shared).
namespace icons {

// The symbol at `size` device-independent pixels in `colour`, for a device
// pixel ratio; cached per name, size, colour and ratio. A null pixmap for an
// unknown name.
[[nodiscard]] QPixmap tinted(const QString& name, QSizeF size, const QColor& colour, qreal devicePixelRatio);

// Paints the symbol centred in `rect` at `size`.
void paint(QPainter& painter, const QRectF& rect, const QString& name, QSizeF size, const QColor& colour);

} // namespace icons
} // namespace lyrio
