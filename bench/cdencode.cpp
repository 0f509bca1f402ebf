// Encoding a four-minute 44.1 kHz stereo AIFF disc track to each format,
// beside the command-line tools doing the same conversion of the same file:
// `lame -b 192 -t` for MP3, `ffmpeg -c:a aac -b:a 256k` for M4A, `flac -5`
// (the reference encoder at the level ours uses) for FLAC and `sox` for AIFF
// and WAV. Each tool's time includes starting its process.
// The machine may be shared, so besides wall time each benchmark reports
// "cpu_ms": the CPU time (user + system) of the encoding per iteration, ours
// in this process, the tool's in its child process.
#include "cdimport/cdencoder.h"
#include "cputime.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>


namespace {

using lyrio::bench::measureCpu;

using lyrio::CDEncoding;

// The source and a folder for outputs, made once per run.
struct Setup {
    QTemporaryDir folder;
    QString source = folder.path() + QStringLiteral("/Track 1.aiff");

    Setup()
    {
        // Pink noise, different in each channel: spectrally closer to music
        // than a tone, so the encoders do real work.
        const auto noise = [](int seed) {
            return QStringLiteral("anoisesrc=color=pink:seed=%1:sample_rate=44100:duration=240:amplitude=0.3")
                .arg(seed);
        };
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), noise(1), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), noise(2), QStringLiteral("-filter_complex"),
             QStringLiteral("[0][1]amerge=inputs=2"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16be"), source});
    }

    static void run(const QString& program, const QStringList& arguments)
    {
        if (QProcess::execute(program, arguments) != 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            std::abort();
        }
    }

    QString output(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }
};

const Setup& setup()
{
    static const Setup instance;
    return instance;
}

void encodeTrack(benchmark::State& state, CDEncoding encoding)
{
    const Setup& s = setup();
    const QUrl source = QUrl::fromLocalFile(s.source);
    measureCpu(state, RUSAGE_SELF, [&] {
        QTemporaryDir work(s.output(QStringLiteral("work-XXXXXX")));
        benchmark::DoNotOptimize(lyrio::encode(encoding, source, QUrl::fromLocalFile(work.path())));
    });
}

void runTool(benchmark::State& state, const QString& program, const QStringList& before, const QStringList& after,
             const QString& outputName)
{
    const Setup& s = setup();
    const QString output = s.output(outputName);
    measureCpu(state, RUSAGE_CHILDREN, [&] {
        Setup::run(program, before + QStringList{s.source} + after + QStringList{output});
        QFile::remove(output);
    });
}

void lameTool(benchmark::State& state)
{
    runTool(state, QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("192"), QStringLiteral("-t")}, {},
            QStringLiteral("lame.mp3"));
}

void ffmpegTool(benchmark::State& state)
{
    runTool(state, QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-i")},
            {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("256k")},
            QStringLiteral("ffmpeg.m4a"));
}

void flacTool(benchmark::State& state)
{
    runTool(state, QStringLiteral("flac"), {QStringLiteral("--silent"), QStringLiteral("-5")}, {QStringLiteral("-o")},
            QStringLiteral("flac.flac"));
}

void soxTool(benchmark::State& state, const QString& outputName)
{
    runTool(state, QStringLiteral("sox"), {}, {QStringLiteral("-b"), QStringLiteral("16")}, outputName);
}

void registerAll()
{
    const auto add = [](const char* name, auto function) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    };
    add("encode/mp3", [](benchmark::State& state) { encodeTrack(state, CDEncoding::mp3); });
    add("tool/lame -b 192 -t", lameTool);
    add("encode/m4a", [](benchmark::State& state) { encodeTrack(state, CDEncoding::m4a); });
    add("tool/ffmpeg -c:a aac -b:a 256k", ffmpegTool);
    add("encode/flac", [](benchmark::State& state) { encodeTrack(state, CDEncoding::flac); });
    add("tool/flac -5", flacTool);
    add("encode/aiff", [](benchmark::State& state) { encodeTrack(state, CDEncoding::aiff); });
    add("tool/sox to aiff", [](benchmark::State& state) { soxTool(state, QStringLiteral("sox.aiff")); });
    add("encode/wav", [](benchmark::State& state) { encodeTrack(state, CDEncoding::wav); });
    add("tool/sox to wav", [](benchmark::State& state) { soxTool(state, QStringLiteral("sox.wav")); });
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
