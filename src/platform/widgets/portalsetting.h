#pragma once

#include <QObject>
#include <QVariant>

class QDBusVariant;

namespace lyrio {

// One setting of the freedesktop portal's Settings interface: read once
// asynchronously (the first call may start the portal, so the main thread
// never waits for it) and followed through SettingChanged. Without a
// session bus or a portal it never reports a value.
class PortalSetting : public QObject {
    Q_OBJECT

public:
    PortalSetting(QString nameSpace, QString key, QObject* parent = nullptr);

Q_SIGNALS:
    // The setting's value, unwrapped from the variants the portal uses.
    void valueChanged(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    const QString m_nameSpace;
    const QString m_key;
};

} // namespace lyrio
