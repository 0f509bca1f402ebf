/*
 * Draws the cover for an item without artwork in two ways. One is a fixed-size square widget that
 * ignores the mouse; the other is a free function that paints into any rectangle, with dark or
 * light colours chosen by the caller.
 */
#include "ui/coverplaceholder.h"

#include "ui/icons.h"
#include "ui/palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace lyrio {

CoverPlaceholder::CoverPlaceholder(int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CoverPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCoverPlaceholder(painter, QRectF(rect()), appearanceOf(palette()) == Appearance::dark);
}

void paintCoverPlaceholder(QPainter& painter, const QRectF& rect, bool dark)
{
    // save and restore keep the pen, brush and render hints set here out of the caller's later
    // painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, dark ? QColor::fromRgbF(0.22f, 0.27f, 0.36f) : QColor::fromRgbF(0.80f, 0.87f, 0.92f));
    gradient.setColorAt(1, dark ? QColor::fromRgbF(0.13f, 0.17f, 0.25f) : QColor::fromRgbF(0.62f, 0.73f, 0.81f));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    // Radius and note scale with width: a 100-pixel cover gets an 8-pixel corner radius and a
    // 36-pixel note.
    const qreal radius = rect.width() * 0.08;
    painter.drawRoundedRect(rect, radius, radius);
    const qreal symbol = rect.width() * 0.36;
    QColor ink = dark ? QColor(255, 255, 255, 110) : QColor(255, 255, 255, 200);
    icons::paint(painter, rect, QStringLiteral("music.note"), QSizeF(symbol, symbol), ink);
    painter.restore();
}

} // namespace lyrio
