// A large import through the running window, then the starts that follow
// it, as the user meets them. Every phase is a fresh process building the
// real application (its window offscreen without a display) in one
// temporary home:
// - the import: a folder of TRACKS tagged MP3s (ten per album, a 6 KB cover
//   per album, albums named with accents, numbers and non-Latin letters) is
//   handed to the window as the desktop hands opened files, while another
//   thread probes the main thread every 50 ms: the longest and the 99th
//   percentile wait for an answer (goals: at most 50 ms and 16 ms), and the
//   import's wall time beside `cp -r` of the folder plus a bare TagLib read
//   of its files (goal: at most 1.2 ×);
// - the first start after it, then later ones: the library on screen (the
//   window painted with every track listed, from the process start; goal:
//   at most 1.2 s) and the CPU idle (the end of the last half second in
//   which the process used over a tenth of a core, before two quiet
//   seconds; goal: at most 2 s). Threads of idle priority do not count: the
//   loudness analysis yields to all other work and runs for minutes after
//   a large import (what it asks of other threads, its results and its
//   store, does count). The album listing is taken after every change of the
//   library: listings that are not a part of the settled one in its order
//   are counted (goal: none), as are the partial ones.
//   bench_largeimport [TRACKS] [STARTS]
#include "audiolibrary.h"
#include "lyrioapp.h"
#include "ui/shell/firstpaint.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using Figures = std::map<QString, double>;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void report(const char* key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

