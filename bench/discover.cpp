// Track::discover over a tree of 20,000 files: 400 album folders of 50 files
// each, four in five of them audio, with hidden files and folders between.
#include "model/track.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lyrio;

namespace {

constexpr int folderCount = 400;
constexpr int filesPerFolder = 50;

QTemporaryDir* tree = nullptr;

void makeTree()
{
    tree = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lyrio-bench-XXXXXX"));
    // Cycled by i % 10, so each of the ten patterns appears five times per folder: audio with
    // mixed-case extensions, text, an image and a dot-named hidden file.
    const char* const names[] = { "%1 Track.mp3", "%1 Track.m4a", "%1 Track.FLAC", "%1 Track.ogg", "%1 Track.wav",
        "%1 notes.txt", "%1 Track.aiff", ".%1 hidden.mp3", "%1 Track.MP3", "%1 scan.jpg" };
    for (int f = 0; f < folderCount; ++f) {
        // Ten albums per artist: folder 123 goes under Artist 12/Album 123.
        const QString folder = tree->path() + QStringLiteral("/Artist %1/Album %2/").arg(f / 10).arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            // The index is padded to two digits: i = 7 picks pattern 7 and makes ".07 hidden.mp3";
            // opening for writing creates the empty file.
            QFile file(folder + QString::fromLatin1(names[i % 10]).arg(i, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                std::abort();
        }
    }
}

void discover(benchmark::State& state)
{
    const QList<QUrl> input { QUrl::fromLocalFile(tree->path()) };
    qsizetype found = 0;
    for (auto _ : state)
        found = Track::discover(input).size();
    // The count from the last iteration, shown beside the timing to check what discover found.
    state.counters["found"] = double(found);
    state.counters["files/s"]
        = benchmark::Counter(double(folderCount * filesPerFolder), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(discover)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Built once, outside any timing; deleting the tree after shutdown removes it.
    makeTree();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete tree;
    return 0;
}
