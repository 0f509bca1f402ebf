/*
 * Draws eight spokes of fading alpha around the centre and moves the brightest one every 100 ms;
 * the timer runs only between show and hide events.
 */
#include "ui/controls/spinner.h"

#include "ui/controls/palette.h"

#include <QPainter>
#include <QTimerEvent>

namespace lyrio {

namespace {

constexpr int spokes = 8;

} // namespace

Spinner::Spinner(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    const QColor base = WindowPalette::of(appearanceOf(palette())).muted;
    for (int i = 0; i < spokes; ++i) {
        QColor colour = base;
        // The spoke at index m_step gets full alpha and each following spoke loses an eighth. With
        // m_step 2, spoke 3 is at 7/8 and spoke 1 at 1/8.
        colour.setAlphaF(base.alphaF() * float(1.0 - ((i + spokes - m_step) % spokes) / double(spokes)));
        painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -6.5));
        painter.rotate(360.0 / spokes);
    }
}

void Spinner::showEvent(QShowEvent*)
{
    m_timer.start(100, this);
}

void Spinner::hideEvent(QHideEvent*)
{
    m_timer.stop();
}

void Spinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    m_step = (m_step + 1) % spokes;
    update();
}

} // namespace lyrio