void configure()
{
    QApplication::setOrganizationName(QStringLiteral("Lyrio"));
    QApplication::setApplicationName(QStringLiteral("Lyrio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// Posts a call to the main thread every 50 ms from a thread of its own and
// notes how long each waited to be answered.
class MainThreadProbe {
public:
    explicit MainThreadProbe(QObject* mainThreadObject)
        : m_thread([this, mainThreadObject] {
            while (!m_stop) {
                const qint64 sent = monotonicNs();
                QMetaObject::invokeMethod(
                    mainThreadObject,
                    [this, sent] {
                        const std::lock_guard lock(m_mutex);
                        m_waits.push_back(monotonicNs() - sent);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        })
    {
    }
    MainThreadProbe(const MainThreadProbe&) = delete;
    MainThreadProbe& operator=(const MainThreadProbe&) = delete;
    ~MainThreadProbe() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Of the answers so far.
    void reportWaits()
    {
        const std::lock_guard lock(m_mutex);
        std::vector<qint64> waits = m_waits;
        if (waits.empty())
            return;
        std::sort(waits.begin(), waits.end());
        report("probes", double(waits.size()));
        report("probe_p99_ms", double(waits[waits.size() * 99 / 100]) / 1e6);
        report("probe_max_ms", double(waits.back()) / 1e6);
    }

private:
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::vector<qint64> m_waits;
    std::thread m_thread;
};

// The application, timing every event it delivers on the main thread: the
// longest ones name what keeps the probes waiting.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const qint64 start = threadCpuNs();
        const QString what = QStringLiteral("%1:%2@%3ms")
                                 .arg(QString::fromLatin1(receiver->metaObject()->className()))
                                 .arg(int(event->type()))
                                 .arg(m_clock.elapsed());
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 used = threadCpuNs() - start;
        auto& [count, total] = m_totals[what.section(u'@', 0, 0)];
        ++count;
        total += used;
        m_longest.push_back({used, what});
        if (m_longest.size() > 64) {
            std::sort(m_longest.begin(), m_longest.end(), std::greater<>());
            m_longest.resize(16);
        }
        return handled;
    }

    static qint64 threadCpuNs()
    {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }

    // The events that took the main thread longest (its own time), as
    // receiver class and event type.
    void reportLongest()
    {
        std::sort(m_longest.begin(), m_longest.end(), std::greater<>());
        for (std::size_t i = 0; i < std::min<std::size_t>(8, m_longest.size()); ++i)
            std::printf("event %s %.1f\n", qPrintable(m_longest[i].second), double(m_longest[i].first) / 1e6);
        std::vector<std::pair<qint64, QString>> totals;
        for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
            totals.push_back({it->second, it.key() + QStringLiteral(" ×") + QString::number(it->first)});
        std::sort(totals.begin(), totals.end(), std::greater<>());
        for (std::size_t i = 0; i < std::min<std::size_t>(8, totals.size()); ++i)
            std::printf("event_total %s %.1f\n", qPrintable(totals[i].second), double(totals[i].first) / 1e6);
        std::fflush(stdout);
    }

private:
    int m_depth = 0;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
    std::vector<std::pair<qint64, QString>> m_longest;
    QHash<QString, std::pair<int, qint64>> m_totals; // count and time by kind
};

double processCpuMs()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// Imports the folder through the window; reports once the import has ended
// and the track cache is written.
int importChild(int argc, char* argv[], const QString& folder)
{
    TimedApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    std::unique_ptr<MainThreadProbe> probe;
    qint64 started = 0;
    qint64 cpuAtStart = 0;
    double processCpuAtStart = 0;
    QTimer poll;
    QObject::connect(&lyrio.player(), &lyrio::Player::importingChanged, &app, [&] {
        if (lyrio.player().importing() || !probe)
            return;
        report("import_ms", double(monotonicNs() - started) / 1e6);
        report("main_thread_cpu_ms", double(TimedApplication::threadCpuNs() - cpuAtStart) / 1e6);
        report("process_cpu_ms", processCpuMs() - processCpuAtStart);
        probe->stop();
        probe->reportWaits();
        app.reportLongest();
        report("tracks", double(lyrio.player().library().size()));
        poll.start(20);
    });
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (lyrio.importer().trackCacheIdle())
            QCoreApplication::exit(0);
    });
    lyrio::afterFirstPaint(&lyrio.window(), [&] {
        probe = std::make_unique<MainThreadProbe>(&app);
        started = monotonicNs();
        cpuAtStart = TimedApplication::threadCpuNs();
        processCpuAtStart = processCpuMs();
        lyrio.open({ QUrl::fromLocalFile(folder) });
    });
    lyrio.start();
    return QApplication::exec();
}

// The album listing after each change, as numbers of displayed albums.
class ListingFrames {
public:
    void take(const QList<lyrio::Album>& albums)
    {
        std::vector<int> frame;
        frame.reserve(std::size_t(albums.size()));
        for (const lyrio::Album& album : albums) {
            const QString key = album.id.artist() + QChar(0) + album.id.name();
            auto number = m_numbers.constFind(key);
            if (number == m_numbers.cend())
                number = m_numbers.insert(key, int(m_numbers.size()));
            frame.push_back(*number);
        }
        m_frames.push_back(std::move(frame));
    }

    // Against the last listing, taken as the settled one.
    void reportOrder() const
    {
        if (m_frames.empty())
            return;
        const std::vector<int>& settled = m_frames.back();
        std::vector<int> place(m_numbers.size(), -1);
        for (std::size_t i = 0; i < settled.size(); ++i)
            place[std::size_t(settled[i])] = int(i);
        int partial = 0;
        int outOfOrder = 0;
        for (const std::vector<int>& frame : m_frames) {
            if (frame.empty())
                continue;
            if (frame != settled)
                ++partial;
            int last = -1;
            for (int album : frame) {
                const int at = place[std::size_t(album)];
                if (at <= last) {
                    ++outOfOrder;
                    break;
                }
                last = at;
            }
        }
        report("listings", double(m_frames.size()));
        report("listings_partial", partial);
        report("listings_out_of_order", outOfOrder);
    }

private:
    QHash<QString, int> m_numbers;
    std::vector<std::vector<int>> m_frames;
};

// A start on the saved library: reports when the whole library is painted;
// quits when told on its input.
int startChild(int argc, char* argv[], qsizetype tracks)
{
    QApplication app(argc, argv);
    configure();
    lyrio::LyrioApp lyrio;
    lyrio::Player& player = lyrio.player();
    ListingFrames frames;
    bool onScreen = false;
    QObject::connect(&player, &lyrio::Player::libraryChanged, &app, [&] {
        // After the window's own reactions to the change.
        QTimer::singleShot(0, &app, [&] {
            frames.take(player.albums());
            if (onScreen || player.library().size() != tracks || player.tracks().size() != tracks)
                return;
            onScreen = true;
            lyrio.window().repaint();
            report("screen_ns", double(monotonicNs()));
        });
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        frames.take(player.albums());
        frames.reportOrder();
        QCoreApplication::exit(0);
    });
    lyrio.start();
    return QApplication::exec();
}

// CPU time of a process's threads in nanoseconds, threads of idle priority
// left out; threads that ended keep what they had used when last seen.
class ProcessCpu {
public:
    explicit ProcessCpu(qint64 pid)
        : m_folder(QStringLiteral("/proc/%1/task").arg(pid))
    {
    }

    qint64 sample()
    {
        const QStringList tasks = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks) {
            const QString base = m_folder + QLatin1Char('/') + task;
            const qint64 used = firstNumber(base + QStringLiteral("/schedstat"));
            if (used < 0 || idlePriority(base + QStringLiteral("/stat")))
                continue;
            qint64& seen = m_seen[task.toLongLong()];
            m_total += std::max<qint64>(0, used - seen);
            seen = used;
        }
        return m_total;
    }

private:
    static qint64 firstNumber(const QString& file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return -1;
        return in.readAll().split(' ').value(0).toLongLong();
    }
    static bool idlePriority(const QString& statFile)
    {
        QFile in(statFile);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = in.readAll();
        // The fields after the command name, which may hold spaces; the
        // scheduling policy is the 41st field of the line.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.value(41 - 3).toInt() == SCHED_IDLE;
    }

    QString m_folder;
    std::map<qint64, qint64> m_seen;
    qint64 m_total = 0;
};

Figures parse(const QByteArray& output)
{
    Figures figures;
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("event"))
            std::printf("  %s\n", line.constData());
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            figures[QString::fromLatin1(parts[0])] = parts[1].toDouble();
    }
    return figures;
}

