/*
 * A 74 px square button whose whole face is an AudioVisualizer child. The child ignores the mouse,
 * so the button gets every click. Gaining focus shrinks the child by 3 px on each side, and
 * paintEvent strokes an accent ring in the freed margin; losing focus restores the full size. A
 * palette change reapplies the corner colour from the new palette's base.
 */
#include "ui/playback/visualizerthumbnail.h"

#include "ui/controls/palette.h"
#include "ui/playback/audiovisualizer.h"

#include <QEvent>
#include <QPainter>

namespace lyrio {

namespace {

constexpr int side = 74;
constexpr qreal cornerRadius = 10;

} // namespace

VisualizerThumbnail::VisualizerThumbnail(Player& player, QWidget* parent)
    : QAbstractButton(parent)
    , m_visualizer(new AudioVisualizer(player, this))
{
    const QString label = QStringLiteral("Open Full-Screen Visualiser");
    setAccessibleName(label);
    setToolTip(label);
    setFixedSize(side, side);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    m_visualizer->setGeometry(0, 0, side, side);
    // The corners are given the window palette's base colour, the same colour the palette change
    // below reapplies.
    m_visualizer->setCornerRadius(cornerRadius, WindowPalette::of(appearanceOf(palette())).base);
    // Clicks belong to the button, not to the picture on it.
    m_visualizer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_visualizer->showFramesDirectly();
}

void VisualizerThumbnail::paintEvent(QPaintEvent*)
{
    // The face is the visualiser child; with focus it steps in to show the
    // ring drawn here around it.
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = WindowPalette::of(appearanceOf(palette())).accent;
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    // A 2 px pen centred on a rectangle inset by 1 px covers px 0–2 from each edge, leaving 1 px
    // before the child's 3 px inset.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius, cornerRadius);
}

} // namespace lyrio

namespace lyrio {

void VisualizerThumbnail::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Only palette changes need this, because the corner colour is taken from the palette's base.
    if (event->type() == QEvent::PaletteChange)
        m_visualizer->setCornerRadius(cornerRadius, WindowPalette::of(appearanceOf(palette())).base);
}

void VisualizerThumbnail::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_visualizer->setGeometry(rect().adjusted(3, 3, -3, -3));
}

void VisualizerThumbnail::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_visualizer->setGeometry(rect());
}

} // namespace lyrio
