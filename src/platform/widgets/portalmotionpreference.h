#pragma once

#include "platform/motionpreference.h"

class QDBusVariant;

namespace lyrio {

// The desktop's "enable-animations" setting (org.gnome.desktop.interface),
// as the freedesktop portal's Settings interface exposes it: read once
// asynchronously and followed through SettingChanged. Without a session
// bus, a portal or that key, motion is on.
class PortalMotionPreference final : public MotionPreference {
    Q_OBJECT

public:
    explicit PortalMotionPreference(QObject* parent = nullptr);

    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }

private Q_SLOTS:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    bool m_reduceMotion = false;
};

} // namespace lyrio
