#pragma once

#include <QSlider>

namespace lyrio {

// A horizontal slider whose groove, clicked, moves the thumb to the click
// and goes on as a drag of the thumb, as a desktop slider is expected to,
// instead of moving by a page. Screen readers read and set its value in
// `valueUnit`s of the slider's own (the position slider counts
// milliseconds and is read in seconds).
class JumpSlider : public QSlider {
    Q_OBJECT

public:
    explicit JumpSlider(QWidget* parent = nullptr);

    [[nodiscard]] int valueUnit() const { return m_valueUnit; }
    void setValueUnit(int unit) { m_valueUnit = unit; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_valueUnit = 1;
};

} // namespace lyrio
