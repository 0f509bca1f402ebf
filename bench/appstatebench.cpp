#include "appstatebench.h"

#include "audiolibrary.h"
#include "lyrioapp.h"
#include "threadclocks.h"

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
#include <functional>

namespace lyrio::bench {

namespace {

constexpr int trackSeconds = 60;
// Playback settles (buffers fill, the first frames paint) before measuring,
// and the window manager minimises the window.
constexpr int settleMs = 5000;

// CPU time of the whole process, in seconds, from the scheduler's own
// accounting: exact, where the user and system times in /proc are sampled
// at each clock tick and miss or double-count the short, tick-aligned
// wake-ups that make up most of a player's work.
double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One state measured in the child: the process and each of its threads.
class Stretch {
public:
    void begin()
    {
        m_process = processSeconds();
        m_threads = threadClocks();
        m_clock.start();
    }

    void report(const char* state, bool stopped) const
    {
        const double wall = double(m_clock.nsecsElapsed()) / 1e9;
        const double process = processSeconds() - m_process;
        std::printf("%s for %.1f s (%s): process %.2f %% of a core%s\n", state, wall,
            qEnvironmentVariableIsSet("DISPLAY") ? "X server" : "offscreen", 100 * process / wall,
            stopped ? " (playback had stopped)" : "");
        const QMap<QString, ThreadClock> threads = usedBetween(m_threads, threadClocks());
        for (auto it = threads.begin(); it != threads.end(); ++it) {
            if (it->cpuSeconds > 0 || it->sleeps > 0)
                std::printf("  %-18s %6.3f %%  %7.1f wake-ups/s\n", qPrintable(it.key()), 100 * it->cpuSeconds / wall,
                    double(it->sleeps) / wall);
        }
        std::fflush(stdout);
    }

private:
    double m_process = 0;
    ThreadClocks m_threads;
    QElapsedTimer m_clock;
};

int child(int argc, char* argv[], int seconds, Activity activity)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    LyrioApp lyrio;
    Player& player = lyrio.player();
    Stretch stretch;
    const auto stoppedEarly = [&] { return activity == Activity::playing && !player.playing(); };
    // Settles, then measures a stretch and hands over to `next`.
    const auto measureThen = [&](std::function<void()> next) {
        QTimer::singleShot(settleMs, &app, [&, next] {
            stretch.begin();
            QTimer::singleShot(seconds * 1000, &app, next);
        });
    };
    const auto paused = [&] {
        stretch.report("paused, minimised", false);
        QCoreApplication::exit(0);
    };
    const auto minimised = [&] {
        stretch.report("minimised", stoppedEarly());
        if (activity == Activity::idle) {
            QCoreApplication::exit(0);
            return;
        }
        // The audio path at rest: the sink suspended, the decoder's buffer full.
        player.toggle();
        measureThen(paused);
    };
    const auto shown = [&] {
        stretch.report("window shown", stoppedEarly());
        lyrio.window().showMinimized();
        measureThen(minimised);
    };
    bool started = false;
    QObject::connect(&player, &Player::libraryChanged, &app, [&] {
        if (started || player.library().isEmpty())
            return;
        started = true;
        if (activity == Activity::playing)
            player.play(player.library().first(), player.library());
        measureThen(shown);
    });
    lyrio.start();
    return QApplication::exec();
}

// A home with the XDG folders and one saved track.
void prepareHome(const QString& home)
{
    for (const char* folder : { ".config/Lyrio", "Music/Lyrio/Artist/Album", ".local/share", ".cache" })
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    const QString track = home + QStringLiteral("/Music/Lyrio/Artist/Album/01 Long.wav");
    writeSilence(track, trackSeconds);
    QSettings settings(home + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryPaths"), QStringList { track });
}

} // namespace

int runAppStateBench(int argc, char* argv[], Activity activity)
{
    const int seconds = argc > 1 && qstrcmp(argv[1], "--child") != 0 ? std::atoi(argv[1]) : 20;
    if (argc > 2 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, std::atoi(argv[2]), activity);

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
    process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), QString::number(seconds) });
    process.waitForFinished((2 * seconds + 60) * 1000);
    const QByteArray report = process.readAllStandardOutput();
    if (report.isEmpty() || report.split('\n').first().contains("playback had stopped")) {
        // Without a sound server nothing plays; the other benchmarks go on.
        std::printf("the application did not play (run it under scripts/with-test-audio.sh)\n");
        return 0;
    }
    std::printf("%s", report.constData());
    return 0;
}

} // namespace lyrio::bench
