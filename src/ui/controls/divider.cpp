/*
 * A fixed-size line one pixel wide, filled with the palette's muted colour at half that colour's
 * alpha.
 */
#include "ui/controls/divider.h"

#include "ui/controls/palette.h"

#include <QPainter>

namespace lyrio {

namespace {

constexpr int lineWidth = 1;
constexpr float lineOpacity = 0.5f;

} // namespace

Divider::Divider(int height, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(lineWidth, height);
}

void Divider::paintEvent(QPaintEvent*)
{
    QColor line = WindowPalette::of(appearanceOf(palette())).muted;
    line.setAlphaF(line.alphaF() * lineOpacity);
    QPainter(this).fillRect(rect(), line);
}

} // namespace lyrio
