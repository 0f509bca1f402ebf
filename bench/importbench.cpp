// Importing a folder of 2,000 tagged tracks in 200 albums (short MP3s with a
// 300 KB cover per album), against its two baselines: `cp -r` of the same
// folder and a bare single-threaded TagLib read of it. Goal: the import
// takes at most 1.5 × (copy + read).
#include "audiolibrary.h"
#include "benchsession.h"

#include "media/trackartwork.h"

#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

using namespace lyrio;
using namespace lyrio::bench;

namespace {

const QString& source()
{
    static const QString folder = dataFolder() + QStringLiteral("/import-2000");
    return folder;
}

const QStringList& sourceFiles()
{
    static const QStringList files = generateLibrary(source(), {200, 10, 300 * 1024, false});
    return files;
}

QString destination()
{
    return benchHome() + QStringLiteral("/Music/Lyrio");
}

void BM_Import(benchmark::State& state)
{
    static_cast<void>(sourceFiles());
    for (auto _ : state) {
        state.PauseTiming();
        QDir(destination()).removeRecursively();
        QDir(artworkCacheFolder()).removeRecursively();
        BenchSession session(destination());
        state.ResumeTiming();
        session.player.add({QUrl::fromLocalFile(source())}, false, false);
        session.waitForImports();
        if (session.player.library().size() != sourceFiles().size())
            state.SkipWithError("not every track was imported");
    }
}

void BM_CopyFolder(benchmark::State& state)
{
    static_cast<void>(sourceFiles());
    for (auto _ : state) {
        state.PauseTiming();
        QDir(destination()).removeRecursively();
        state.ResumeTiming();
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source(), destination()}) != 0)
            state.SkipWithError("cp failed");
    }
}

void BM_TagLibRead(benchmark::State& state)
{
    timeBareTagLibRead(state, sourceFiles(), 1);
}

} // namespace

// Interleaved so that a busy machine slows all three alike.
BENCHMARK(BM_CopyFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TagLibRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return runInIsolatedHome(argc, argv);
}
