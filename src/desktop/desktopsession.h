#pragma once

#include "desktop/applicationservice.h"
#include "desktop/mprisservice.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lyrio {

class Player;

// Lyrio's place on the desktop's session bus, in the two steps of a start:
//
//   DesktopSession desktop;
//   if (const auto code = desktop.handOver(files))
//       return *code;               // a running Lyrio took the files
//   ... create the Player, the engine, the import runner and the window ...
//   desktop.start(player, hooks);   // MPRIS; opened() and activated() from now on
//
// Without a session bus Lyrio runs on its own and start() publishes nothing.
// Main thread; create it after the application object.
class DesktopSession final : public QObject {
    Q_OBJECT

public:
    explicit DesktopSession(QObject* parent = nullptr);
    ~DesktopSession() override;

    // Looks for a running Lyrio and hands it `files` (absolute file URLs of
    // the command line), or asks it to come forward when there are none.
    // Returns the exit code when this process must end now: 0 when the
    // running instance took them, 1 (after telling why on standard error)
    // when it did not answer in time.
    [[nodiscard]] std::optional<int> handOver(const QList<QUrl>& files, int timeoutMs = 5000);
    [[nodiscard]] Launch::Outcome outcome() const { return m_outcome; }

    // Publishes the media-player interface for the Player (which must stay
    // alive until stop()). From now on opened() and activated() tell what
    // later launches and the desktop ask for.
    void start(Player& player, MprisHooks hooks);
    // Withdraws the media-player interface; call before the Player goes.
    void stop();
    // The media-player service, between start() and stop().
    [[nodiscard]] MprisService* mpris() const { return m_mpris.get(); }

Q_SIGNALS:
    // Files to add, each with its own import, before raising the window.
    void opened(const QList<QUrl>& files);
    // The window is asked for.
    void activated();

private:
    ApplicationService m_application;
    Launch::Outcome m_outcome = Launch::Outcome::standalone;
    std::unique_ptr<MprisService> m_mpris;
};

} // namespace lyrio
