/*
 * Wraps the single-instance claim and the MPRIS service in two calls. handOver runs claimInstance
 * once and remembers its outcome. start later builds the MprisService, and publishes it only when
 * this process owns the application name. The application service's two signals are relayed
 * unchanged as the session's own.
 */
#include "desktop/desktopsession.h"

#include "library/player.h"

#include <QDBusConnection>

#include <cstdio>

namespace lyrio {

DesktopSession::DesktopSession(QObject* parent)
    : QObject(parent)
{
    // Requests may arrive from the moment the name is ours; they wait in the
    // event loop until start() has run.
    connect(&m_application, &ApplicationService::opened, this, &DesktopSession::opened);
    connect(&m_application, &ApplicationService::activated, this, &DesktopSession::activated);
}

DesktopSession::~DesktopSession() = default;

std::optional<int> DesktopSession::handOver(const QList<QUrl>& files, int timeoutMs)
{
    const Launch launch = claimInstance(QDBusConnection::sessionBus(), m_application, files, timeoutMs);
    m_outcome = launch.outcome;
    switch (launch.outcome) {
    case Launch::Outcome::primary:
    case Launch::Outcome::standalone:
        // Both outcomes go on to start the program; which of them publishes MPRIS is decided in
        // start().
        return std::nullopt;
    case Launch::Outcome::handedOver:
        return 0;
    case Launch::Outcome::noAnswer:
        break;
    }
    // The bus's error text is included so the user can see why the running instance did not
    // answer.
    const QString message = QStringLiteral("Lyrio is already running but did not answer (") + launch.error
        + QStringLiteral("); nothing was opened.\n");
    std::fputs(message.toLocal8Bit().constData(), stderr);
    return 1;
}

void DesktopSession::start(Player& player, MprisHooks hooks)
{
    m_mpris = std::make_unique<MprisService>(player, std::move(hooks));
    // The service is built in every case, so mpris() works, but only the name's owner publishes
    // it; a failed publish is ignored.
    if (m_outcome == Launch::Outcome::primary)
        static_cast<void>(m_mpris->publish(QDBusConnection::sessionBus()));
}

void DesktopSession::stop() { m_mpris.reset(); }

} // namespace lyrio
