#include "ui/shell/dropoverlay.h"

#include "ui/controls/palette.h"

#include <QPainter>
#include <QPainterPath>

namespace lyrio {

DropOverlay::DropOverlay(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void DropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = WindowPalette::of(appearanceOf(palette())).accent;
    colour.setAlphaF(0.8f);
    QPen pen(colour, 2);
    pen.setDashPattern({8.0 / 2, 6.0 / 2}); // dash lengths count in pen widths
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A 2-point border inside the shape inset by 8: the stroke runs 1 point in.
    painter.drawRoundedRect(QRectF(rect()).adjusted(9, 9, -9, -9), 15, 15);
}

} // namespace lyrio
