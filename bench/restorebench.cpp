// Restoring a saved library of 10,000 tracks (short MP3s in 1,000 albums,
// a 100 KB cover per album) until the last track is in the library, against
// a bare two-threaded TagLib read of the same files (goal: at most 1.2 ×),
// and the memory the restored library holds above the empty-library
// baseline: with a cover per album (goal: at most 60 MB) and with a
// distinct 100 KB cover per track, 1 GB of images (goal: at most 200 MB).
#include "audiolibrary.h"
#include "benchsession.h"


#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace lyrio;
using namespace lyrio::bench;

namespace {

const QStringList& albumCoverFiles()
{
    static const QStringList files
        = generateLibrary(dataFolder() + QStringLiteral("/restore-10000"), {1000, 10, 100 * 1024, false});
    return files;
}

const QStringList& distinctCoverFiles()
{
    static const QStringList files
        = generateLibrary(dataFolder() + QStringLiteral("/restore-10000-distinct"), {1000, 10, 100 * 1024, true});
    return files;
}

// Restores the files as a saved library; reports the resident memory that
// the restored library adds to the Player's empty-library baseline.
void restore(benchmark::State& state, const QStringList& files)
{
    {
        // Start-up after an earlier run: the artwork cache is filled.
        BenchSession warm(benchHome() + QStringLiteral("/Music/Lyrio"));
        warm.defaults.setTextList(Player::libraryKey(), files);
        warm.player.restore();
        warm.waitForImports();
    }
    qint64 growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<BenchSession>(benchHome() + QStringLiteral("/Music/Lyrio"));
        session->defaults.setTextList(Player::libraryKey(), files);
        // Memory freed earlier would otherwise be reused unseen.
        ::malloc_trim(0);
        const qint64 before = residentBytes();
        state.ResumeTiming();
        session->player.restore();
        session->waitForImports();
        state.PauseTiming();
        growth = std::max(growth, residentBytes() - before);
        if (session->player.library().size() != files.size())
            state.SkipWithError("not every track was restored");
        session.reset();
        state.ResumeTiming();
    }
    state.counters[QStringLiteral("MB_above_baseline").toStdString()] = double(growth) / (1024 * 1024);
}

void BM_Restore(benchmark::State& state)
{
    restore(state, albumCoverFiles());
}

void BM_RestoreDistinctCovers(benchmark::State& state)
{
    restore(state, distinctCoverFiles());
}

void BM_TagLibReadTwoThreads(benchmark::State& state)
{
    timeBareTagLibRead(state, albumCoverFiles(), 2);
}

} // namespace

BENCHMARK(BM_TagLibReadTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreDistinctCovers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runInIsolatedHome(argc, argv);
}
