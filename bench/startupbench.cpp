// From process start to the first painted frame of the library window, with
// an empty library and with a saved library of 20,000 tracks (no cache: the
// window waits half a second at most for them); the second start of 10,000
// tracks with covers (the first frame, how much of the library it showed,
// the memory once settled); then from process start to the window
// painted with the complete library of 100,000 tracks (10,000 albums, the
// listings built), unchanged since the last run so the track cache serves
// it (goal: at most 1 s). Each figure is a fresh process: the bench starts
// itself as a child that builds the real application, reports the
// monotonic time of the frame and exits.
//   bench_startup [RUNS]
#include "audiolibrary.h"
#include "lyrioapp.h"
#include "ui/browsing/thumbnailcache.h"
#include "ui/shell/firstpaint.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

// After the first frame, the time the check of the files, the covers and
// the loudness store take to settle before memory is measured.
constexpr int settleMs = 3000;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// What the real program sets up before building the application.
void configure()
{
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

int child(int argc, char* argv[])
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    lyrio::afterFirstPaint(&lyrio.window(), [] {
        std::printf("%lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    lyrio.start();
    return QApplication::exec();
}

// The second start of a library the cache holds: the first frame, how many
// tracks it listed, and the resident memory once the start has settled.
int childFirstFrameAndMemory(int argc, char* argv[])
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    QTimer covers;
    lyrio::afterFirstPaint(&lyrio.window(), [&lyrio, &covers] {
        std::printf("%lld %lld\n", static_cast<long long>(monotonicNs()),
                    static_cast<long long>(lyrio.player().tracks().size()));
        // Then the frame in which the visible covers are all painted.
        QObject::connect(&covers, &QTimer::timeout, [&lyrio, &covers] {
            if (lyrio::ThumbnailCache::shared().busy())
                return;
            covers.stop();
            lyrio.window().repaint();
            std::printf("%lld\n", static_cast<long long>(monotonicNs()));
        });
        covers.start(2);
        QTimer::singleShot(settleMs, [&lyrio] {
            if (lyrio.player().importing())
                std::printf("still restoring\n");
            std::printf("%lld\n", static_cast<long long>(lyrio::bench::residentBytes()));
            QCoreApplication::exit(0);
        });
    });
    lyrio.start();
    return QApplication::exec();
}

// Until the saved library of `tracks` tracks is in the window, painted.
int childUntilComplete(int argc, char* argv[], qsizetype tracks)
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    lyrio::Player& player = lyrio.player();
    QObject::connect(&player, &lyrio::Player::libraryChanged, &app, [&] {
        if (player.library().size() != tracks)
            return;
        // After the window's own reactions to the change.
        QTimer::singleShot(0, &app, [&] {
            if (player.tracks().size() != tracks || player.albums().isEmpty())
                return;
            lyrio.window().repaint();
            std::printf("%lld\n", static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
    lyrio.start();
    return QApplication::exec();
}

// The first run on a saved library: until its restore has ended and the
// track cache is written.
int childUntilRestored(int argc, char* argv[])
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (lyrio.player().library().isEmpty() || lyrio.player().importing() || !lyrio.importer().trackCacheIdle())
            return;
        QCoreApplication::exit(0);
    });
    poll.start(100);
    lyrio.start();
    return QApplication::exec();
}


// A home with the XDG folders; `tracks` saved paths, each a hard link of
// one real audio file, in the settings.
void prepareHome(const QString& home, int tracks, const QString& audio)
{
    for (const char* folder : {".config/Lyrio", "Music", ".local/share", ".cache", "runtime"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    if (tracks == 0)
        return;
    const QString folder = home + QStringLiteral("/Music/Lyrio/Album/Artist");
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < tracks; ++i) {
        const QString path = folder + QStringLiteral("/%1.wav").arg(i, 6, 10, QLatin1Char('0'));
        if (::link(audio.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0)
            QFile::copy(audio, path);
        paths.append(path);
    }
    QSettings settings(home + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryPaths"), paths);
}

// The lines a child printed.
QList<QByteArray> runChild(const QString& self, const QString& home, const QStringList& arguments, qint64* started);

double runOnce(const QString& self, const QString& home, const QStringList& arguments = {QStringLiteral("--child")})
{
    qint64 started = 0;
    const QList<QByteArray> lines = runChild(self, home, arguments, &started);
    const qint64 painted = lines.isEmpty() ? 0 : lines.first().split(' ').first().toLongLong();
    return painted > 0 ? double(painted - started) / 1e6 : -1;
}

QList<QByteArray> runChild(const QString& self, const QString& home, const QStringList& arguments, qint64* started)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    *started = monotonicNs();
    process.start(self, arguments);
    process.waitForFinished(-1);
    return process.readAllStandardOutput().trimmed().split('\n');
}

// The second start of 10,000 tracks in 1,000 albums, each with its own
// 300 × 300 cover: the first frame, whether it held the library, and the
// memory after the start.
void secondStartOfTenThousand(const QString& audio, int runs)
{
    const QStringList library = lyrio::bench::generateLibrary(
        lyrio::bench::dataFolder() + QStringLiteral("/start-10000-covers"), {.albums = 1000, .tracksPerAlbum = 10, .coverPixels = 300});
    QTemporaryDir home;
    prepareHome(home.path(), 0, audio);
    QSettings(home.path() + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("libraryPaths"), library);
    runOnce(QCoreApplication::applicationFilePath(), home.path(), {QStringLiteral("--child-restored")});
    QList<double> frames;
    QList<double> covered;
    QList<double> memory;
    qsizetype fewestListed = library.size();
    for (int i = 0; i <= runs; ++i) {
        qint64 started = 0;
        const QList<QByteArray> lines = runChild(QCoreApplication::applicationFilePath(), home.path(),
                                                 {QStringLiteral("--child-first-frame")}, &started);
        if (i == 0 || lines.size() < 3)
            continue; // the first run warms the file cache
        const QList<QByteArray> first = lines.first().split(' ');
        frames.append(double(first.value(0).toLongLong() - started) / 1e6);
        covered.append(double(lines.value(1).toLongLong() - started) / 1e6);
        fewestListed = std::min(fewestListed, qsizetype(first.value(1).toLongLong()));
        memory.append(double(lines.last().toLongLong()) / 1e6);
    }
    if (frames.isEmpty())
        return;
    const auto summary = [](QList<double> figures) {
        std::sort(figures.begin(), figures.end());
        return QStringLiteral("median %1 (min %2, max %3)")
            .arg(figures.at(figures.size() / 2), 0, 'f', 0)
            .arg(figures.first(), 0, 'f', 0)
            .arg(figures.last(), 0, 'f', 0)
            .toStdString();
    };
    std::printf("second start, %lld tracks with covers: first frame %s ms with at least %lld tracks listed; "
                "visible covers painted %s ms; resident after %d ms %s MB\n",
                static_cast<long long>(library.size()), summary(frames).c_str(), static_cast<long long>(fewestListed),
                summary(covered).c_str(), settleMs, summary(memory).c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--child-complete") == 0)
        return childUntilComplete(argc, argv, QString::fromLatin1(argv[2]).toLongLong());
    if (argc > 1 && qstrcmp(argv[1], "--child-restored") == 0)
        return childUntilRestored(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--child-first-frame") == 0)
        return childFirstFrameAndMemory(argc, argv);

    // A desktop session starts applications with the usual soft limit of
    // open files; a higher one makes every child's start pay for closing
    // them all before its program runs.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur > 1024) {
        files.rlim_cur = 1024;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    QTemporaryDir scratch;
    const QString audio = scratch.path() + QStringLiteral("/silence.wav");
    lyrio::bench::writeSilence(audio, 1);
    for (const int tracks : {0, 20000}) {
        QTemporaryDir home;
        prepareHome(home.path(), tracks, audio);
        QList<double> figures;
        runOnce(QCoreApplication::applicationFilePath(), home.path()); // warms the file cache
        for (int i = 0; i < runs; ++i)
            figures.append(runOnce(QCoreApplication::applicationFilePath(), home.path()));
        std::sort(figures.begin(), figures.end());
        std::printf("first frame, %6d saved tracks: min %.0f ms, median %.0f ms, max %.0f ms (%d runs)\n", tracks,
                    figures.first(), figures.at(figures.size() / 2), figures.last(), runs);
    }

    secondStartOfTenThousand(audio, runs);

    const QStringList library = lyrio::bench::generateLibrary(
        lyrio::bench::dataFolder() + QStringLiteral("/start-100000"), {10000, 10, 2048, false});
    QTemporaryDir home;
    prepareHome(home.path(), 0, audio);
    QSettings(home.path() + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("libraryPaths"), library);
    runOnce(QCoreApplication::applicationFilePath(), home.path(), {QStringLiteral("--child-restored")});
    const QStringList complete{QStringLiteral("--child-complete"), QString::number(library.size())};
    QList<double> figures;
    runOnce(QCoreApplication::applicationFilePath(), home.path(), complete); // warms the file cache
    for (int i = 0; i < runs; ++i)
        figures.append(runOnce(QCoreApplication::applicationFilePath(), home.path(), complete));
    std::sort(figures.begin(), figures.end());
    std::printf("complete library, %lld tracks from the cache: min %.0f ms, median %.0f ms, max %.0f ms (%d runs)\n",
                static_cast<long long>(library.size()), figures.first(), figures.at(figures.size() / 2), figures.last(),
                runs);
    return 0;
}
