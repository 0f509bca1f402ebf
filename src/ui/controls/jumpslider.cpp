/*
 * Gives JumpSlider click-to-position behaviour and an accessible value. The constructor installs
 * the accessibility factory once per process. The wrapper divides slider values by valueUnit for
 * screen readers and multiplies their values back. mousePressEvent moves the value under the
 * cursor before QSlider handles the press.
 */
#include "ui/controls/jumpslider.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

namespace lyrio {

namespace {

class JumpSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit JumpSliderAccessible(JumpSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return QString::number(currentValue().toDouble(), 'f', 0);
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return inUnits(slider()->value()); }
    void setCurrentValue(const QVariant& value) override
    {
        // Example: 12.4 with valueUnit 1000 becomes setValue(12400); QSlider clamps the value to
        // its range.
        slider()->setValue(int(std::lround(value.toDouble() * slider()->valueUnit())));
    }
    QVariant maximumValue() const override { return inUnits(slider()->maximum()); }
    QVariant minimumValue() const override { return inUnits(slider()->minimum()); }
    QVariant minimumStepSize() const override { return inUnits(slider()->singleStep()); }

private:
    [[nodiscard]] JumpSlider* slider() const { return static_cast<JumpSlider*>(widget()); }
    [[nodiscard]] double inUnits(int value) const { return double(value) / slider()->valueUnit(); }
};

QAccessibleInterface* jumpSliderInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(JumpSlider::staticMetaObject.className()))
        return nullptr;
    auto* slider = qobject_cast<JumpSlider*>(object);
    return slider ? new JumpSliderAccessible(slider) : nullptr;
}

} // namespace

JumpSlider::JumpSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(&jumpSliderInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void JumpSlider::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // A press on the handle itself, or with another mouse button, skips the jump and is a plain
    // QSlider press.
    if (event->button() == Qt::LeftButton && !handle.contains(event->position().toPoint())) {
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        // Centre the thumb on the click, then let the press take the thumb.
        const int x = event->position().toPoint().x() - handle.width() / 2 - groove.left();
        const int span = groove.width() - handle.width();
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown));
    }
    // Runs after setValue, so the handle already lies under the cursor and the base class starts
    // dragging it.
    QSlider::mousePressEvent(event);
}

} // namespace lyrio
