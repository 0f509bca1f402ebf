// Start-up with a saved library of 100,000 tracks (short MP3s in 10,000
// albums, a 2 KB cover per album), settings and track cache on disk under a
// temporary home, unchanged since the last run:
// - BM_StartWithCache: from nothing (no settings read, no Player) to the
//   complete library listed on the main thread: tracks() and albums() of all
//   100,000 tracks (goal: at most 1 s). Counters: when the cached tracks were
//   in the library (append_ms), the listing built after it (listing_ms), and
//   the background check of every file that follows (check_ms), with the
//   read system calls the process made during that check.
// - BM_StartWithoutCache: the same start restoring every file by reading it.
// - cache_bytes_per_track: the cache file's size over the track count.
#include "audiolibrary.h"

#include "import/importer.h"
#include "import/trackcache.h"
#include "library/player.h"
#include "platform/qsettingsstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

using namespace lyrio;
using namespace lyrio::bench;

namespace {

constexpr int albums = 10000;
constexpr int tracksPerAlbum = 10;

const QStringList& libraryFiles()
{
    static const QStringList files
        = generateLibrary(dataFolder() + QStringLiteral("/start-100000"), {albums, tracksPerAlbum, 2048, false});
    return files;
}

QString settingsFile() { return benchHome() + QStringLiteral("/.config/Lyrio/Lyrio.conf"); }
QString cacheFile() { return benchHome() + QStringLiteral("/.cache/Lyrio/Library.tracks"); }
QString managedRoot() { return benchHome() + QStringLiteral("/Music/Lyrio"); }

// Read system calls of this process so far.
qint64 readCalls()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

// CPU time of the calling thread, in milliseconds: with other work on the
// machine, the wall time of a phase overstates what it costs.
double threadCpuMs()
{
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// Runs the event loop until the condition holds.
template <typename Condition> void spin(Condition condition)
{
    while (!condition()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// One application start on the settings and cache files.
struct Start {
    explicit Start(bool cache)
        : settings(settingsFile())
        , player(QUrl::fromLocalFile(managedRoot()), settings)
        , importer(player)
    {
        if (cache)
            importer.useTrackCache(cacheFile());
    }
    QSettingsStore settings;
    Player player;
    Importer importer;
};

// The settings and the cache as a previous run leaves them.
void prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    {
        QSettingsStore settings(settingsFile());
        settings.setTextList(Player::libraryKey(), libraryFiles());
        settings.flush();
    }
    Start previous(true);
    previous.player.restore();
    spin([&] { return !previous.player.importing() && previous.importer.trackCacheIdle(); });
}

void BM_StartWithCache(benchmark::State& state)
{
    prepare();
    const qsizetype total = libraryFiles().size();
    double constructedMs = 0;
    double restoreCallMs = 0;
    double appendMs = 0;
    double restoreCallCpuMs = 0;
    double appendCpuMs = 0;
    double listingCpuMs = 0;
    double listingMs = 0;
    double checkMs = 0;
    qint64 checkReads = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = threadCpuMs();
        auto start = std::make_unique<Start>(true);
        constructedMs = double(clock.nsecsElapsed()) / 1e6;
        start->player.restore();
        restoreCallMs = double(clock.nsecsElapsed()) / 1e6 - constructedMs;
        const double cpu1 = threadCpuMs();
        restoreCallCpuMs = cpu1 - cpu0;
        spin([&] { return start->player.library().size() == total; });
        appendMs = double(clock.nsecsElapsed()) / 1e6;
        const double cpu2 = threadCpuMs();
        appendCpuMs = cpu2 - cpu1;
        const qsizetype listed = start->player.tracks().size();
        const qsizetype albumCount = start->player.albums().size();
        listingMs = double(clock.nsecsElapsed()) / 1e6 - appendMs;
        listingCpuMs = threadCpuMs() - cpu2;
        state.PauseTiming();
        if (listed != total || albumCount != albums)
            state.SkipWithError("the listing is not complete");
        // The check of every file that follows, in the background.
        QElapsedTimer check;
        check.start();
        const qint64 readsBefore = readCalls();
        spin([&] { return !start->player.importing(); });
        checkMs = double(check.nsecsElapsed()) / 1e6;
        checkReads = readCalls() - readsBefore;
        if (start->player.library().size() != total || start->player.unavailableCount() != 0)
            state.SkipWithError("the check changed an unchanged library");
        spin([&] { return start->importer.trackCacheIdle(); });
        start.reset();
        state.ResumeTiming();
    }
    state.counters["settings_player_ms"] = constructedMs;
    state.counters["restore_call_ms"] = restoreCallMs;
    state.counters["append_ms"] = appendMs;
    state.counters["restore_call_cpu_ms"] = restoreCallCpuMs;
    state.counters["until_append_cpu_ms"] = appendCpuMs;
    state.counters["listing_cpu_ms"] = listingCpuMs;
    state.counters["listing_ms"] = listingMs;
    state.counters["check_ms"] = checkMs;
    state.counters["check_read_calls"] = double(checkReads);
    state.counters["cache_bytes_per_track"] = double(QFileInfo(cacheFile()).size()) / double(total);
}

// The cache file read and decoded into tracks, as the start does in the
// background.
void BM_ReadTrackCache(benchmark::State& state)
{
    prepare();
    const TrackCacheScope scope{QDir::cleanPath(QDir::homePath()), managedRoot()};
    for (auto _ : state) {
        if (readTrackCache(cacheFile(), scope).size() != libraryFiles().size())
            state.SkipWithError("the cache does not hold every track");
    }
}

void BM_StartWithoutCache(benchmark::State& state)
{
    prepare();
    const qsizetype total = libraryFiles().size();
    for (auto _ : state) {
        auto start = std::make_unique<Start>(false);
        start->player.restore();
        spin([&] { return !start->player.importing(); });
        if (start->player.library().size() != total)
            state.SkipWithError("not every track was restored");
        static_cast<void>(start->player.tracks());
        static_cast<void>(start->player.albums());
        state.PauseTiming();
        start.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_StartWithCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadTrackCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StartWithoutCache)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runInIsolatedHome(argc, argv);
}
