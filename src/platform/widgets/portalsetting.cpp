/*
 * Reads one setting of the desktop portal's Settings interface over the session bus and reports
 * it, and each later change, through valueChanged. The constructor subscribes to SettingChanged
 * before it sends an asynchronous Read, so no change can fall between the two. Both the Read reply
 * and the signal end in take(), which strips the QDBusVariant wrapping before emitting.
 */
#include "platform/widgets/portalsetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace lyrio {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSetting::PortalSetting(QString nameSpace, QString key, QObject* parent)
    : QObject(parent)
    , m_nameSpace(std::move(nameSpace))
    , m_key(std::move(key))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // No session bus means no subscription and no read, so valueChanged is never emitted.
    if (!bus.isConnected())
        return;
    // Without the registration the connect below fails silently.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << m_nameSpace << m_key;
    // The read gives up after 2000 ms; the watcher is a child of this object, so it goes away with
    // it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // Deleted later, because the watcher is still emitting finished when this runs.
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // An error reply or a timeout emits nothing.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(reply.arguments().constFirst());
    });
}

void PortalSetting::settingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    // The subscription receives changes to every portal setting, so all but this one are dropped
    // here.
    if (nameSpace == m_nameSpace && key == m_key)
        take(QVariant::fromValue(value));
}

void PortalSetting::take(const QVariant& value)
{
    // Read answers with a variant inside a variant, the signal with one.
    QVariant inner = value;
    // The loop stops at the first value that is not a QDBusVariant, whatever the depth of nesting.
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    Q_EMIT valueChanged(inner);
}

} // namespace lyrio
