/*
 * Follows the desktop's animation switch through a portal setting and reports reduced motion as
 * its inverse. changed() is emitted only when the value actually flips.
 */
#include "platform/widgets/portalmotionpreference.h"

#include "platform/widgets/portalsetting.h"

namespace lyrio {

PortalMotionPreference::PortalMotionPreference(QObject* parent)
    : MotionPreference(parent)
{
    auto* setting = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"),
                                      QStringLiteral("enable-animations"), this);
    connect(setting, &PortalSetting::valueChanged, this, &PortalMotionPreference::take);
}

void PortalMotionPreference::take(const QVariant& value)
{
    // Only a boolean value counts; anything else keeps the last state.
    if (value.metaType() != QMetaType::fromType<bool>())
        return;
    const bool reduce = !value.toBool();
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT changed();
}

} // namespace lyrio
