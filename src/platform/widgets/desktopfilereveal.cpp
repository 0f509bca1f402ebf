/*
 * Reveals a file by calling the file manager's ShowItems over the session bus, without waiting for
 * the reply. It falls back to opening the containing folder when the bus is not connected, or when
 * the call returns an error or times out.
 */
#include "platform/widgets/desktopfilereveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace lyrio {

namespace {

void openFolder(const QUrl& file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}

} // namespace

void DesktopFileReveal::reveal(const QUrl& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id; the id is left empty here.
    call << QStringList{file.toString(QUrl::FullyEncoded)} << QString();
    // The call times out after three seconds. The watcher deletes itself once a reply or the
    // timeout arrives, and the lambda holds its own copy of the URL.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [file](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError())
            openFolder(file);
    });
}

} // namespace lyrio
