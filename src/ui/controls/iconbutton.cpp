/*
 * Implements a button drawn as one tinted icon. Each state setter stores a flag and repaints only
 * when it changes. paintEvent chooses the colour from the active, highlighted, enabled and pressed
 * states, draws the plate and the keyboard focus ring, then draws the icon through icons::paint.
 * Return and Enter click the button as well as the keys the base class handles.
 */
#include "ui/controls/iconbutton.h"

#include "ui/controls/icons.h"
#include "ui/controls/palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace lyrio {

IconButton::IconButton(const QString& iconName, const QString& label, qreal pointSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_pointSize(pointSize)
{
    setLabel(label);
    setCursor(Qt::ArrowCursor);
    // Tab focus only: a mouse click on the button does not take focus from the current widget.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setIconName(const QString& name)
{
    if (m_iconName == name)
        return;
    m_iconName = name;
    update();
}

void IconButton::setLabel(const QString& label)
{
    setAccessibleName(label);
    setToolTip(label);
}

QString IconButton::label() const
{
    return accessibleName();
}

void IconButton::setActive(bool active)
{
    // A checkable button tells screen readers its state as on or off.
    if (isCheckable())
        setChecked(active);
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void IconButton::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

QSize IconButton::sizeHint() const
{
    // Example: pointSize 16 gives 16 + 6 = 22, below both minimums, so the size is 26 × 27;
    // pointSize 24 gives 30 × 30.
    return {qMax(26, qCeil(m_pointSize) + 6), qMax(27, qCeil(m_pointSize) + 6)};
}

bool isActivationKey(const QKeyEvent& event)
{
    const bool key = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, which is masked out so it still counts; Return with
    // Shift or Control does not.
    return key && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void IconButton::keyPressEvent(QKeyEvent* event)
{
    if (isActivationKey(*event)) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void IconButton::paintEvent(QPaintEvent*)
{
    const WindowPalette& colours = WindowPalette::of(appearanceOf(palette()));
    QColor colour = m_active ? colours.accent : m_highlighted ? colours.foreground : colours.muted;
    // Disabled is tested first, so a disabled button that is down still fades to 40% of its alpha
    // rather than 60%.
    if (!isEnabled())
        colour.setAlphaF(colour.alphaF() * 0.4f);
    else if (isDown())
        colour.setAlphaF(colour.alphaF() * 0.6f);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect());
    if (m_active) {
        QColor fill = colours.accent;
        fill.setAlphaF(0.18f);
        QColor line = colours.accent;
        line.setAlphaF(0.6f);
        painter.setPen(QPen(line, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    // The ring appears only once focus has moved by keyboard in this window, not merely because
    // the button has focus.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QColor ring = colours.accent;
        ring.setAlphaF(0.8f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 6, 6);
    }
    icons::paint(painter, frame, m_iconName, QSizeF(m_pointSize, m_pointSize), colour);
}

} // namespace lyrio
