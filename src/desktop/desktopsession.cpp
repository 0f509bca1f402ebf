#include "desktop/desktopsession.h"

#include "library/player.h"

#include <QDBusConnection>
#include <QDir>

#include <cstdio>

namespace lyrio {

DesktopSession::DesktopSession(QObject* parent)
    : QObject(parent)
{
}

DesktopSession::~DesktopSession() = default;

std::optional<int> DesktopSession::handOver(const QStringList& arguments, int timeoutMs)
{
    m_files = launchFiles(arguments, QDir::currentPath());
    const Launch launch = claimInstance(QDBusConnection::sessionBus(), m_application, m_files, timeoutMs);
    m_outcome = launch.outcome;
    switch (launch.outcome) {
    case Launch::Outcome::primary:
    case Launch::Outcome::standalone:
        return std::nullopt;
    case Launch::Outcome::handedOver:
        return 0;
    case Launch::Outcome::noAnswer:
        break;
    }
    const QString message = QStringLiteral("Lyrio is already running but did not answer (") + launch.error
        + QStringLiteral("); nothing was opened.\n");
    std::fputs(message.toLocal8Bit().constData(), stderr);
    return 1;
}

void DesktopSession::start(Player& player, MprisHooks hooks)
{
    const std::function<void()> raise = hooks.raise;
    connect(&m_application, &ApplicationService::activated, this, [raise] {
        if (raise)
            raise();
    });
    connect(&m_application, &ApplicationService::opened, this, [&player, raise](const QList<QUrl>& files) {
        // Each file on its own call, as the desktop opens them one by one.
        for (const QUrl& file : files)
            player.add({file}, false, false);
        if (raise)
            raise();
    });
    m_mpris = std::make_unique<MprisService>(player, std::move(hooks));
    if (m_outcome == Launch::Outcome::primary)
        static_cast<void>(m_mpris->publish(QDBusConnection::sessionBus()));
}

} // namespace lyrio
