#pragma once

#include "platform/motionpreference.h"

namespace lyrio {

// The desktop's "enable-animations" setting (org.gnome.desktop.interface),
// as the freedesktop portal exposes it, followed while running. Without a
// session bus, a portal or that key, motion is on.
class PortalMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    explicit PortalMotionPreference(QObject* parent = nullptr);

    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }

private:
    void take(const QVariant& value);

    bool m_reduceMotion = false;
};

} // namespace lyrio
