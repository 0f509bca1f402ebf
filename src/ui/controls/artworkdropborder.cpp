/*
 * Draws a dashed, rounded outline just inside a cover's rect, either with any painter through
 * paintArtworkDropBorder or as a child widget that tracks its cover's size.
 */
#include "ui/controls/artworkdropborder.h"

#include "ui/controls/palette.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

namespace lyrio {

namespace {

constexpr double borderWidth = 3;
constexpr double borderRadius = 10;
// In units of the pen's width: 6 points on, 4 off.
constexpr double dashOn = 6 / borderWidth;
constexpr double dashOff = 4 / borderWidth;

} // namespace

void paintArtworkDropBorder(QPainter& painter, const QRectF& cover, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, borderWidth, Qt::CustomDashLine);
    pen.setDashPattern({dashOn, dashOff});
    // Square caps would reach half a width into every gap.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The stroke is centred on its path, so a half-width inset keeps it inside the cover. A
    // 100-wide cover gets a path from 1.5 to 98.5, whose stroke fills 0 to 100.
    const double inset = borderWidth / 2;
    painter.drawRoundedRect(cover.adjusted(inset, inset, -inset, -inset), borderRadius, borderRadius);
    painter.restore();
}

// Transparent for mouse events so presses and drops reach the cover. The event filter keeps the
// overlay sized to the cover.
ArtworkDropBorder::ArtworkDropBorder(QWidget* cover)
    : QWidget(cover)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(cover->rect());
    cover->installEventFilter(this);
    hide();
}

bool ArtworkDropBorder::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false so the cover still handles its own resize.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

void ArtworkDropBorder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintArtworkDropBorder(painter, QRectF(rect()), WindowPalette::of(appearanceOf(palette())).accent);
}

} // namespace lyrio
