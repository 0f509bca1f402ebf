#pragma once

#include "ui/controls/jumpslider.h"

namespace lyrio {

// The playback position's slider: a JumpSlider that repaints for a new
// value only when its thumb moves. The position clock sets the value four
// times a second, while on a track of a few minutes the thumb moves a pixel
// only every second or two; each repaint is a pass over the window.
class PositionSlider : public JumpSlider {
    Q_OBJECT

public:
    using JumpSlider::JumpSlider;

protected:
    void sliderChange(SliderChange change) override;

private:
    [[nodiscard]] QRect thumb() const;

    // Where the thumb was when the slider was last asked to repaint.
    QRect m_paintedThumb;
};

} // namespace lyrio
