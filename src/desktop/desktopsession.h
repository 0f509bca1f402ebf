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
//   if (const auto code = desktop.handOver(QApplication::arguments().mid(1)))
//       return *code;               // a running Lyrio took the files
//   ... create the Player, the engine, the import runner and the window ...
//   desktop.start(player, hooks);   // MPRIS, and files from later launches
//   for (const QUrl& file : desktop.files()) player.add({file}, false, false);
//
// Without a session bus Lyrio runs on its own and start() publishes nothing.
// Main thread; create it after the application object.
class DesktopSession final : public QObject {
    Q_OBJECT

public:
    explicit DesktopSession(QObject* parent = nullptr);
    ~DesktopSession() override;

    // Looks for a running Lyrio and hands it the files and folders of the
    // command line. Returns the exit code when this process must end now:
    // 0 when the running instance took them, 1 (after telling why on
    // standard error) when it did not answer in time.
    [[nodiscard]] std::optional<int> handOver(const QStringList& arguments, int timeoutMs = 5000);
    // The command line's files and folders as absolute file URLs.
    [[nodiscard]] const QList<QUrl>& files() const { return m_files; }
    [[nodiscard]] Launch::Outcome outcome() const { return m_outcome; }

    // Publishes the media-player interface for the Player, and from now on
    // adds each file that a later launch or the desktop hands over with its
    // own add call, then raises the window. The Player must outlive the
    // session.
    void start(Player& player, MprisHooks hooks);
    // The media-player service, once started.
    [[nodiscard]] MprisService* mpris() const { return m_mpris.get(); }

private:
    ApplicationService m_application;
    Launch::Outcome m_outcome = Launch::Outcome::standalone;
    QList<QUrl> m_files;
    std::unique_ptr<MprisService> m_mpris;
};

} // namespace lyrio