QProcessEnvironment environmentOf(const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void prepareHome(const QString& home)
{
    for (const char* folder : { ".config/Lyrio", "Music", ".local/share", ".cache", "runtime" })
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(folder));
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_MUSIC_DIR=\"$HOME/Music\"\n");
}

Figures runImport(const QString& home, const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(environmentOf(home));
    process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--import"), folder });
    process.waitForFinished(-1);
    return parse(process.readAllStandardOutput());
}

// One start: from the process start to the library on screen and to the
// CPU idle, in milliseconds.
Figures runStart(const QString& home, qsizetype tracks)
{
    constexpr qint64 windowNs = 500'000'000;
    constexpr qint64 busyNs = windowNs / 10;
    constexpr qint64 quietNs = 2'000'000'000;
    constexpr qint64 giveUpNs = 300'000'000'000;
    QProcess process;
    process.setProcessEnvironment(environmentOf(home));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = monotonicNs();
    process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--start"), QString::number(tracks) });
    process.waitForStarted(-1);
    ProcessCpu cpu(process.processId());
    QByteArray output;
    qint64 windowStart = started;
    qint64 windowCpu = 0;
    qint64 lastBusyEnd = started;
    for (;;) {
        process.waitForReadyRead(20);
        output += process.readAllStandardOutput();
        const qint64 now = monotonicNs();
        if (now - windowStart < windowNs)
            continue;
        const qint64 used = cpu.sample();
        if (used - windowCpu > busyNs)
            lastBusyEnd = now;
        windowStart = now;
        windowCpu = used;
        const bool onScreen = output.contains("screen_ns");
        if ((onScreen && now - lastBusyEnd >= quietNs) || now - started > giveUpNs
            || process.state() != QProcess::Running)
            break;
    }
    process.write("quit\n");
    process.closeWriteChannel();
    process.waitForFinished(-1);
    output += process.readAllStandardOutput();
    Figures figures = parse(output);
    if (figures.count(QStringLiteral("screen_ns")))
        figures[QStringLiteral("screen_ms")] = (figures[QStringLiteral("screen_ns")] - double(started)) / 1e6;
    figures.erase(QStringLiteral("screen_ns"));
    figures[QStringLiteral("cpu_idle_ms")] = double(lastBusyEnd - started) / 1e6;
    return figures;
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

qint64 bytesUnder(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        bytes += files.fileInfo().size();
    }
    return bytes;
}

void print(const char* phase, const Figures& figures)
{
    std::printf("%-14s", phase);
    for (const auto& [key, value] : figures)
        std::printf("  %s %.1f", qPrintable(key), value);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 2 && qstrcmp(argv[1], "--import") == 0)
        return importChild(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && qstrcmp(argv[1], "--start") == 0)
        return startChild(argc, argv, QString::fromLatin1(argv[2]).toLongLong());

    // As a desktop session starts applications (see bench_startup).
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur > 1024) {
        files.rlim_cur = 1024;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    QCoreApplication app(argc, argv);
    const int tracks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int starts = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    const QString folder = lyrio::bench::dataFolder() + QStringLiteral("/large-%1").arg(tracks);
    const QStringList library = lyrio::bench::generateLibrary(folder, { tracks / 10, 10, 6 * 1024, false, true });

    QTemporaryDir home;
    prepareHome(home.path());
    const QString copy = home.path() + QStringLiteral("/copy");
    Figures baseline;
    baseline[QStringLiteral("cp_ms")] = millisecondsOf([&] {
        QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-r"), folder, copy });
    });
    QDir(copy).removeRecursively();
    baseline[QStringLiteral("taglib_ms")] = millisecondsOf([&] { lyrio::bench::bareTagLibRead(library, 1); });
    print("baseline", baseline);

    Figures import = runImport(home.path(), folder);
    import[QStringLiteral("copied_MB")] = double(bytesUnder(home.path() + QStringLiteral("/Music/Lyrio"))) / 1e6;
    import[QStringLiteral("ratio")] = import[QStringLiteral("import_ms")]
        / (baseline[QStringLiteral("cp_ms")] + baseline[QStringLiteral("taglib_ms")]);
    print("import", import);
    for (int i = 0; i < starts; ++i)
        print(i == 0 ? "first start" : "later start", runStart(home.path(), tracks));
    return 0;
}
