// Loudness analysis against decoding alone, on five-minute MP3s: a loud
// master (most of its samples near full scale) and a dynamic one (loud only
// in places). "exhaustive" is libebur128 measuring loudness and true peak
// as it comes, the baseline our own filters beat.
// The album benchmark pools twelve five-minute tracks' stored blocks; the
// library benchmark is the main thread's work when a library of 10,000
// tracks changes under the analysis.
#include "benchsupport.h"

#include "library/player.h"
#include "loudness/loudnessanalysis.h"
#include "loudness/loudnesslibrary.h"
#include "loudness/loudnesssettings.h"
#include "platform/cancellation.h"
#include "platform/ffmpegdecoder.h"
#include "platform/memorysettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ebur128.h>

using namespace lyrio;

namespace {

constexpr int seconds = 300;
QTemporaryDir* folder = nullptr;
QString files[2];
const char* const names[2] = { "loud master", "dynamic" };

void decodeOnly(benchmark::State& state)
{
    std::vector<float> samples;
    for (auto _ : state) {
        FfmpegDecoder decoder(files[state.range(0)]);
        while (decoder.decode(samples) == FfmpegDecoder::Step::samples)
            benchmark::DoNotOptimize(samples.data());
    }
    state.SetLabel(names[state.range(0)]);
}

void analyse(benchmark::State& state, AnalysisDepth depth)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(analyseLoudness(files[state.range(0)], depth, CancellationToken()));
    state.SetLabel(names[state.range(0)]);
}
void analyseFull(benchmark::State& state)
{
    analyse(state, AnalysisDepth::full);
}
void analyseQuick(benchmark::State& state)
{
    analyse(state, AnalysisDepth::quick);
}

void analyseExhaustive(benchmark::State& state)
{
    std::vector<float> samples;
    for (auto _ : state) {
        FfmpegDecoder decoder(files[state.range(0)]);
        ebur128_state* meter = ebur128_init(unsigned(decoder.format().channels), unsigned(decoder.format().sampleRate),
            EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
        while (decoder.decode(samples) == FfmpegDecoder::Step::samples)
            ebur128_add_frames_float(meter, samples.data(), samples.size() / size_t(decoder.format().channels));
        double loudness = 0;
        ebur128_loudness_global(meter, &loudness);
        benchmark::DoNotOptimize(loudness);
        ebur128_destroy(&meter);
    }
    state.SetLabel(names[state.range(0)]);
}

void albumFromBlocks(benchmark::State& state)
{
    std::vector<std::vector<BlockLoudness>> tracks(12, std::vector<BlockLoudness>(seconds * 10));
    for (size_t t = 0; t < tracks.size(); ++t)
        for (size_t b = 0; b < tracks[t].size(); ++b)
            tracks[t][b] = BlockLoudness(-1400 - int((b * 37 + t * 101) % 1500));
    std::vector<std::span<const BlockLoudness>> spans(tracks.begin(), tracks.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(gatedLoudness(spans));
    state.counters["storeBytesPerMinute"] = double(sizeof(BlockLoudness) * 600);
}

void libraryChange(benchmark::State& state)
{
    MemorySettingsStore store;
    Player player(QUrl(), store);
    LoudnessSettings settings(store);
    QList<Track> tracks;
    for (int i = 0; i < 10000; ++i)
        tracks.append(
            Track(QUrl::fromLocalFile(folder->path() + QStringLiteral("/missing/%1/%2.mp3").arg(i / 12).arg(i)),
                QStringLiteral("Track %1").arg(i), QStringLiteral("Artist"), QStringLiteral("Album %1").arg(i / 12),
                300, nullptr));
    player.setImporting(true); // the worker rests: only the main thread's share is measured
    player.setLibrary(tracks);
    LoudnessLibrary library(player, settings, folder->path() + QStringLiteral("/Loudness.store"));
    bool odd = false;
    for (auto _ : state) {
        // One track more or less, as an import or a removal changes it.
        player.setLibrary(odd ? tracks : tracks.mid(1));
        odd = !odd;
        benchmark::DoNotOptimize(library.loudness(tracks.last()));
    }
}

} // namespace

BENCHMARK(decodeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(analyseFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(analyseQuick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(analyseExhaustive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(albumFromBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(libraryChange)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    folder = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lyrio-bench-XXXXXX"));
    const QString length = QString::number(seconds);
    files[0] = folder->path() + QStringLiteral("/loud.mp3");
    files[1] = folder->path() + QStringLiteral("/dynamic.mp3");
    // Pink noise compressed hard towards full scale, as loud masters are.
    bench::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("anoisesrc=color=pink:amplitude=0.9:duration=%1:sample_rate=44100").arg(length),
        QStringLiteral("-af"), QStringLiteral("acompressor=threshold=0.05:ratio=20:makeup=8,alimiter=limit=0.98"),
        QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"), files[0] });
    // Quiet pink noise that swells to full scale for a second every half minute.
    bench::ffmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("anoisesrc=color=pink:amplitude=0.9:duration=%1:sample_rate=44100").arg(length),
        QStringLiteral("-af"), QStringLiteral("volume='if(lt(mod(t,30),1),1,0.1)':eval=frame"), QStringLiteral("-ac"),
        QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"), files[1] });
    benchmark::RunSpecifiedBenchmarks();
    delete folder;
    return 0;
}
