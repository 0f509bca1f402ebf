// decodeVorbis of a five-minute stereo file; "realtime" is the real-time
// factor (seconds of audio decoded per second).
#include "benchsupport.h"

#include "media/vorbis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lyrio;

namespace {

// Seconds of audio the generated file holds, as duration=300 in main; the realtime counter divides
// it by each iteration's time, so a 1.5 s decode reports 200.
constexpr double seconds = 300;

// Both are set in main before any benchmark runs; the folder owns the generated file and removes
// it when deleted.
QTemporaryDir* folder = nullptr;
QUrl source;

void decode(benchmark::State& state)
{
    for (auto _ : state) {
        const QUrl output = decodeVorbis(source, CancellationToken());
        // Removing each output is kept out of the timing, so only decoding is measured while the
        // temporary files do not pile up.
        state.PauseTiming();
        QFile::remove(output.toLocalFile());
        state.ResumeTiming();
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(decode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lyrio-bench-XXXXXX"));
    const QString path = folder->path() + QStringLiteral("/five-minutes.ogg");
    bench::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:duration=300:sample_rate=44100"), QStringLiteral("-ac"), QStringLiteral("2"),
        QStringLiteral("-c:a"), QStringLiteral("libvorbis"), QStringLiteral("-q:a"), QStringLiteral("5"), path });
    source = QUrl::fromLocalFile(path);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete folder;
    return 0;
}
