// The event loop while a restore of 20,000 tracks (2,000 albums) or an
// import of 2,000 files (200 albums) runs, with a listener that asks for
// both listings after every change, as the window does: the longest gap
// between two ticks of a 5 ms timer (goal: under 50 ms) and the 99th
// percentile, beside the main thread's own time between two ticks. The import also runs into a library of 100,000 saved paths,
// stored in a settings file: the bytes written to it while importing,
// beside the size of the final file.
#include "audiolibrary.h"
#include "benchsession.h"

#include "media/trackartwork.h"
#include "platform/qsettingsstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace lyrio;
using namespace lyrio::bench;

namespace {

// Ticks of a 5 ms timer on the main thread; what matters is how late they come.
class TickGaps {
public:
    TickGaps()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gaps.push_back(now - m_last);
            m_last = now;
            const qint64 cpu = threadCpuNanoseconds();
            m_busy.push_back(cpu - m_lastCpu);
            m_lastCpu = cpu;
        });
        m_lastCpu = threadCpuNanoseconds();
        m_clock.start();
        m_timer.start();
    }

    void report(benchmark::State& state)
    {
        m_timer.stop();
        if (m_gaps.empty())
            return;
        const auto percentile = [](std::vector<qint64>& values, int p) {
            std::sort(values.begin(), values.end());
            return double(values[values.size() * p / 100]) / 1e6;
        };
        state.counters["ticks"] = double(m_gaps.size());
        state.counters["p99_gap_ms"] = percentile(m_gaps, 99);
        state.counters["max_gap_ms"] = double(m_gaps.back()) / 1e6;
        // On a busy machine the gaps include waits for a core; the main
        // thread's own time between ticks is what the listing work costs.
        state.counters["p99_busy_ms"] = percentile(m_busy, 99);
        state.counters["max_busy_ms"] = double(m_busy.back()) / 1e6;
    }

private:
    static qint64 threadCpuNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpu = 0;
    std::vector<qint64> m_gaps;
    std::vector<qint64> m_busy;
};

// Asks for both listings after every change of what they show.
void listen(Player& player)
{
    const auto ask = [&player] {
        benchmark::DoNotOptimize(player.tracks().size());
        benchmark::DoNotOptimize(player.albums().size());
    };
    for (auto signal : {&Player::libraryChanged, &Player::namesChanged, &Player::queryChanged, &Player::sortChanged,
                        &Player::albumSortChanged, &Player::importRevisionChanged})
        QObject::connect(&player, signal, &player, ask);
}

QString root()
{
    return benchHome() + QStringLiteral("/Music/Lyrio");
}

void clearManagedFolder()
{
    QDir(root()).removeRecursively();
    QDir(artworkCacheFolder()).removeRecursively();
}

const QStringList& importFiles()
{
    static const QStringList files
        = generateLibrary(dataFolder() + QStringLiteral("/import-2000"), {200, 10, 300 * 1024, false});
    return files;
}

const QStringList& restoreFiles()
{
    static const QStringList files
        = generateLibrary(dataFolder() + QStringLiteral("/restore-20000"), {2000, 10, 30 * 1024, false});
    return files;
}

void BM_RestoreWithListener(benchmark::State& state)
{
    static_cast<void>(restoreFiles());
    for (auto _ : state) {
        BenchSession session(root());
        session.defaults.setTextList(Player::libraryKey(), restoreFiles());
        listen(session.player);
        TickGaps gaps;
        session.player.restore();
        session.waitForImports();
        gaps.report(state);
        if (session.player.library().size() != restoreFiles().size())
            state.SkipWithError("not every track was restored");
    }
}

void BM_ImportWithListener(benchmark::State& state)
{
    static_cast<void>(importFiles());
    for (auto _ : state) {
        clearManagedFolder();
        BenchSession session(root());
        listen(session.player);
        TickGaps gaps;
        session.player.add({QUrl::fromLocalFile(importFiles().first().section(u'/', 0, -3))}, false, false);
        session.waitForImports();
        gaps.report(state);
        if (session.player.library().size() != importFiles().size())
            state.SkipWithError("not every track was imported");
    }
}

// A Player and Importer whose library lives in a settings file.
struct FileSession {
    explicit FileSession(const QString& settingsFile)
        : store(settingsFile)
        , player(QUrl::fromLocalFile(root()), store)
        , importer(player)
    {
    }

    MemorySettingsStore standard;
    BenchSession::StandardStore standardScope{standard};
    QSettingsStore store;
    Player player;
    Importer importer;
};

void BM_ImportIntoLargeSavedLibrary(benchmark::State& state)
{
    static_cast<void>(importFiles());
    const QString settingsFile = benchHome() + QStringLiteral("/large-library.ini");
    QStringList saved;
    for (int i = 0; i < 100'000; ++i)
        saved.append(QStringLiteral("/home/u/Music/Lyrio/Album %1/Artist %2/%3 Song.mp3").arg(i / 10).arg(i / 30).arg(i));
    for (auto _ : state) {
        state.PauseTiming();
        clearManagedFolder();
        QFile::remove(settingsFile);
        {
            QSettingsStore store(settingsFile);
            store.setTextList(Player::libraryKey(), saved);
        }
        auto session = std::make_unique<FileSession>(settingsFile);
        listen(session->player);
        // Loaded at start-up, as the restore does.
        static_cast<void>(session->player.savedPaths());
        state.ResumeTiming();
        TickGaps gaps;
        session->player.add({QUrl::fromLocalFile(importFiles().first().section(u'/', 0, -3))}, false, false);
        BenchSession::waitForImports(session->player);
        gaps.report(state);
        session->store.flush();
        state.counters["settings_MB_written"] = double(session->store.bytesWritten()) / (1024 * 1024);
        state.counters["settings_file_MB"] = double(QFileInfo(settingsFile).size()) / (1024 * 1024);
        if (session->player.savedPaths().size() != saved.size() + importFiles().size())
            state.SkipWithError("not every path was saved");
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ImportWithListener)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RestoreWithListener)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ImportIntoLargeSavedLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runInIsolatedHome(argc, argv);
}
