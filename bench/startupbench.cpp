// From process start to the first painted frame of the library window, with
// an empty library and with a saved library of 20,000 tracks (no cache: the
// window waits half a second at most for them); the second start of 10,000
// tracks with covers, their loudness analysed by the first (the first frame,
// how much of the library it showed, the frame in which the album grid's
// visible covers are all painted, the memory once settled; goals: covers
// painted within 0.35 s, at most 80 MB); then from process start to the
// window painted with the complete library of 100,000 tracks (10,000
// albums, the listings built), unchanged since the last run so the track
// cache serves it, and the memory once settled (goals: 0.6 s, 300 MB). Each
// figure is a fresh process: the bench starts itself as a child that builds
// the real application, reports the monotonic time of the frame and exits.
//   bench_startup [RUNS [empty|covers|complete]]  (the last picks one case)
#include "audiolibrary.h"
#include "lyrioapp.h"
#include "ui/browsing/albumgridview.h"
#include "ui/browsing/thumbnailcache.h"
#include "ui/shell/firstpaint.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>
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

// Notes when the album grid first painted every cover it showed: the end of
// its first paint with albums after which no thumbnail is still being made.
class CoversPainted : public QObject {
public:
    explicit CoversPainted(lyrio::AlbumGridView& grid)
        : m_grid(grid)
    {
        grid.viewport()->installEventFilter(this);
    }
    [[nodiscard]] qint64 at() const { return m_at; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_at > 0)
            return false;
        // Painted here, so that what it asked for can be looked at after.
        watched->event(event);
        if (m_grid.model() && m_grid.model()->rowCount() > 0 && !lyrio::ThumbnailCache::shared().busy())
            m_at = monotonicNs();
        return true;
    }

private:
    lyrio::AlbumGridView& m_grid;
    qint64 m_at = 0;
};

