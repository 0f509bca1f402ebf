/*
 * Lets a value change repaint only when the style would draw the thumb at a new rectangle. Any
 * other change, such as a new range, always reaches the base.
 */
#include "ui/playback/positionslider.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace lyrio {

void PositionSlider::sliderChange(SliderChange change)
{
    const QRect moved = thumb();
    if (change == SliderValueChange && moved == m_paintedThumb)
        return;
    m_paintedThumb = moved;
    JumpSlider::sliderChange(change);
}

QRect PositionSlider::thumb() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

} // namespace lyrio
