// The CPU the application uses while it plays a long track with nothing else
// happening: the window with the playback bar's live visualiser, the
// position row and the engine. The real application runs in a child
// process with a home of its own and one saved 60-second track; once it
// plays, the child reads its own CPU time over a stretch of
// seconds: the whole process and the main thread alone, as percentages of
// one core. Run it under scripts/with-test-audio.sh (a null sound sink);
// with DISPLAY set it draws through the X server, otherwise offscreen.
//   bench_playing [SECONDS]
#include "audiolibrary.h"
#include "lyrioapp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int trackSeconds = 60;
// Playback settles (buffers fill, the first frames paint) before measuring.
constexpr int settleMs = 3000;

// CPU time of the whole process or of the calling thread, in seconds, from
// the scheduler's own accounting: exact, where the user and system times in
// /proc are sampled at each clock tick and miss or double-count the short,
// tick-aligned wake-ups that make up most of a player's work.
double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double mainThreadSeconds()
{
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

int child(int argc, char* argv[], int seconds)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    lyrio::LyrioApp lyrio;
    lyrio::Player& player = lyrio.player();
    double processStart = 0;
    double threadStart = 0;
    QElapsedTimer clock;
    const auto finish = [&] {
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        std::printf("%.3f %.3f %.3f %d\n", wall, processSeconds() - processStart, mainThreadSeconds() - threadStart,
                    player.playing() ? 1 : 0);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    const auto measure = [&] {
        processStart = processSeconds();
        threadStart = mainThreadSeconds();
        clock.start();
        QTimer::singleShot(seconds * 1000, &app, finish);
    };
    bool started = false;
    QObject::connect(&player, &lyrio::Player::libraryChanged, &app, [&] {
        if (started || player.library().isEmpty())
            return;
        started = true;
        player.play(player.library().first(), player.library());
        QTimer::singleShot(settleMs, &app, measure);
    });
    lyrio.start();
    return QApplication::exec();
}

// A home with the XDG folders and one saved track.
void prepareHome(const QString& home)
{
    for (const char* folder : {".config/Lyrio", "Music/Lyrio/Artist/Album", ".local/share", ".cache"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    const QString track = home + QStringLiteral("/Music/Lyrio/Artist/Album/01 Long.wav");
    lyrio::bench::writeSilence(track, trackSeconds);
    QSettings settings(home + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryPaths"), QStringList{track});
}

} // namespace

int main(int argc, char* argv[])
{
    const int seconds = argc > 1 && qstrcmp(argv[1], "--child") != 0 ? std::atoi(argv[1]) : 20;
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::atoi(argv[2]));

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    prepareHome(home.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(seconds)});
    process.waitForFinished((seconds + 60) * 1000);
    const QList<QByteArray> figures = process.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() < 4) {
        // Without a sound server nothing plays; the other benchmarks go on.
        std::printf("the application did not play (run it under scripts/with-test-audio.sh)\n");
        return 0;
    }
    const double wall = figures.at(0).toDouble();
    std::printf("playing a %d s track for %.1f s (%s): process %.2f %% of a core, main thread %.2f %%%s\n",
                trackSeconds, wall, qEnvironmentVariableIsSet("DISPLAY") ? "X server" : "offscreen",
                100 * figures.at(1).toDouble() / wall, 100 * figures.at(2).toDouble() / wall,
                figures.at(3) == "1" ? "" : " (playback had stopped)");
    return 0;
}