// The second start of a library the cache holds: the first frame, how many
// tracks it listed, the frame in which the visible covers are painted, and
// the resident memory once the start has settled.
int childFirstFrameAndMemory(int argc, char* argv[])
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    CoversPainted covered(*lyrio.window().findChild<lyrio::AlbumGridView*>());
    QTimer covers;
    lyrio::afterFirstPaint(&lyrio.window(), [&lyrio, &covers, &covered] {
        const qint64 painted = monotonicNs();
        std::printf("%lld %lld\n", static_cast<long long>(painted),
                    static_cast<long long>(lyrio.player().tracks().size()));
        // In this frame, or in a later one.
        QObject::connect(&covers, &QTimer::timeout, [&covers, &covered, painted] {
            if (covered.at() == 0)
                return;
            covers.stop();
            std::printf("%lld\n", static_cast<long long>(std::max(covered.at(), painted)));
        });
        covers.start(1);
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

// Until the saved library of `tracks` tracks is in the window, painted; then
// the resident memory once the start has settled.
int childUntilComplete(int argc, char* argv[], qsizetype tracks)
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    lyrio::Player& player = lyrio.player();
    bool complete = false;
    QObject::connect(&player, &lyrio::Player::libraryChanged, &app, [&] {
        if (player.library().size() != tracks)
            return;
        // After the window's own reactions to the change.
        QTimer::singleShot(0, &app, [&] {
            if (complete || player.tracks().size() != tracks || player.albums().isEmpty())
                return;
            complete = true;
            lyrio.window().repaint();
            std::printf("%lld\n", static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
            QTimer::singleShot(settleMs, &app, [] {
                std::printf("%lld\n", static_cast<long long>(lyrio::bench::residentBytes()));
                QCoreApplication::exit(0);
            });
        });
    });
    lyrio.start();
    return QApplication::exec();
}

// The first run on a saved library: until its restore has ended and the
// track cache is written, and with `analysed` until the loudness of every
// track is known too (as in a library used before).
int childUntilRestored(int argc, char* argv[], bool analysed)
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (lyrio.player().library().isEmpty() || lyrio.player().importing() || !lyrio.importer().trackCacheIdle()
            || (analysed && !lyrio.loudness().idle()))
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

// "median M (min A, max B)" of some figures.
std::string summary(QList<double> figures)
{
    std::sort(figures.begin(), figures.end());
    return QStringLiteral("median %1 (min %2, max %3)")
        .arg(figures.at(figures.size() / 2), 0, 'f', 0)
        .arg(figures.first(), 0, 'f', 0)
        .arg(figures.last(), 0, 'f', 0)
        .toStdString();
}

// The second start of 10,000 tracks in 1,000 albums, each with its own
// 300 × 300 cover, their loudness analysed by the first: the first frame,
// whether it held the library, and the memory after the start.
void secondStartOfTenThousand(const QString& audio, int runs)
{
    const QStringList library = lyrio::bench::generateLibrary(
        lyrio::bench::dataFolder() + QStringLiteral("/start-10000-covers"), {.albums = 1000, .tracksPerAlbum = 10, .coverPixels = 300});
    QTemporaryDir home;
    prepareHome(home.path(), 0, audio);
    QSettings(home.path() + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("libraryPaths"), library);
    runOnce(QCoreApplication::applicationFilePath(), home.path(), {QStringLiteral("--child-analysed")});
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
    std::printf("second start, %lld tracks with covers: first frame %s ms with at least %lld tracks listed; "
                "visible covers painted %s ms; resident after %d ms %s MB\n",
                static_cast<long long>(library.size()), summary(frames).c_str(), static_cast<long long>(fewestListed),
                summary(covered).c_str(), settleMs, summary(memory).c_str());
}

// The first frame with an empty library and with 20,000 saved tracks that
// no cache holds.
void firstFrames(const QString& audio, int runs)
{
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
}

// The complete library of 100,000 tracks from the cache, painted.
void completeHundredThousand(const QString& audio, int runs)
{
    const QStringList library = lyrio::bench::generateLibrary(
        lyrio::bench::dataFolder() + QStringLiteral("/start-100000"), {10000, 10, 2048, false});
    QTemporaryDir home;
    prepareHome(home.path(), 0, audio);
    QSettings(home.path() + QStringLiteral("/.config/Lyrio/Lyrio.conf"), QSettings::IniFormat)
        .setValue(QStringLiteral("libraryPaths"), library);
    runOnce(QCoreApplication::applicationFilePath(), home.path(), {QStringLiteral("--child-restored")});
    const QStringList complete{QStringLiteral("--child-complete"), QString::number(library.size())};
    QList<double> figures;
    QList<double> memory;
    for (int i = 0; i <= runs; ++i) {
        qint64 started = 0;
        const QList<QByteArray> lines = runChild(QCoreApplication::applicationFilePath(), home.path(), complete, &started);
        if (i == 0 || lines.size() < 2)
            continue; // the first run warms the file cache
        figures.append(double(lines.first().toLongLong() - started) / 1e6);
        memory.append(double(lines.last().toLongLong()) / 1e6);
    }
    if (figures.isEmpty())
        return;
    std::printf("complete library, %lld tracks from the cache: %s ms; resident after %d ms %s MB\n",
                static_cast<long long>(library.size()), summary(figures).c_str(), settleMs, summary(memory).c_str());
}

} // namespace

int main(int argc, char* argv[])
{
    // As the program starts (its children inherit this too).
    lyrio::LyrioApp::beforeToolkit();
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "--child-complete") == 0)
        return childUntilComplete(argc, argv, QString::fromLatin1(argv[2]).toLongLong());
    if (argc > 1 && qstrcmp(argv[1], "--child-restored") == 0)
        return childUntilRestored(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--child-analysed") == 0)
        return childUntilRestored(argc, argv, true);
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
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto chosen = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    QTemporaryDir scratch;
    const QString audio = scratch.path() + QStringLiteral("/silence.wav");
    lyrio::bench::writeSilence(audio, 1);
    if (chosen("empty"))
        firstFrames(audio, runs);
    if (chosen("covers"))
        secondStartOfTenThousand(audio, runs);
    if (chosen("complete"))
        completeHundredThousand(audio, runs);
    return 0;
}
