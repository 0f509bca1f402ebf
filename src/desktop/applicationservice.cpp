/*
 * Implements Lyrio's single-instance handshake over the session bus's org.freedesktop.Application
 * interface. ApplicationAdaptor exports the interface's three methods and forwards each one to
 * ApplicationService. ApplicationService checks the request and turns it into the activated or
 * opened signal, or into a D-Bus error reply when the call came over the bus. claimInstance first
 * exports the service object and then tries to own the application name; when another process
 * holds the name, it sends that process Open or Activate and reports whether it answered. Whenever
 * the object was registered but this process does not end up owning the name, the object is
 * unregistered again.
 */
#include "desktop/applicationservice.h"

#include <QDBusMessage>
#include <QDir>

namespace lyrio {

void ApplicationService::activate() { Q_EMIT activated(); }

void ApplicationService::open(const QStringList& uris)
{
    // Every URI is checked before anything is emitted. One bad entry refuses the whole call and
    // opened() is not emitted, so listeners never get a partial list. StrictMode rejects malformed
    // encoding, and a file URL whose path is not absolute is refused as well.
    QList<QUrl> files;
    files.reserve(uris.size());
    for (const QString& uri : uris) {
        const QUrl url(uri, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile() || !QDir::isAbsolutePath(url.toLocalFile())) {
            // For a direct C++ call there is no bus message to answer, so the method just returns.
            if (calledFromDBus())
                sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Not a file URL: ") + uri);
            return;
        }
        files.append(url);
    }
    Q_EMIT opened(files);
}

void ApplicationService::activateAction(const QString& name)
{
    // No actions are offered, so every bus call gets NotSupported; a direct call does nothing.
    if (calledFromDBus())
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("Lyrio has no action ") + name);
}

// The adaptor is a child of the service, so it is deleted with it. registerObject with
// ExportAdaptors finds it among the service's children.
ApplicationAdaptor::ApplicationAdaptor(ApplicationService* service)
    : QDBusAbstractAdaptor(service)
    , m_service(*service)
{
}

// The platform data is accepted, as the interface's signature requires, but it is not passed on.
void ApplicationAdaptor::Activate(const QVariantMap&) { m_service.activate(); }

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&) { m_service.open(uris); }

void ApplicationAdaptor::ActivateAction(const QString& action_name, const QVariantList&, const QVariantMap&)
{
    m_service.activateAction(action_name);
}

namespace {

// Forwards the launcher's startup-notification id and activation token to the running instance. A
// variable that is unset or empty is left out of the map.
QVariantMap platformData()
{
    QVariantMap data;
    const QByteArray startup = qgetenv("DESKTOP_STARTUP_ID");
    if (!startup.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), QString::fromUtf8(startup));
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), QString::fromUtf8(token));
    return data;
}

QDBusMessage handOver(QDBusConnection& bus, const QList<QUrl>& files, int timeoutMs)
{
    const QString interface = QStringLiteral("org.freedesktop.Application");
    QDBusMessage call;
    // With no files this is a plain launch, and Activate asks the running instance to come
    // forward. Otherwise Open carries the files as fully encoded URI strings, which open() on the
    // receiving side parses in StrictMode.
    if (files.isEmpty()) {
        call = QDBusMessage::createMethodCall(applicationId, applicationPath, interface, QStringLiteral("Activate"));
        call << platformData();
    } else {
        QStringList uris;
        for (const QUrl& file : files)
            uris.append(file.toString(QUrl::FullyEncoded));
        call = QDBusMessage::createMethodCall(applicationId, applicationPath, interface, QStringLiteral("Open"));
        call << uris << platformData();
    }
    // Blocks this thread for at most timeoutMs. A timeout comes back as an error message, not a
    // ReplyMessage.
    return bus.call(call, QDBus::Block, timeoutMs);
}

} // namespace

Launch claimInstance(QDBusConnection bus, ApplicationService& service, const QList<QUrl>& files, int timeoutMs)
{
    if (!bus.isConnected())
        return {Launch::Outcome::standalone, {}};
    // The check keeps the service to a single adaptor if claimInstance runs on it more than once.
    if (!service.findChild<ApplicationAdaptor*>(QString(), Qt::FindDirectChildrenOnly))
        new ApplicationAdaptor(&service);
    if (!bus.registerObject(applicationPath, &service, QDBusConnection::ExportAdaptors))
        return {Launch::Outcome::standalone, {}};
    // The holder may quit between our failed claim and our call: then the
    // name is free to take. A few rounds settle any such race.
    QString error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (bus.registerService(applicationId))
            return {Launch::Outcome::primary, {}};
        const QDBusMessage reply = handOver(bus, files, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            bus.unregisterObject(applicationPath);
            return {Launch::Outcome::handedOver, {}};
        }
        // Keeps the readable message, or the error's name when the message is empty.
        error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        // Only the two errors that mean the holder is gone are retried. A timeout or any other
        // error stops the loop at once, and so does the third failed round; the last error is then
        // returned with noAnswer.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            && reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            break;
    }
    bus.unregisterObject(applicationPath);
    return {Launch::Outcome::noAnswer, error};
}

} // namespace lyrio
