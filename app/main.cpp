#include "desktop/desktopsession.h"
#include "import/importer.h"
#include "library/player.h"
#include "media/mediastore.h"
#include "platform/decodingfileplayer.h"
#include "playback/playbackengine.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.lyrio.Lyrio"));

    // --- Desktop session, step 1: a running Lyrio takes this launch's files.
    lyrio::DesktopSession desktop;
    if (const auto code = desktop.handOver(QApplication::arguments().mid(1)))
        return *code;
    // ---

    lyrio::Player player(lyrio::MediaStore::root());
    lyrio::Importer importer(player);
    lyrio::PlaybackEngine engine(player, lyrio::openAudioFilePlayer);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lyrio"));
    window.resize(880, 710);

    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &player, &lyrio::Player::tick);
    clock.start(250);

    // --- Desktop session, step 2: media keys and sound applets, and files
    // handed over by later launches.
    desktop.start(player, {
        .raise = [&window] {
            window.show();
            window.raise();
            window.activateWindow();
        },
        .quit = [] { QCoreApplication::quit(); },
        .artwork = {},
    });
    // ---

    window.show();
    // The saved library first, then the files of the command line, each on
    // its own add call.
    QTimer::singleShot(0, &player, [&] {
        player.restore();
        for (const QUrl& file : desktop.files())
            player.add({file}, false, false);
    });
    const int code = QApplication::exec();
    player.stopPlayback();
    return code;
}
